// The window's flat tool bar and its buttons, made from the control table.

#include "ToolBar.h"

#include <QPainter>

TToolBar::TToolBar(QWidget* Parent) : QWidget(Parent) { setFocusPolicy(Qt::NoFocus); }

void TToolBar::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    Painter.setPen(palette().color(QPalette::Dark));
    Painter.drawLine(0, 0, width() - 1, 0);
    Painter.setPen(palette().color(QPalette::Light));
    Painter.drawLine(0, 1, width() - 1, 1);
}
