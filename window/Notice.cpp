// The notice over the editing area: what happened, without a question and without the focus.

#include "Notice.h"

#include <QAccessible>
#include <QEvent>
#include <QKeyEvent>

namespace {
// How long a notice stays: a few seconds, and more for every line.
constexpr int ShownMs = 8000;
constexpr int ShownPerLineMs = 4000;
// The room left between the notice and the area's edges.
constexpr int Margin = 6;
}  // namespace

TNotice::TNotice(QWidget& Over) : QLabel(Over.parentWidget()), FOver(Over)
{
    setObjectName(QStringLiteral("Notice"));
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setFrameShape(QFrame::Box);
    setMargin(Margin);
    hide();
    FShown.setSingleShot(true);
    connect(&FShown, &QTimer::timeout, this, &TNotice::Close);
    FOver.installEventFilter(this);
}

void TNotice::Tell(const QString& Line)
{
    FLines << Line;
    setText(FLines.join(u'\n'));
    Place();
    show();
    raise();
    FShown.start(ShownMs + ShownPerLineMs * int(FLines.size()));
    QAccessibleEvent Alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&Alert);
}

void TNotice::Place()
{
    const int Width = FOver.width() - 2 * Margin;
    setFixedWidth(Width);
    setFixedHeight(heightForWidth(Width));
    // At the bottom: a restored post and the place where writing begins are at the top.
    move(FOver.geometry().bottomLeft() + QPoint(Margin, 1 - Margin - height()));
}

void TNotice::Close()
{
    FShown.stop();
    FLines.clear();
    hide();
}

bool TNotice::eventFilter(QObject* Watched, QEvent* Event)
{
    if (isVisible()) {
        if (Event->type() == QEvent::KeyPress) {
            Close();
        } else if (Event->type() == QEvent::Resize || Event->type() == QEvent::Move) {
            Place();
        }
    }
    return QLabel::eventFilter(Watched, Event);
}

void TNotice::mousePressEvent(QMouseEvent* Event)
{
    Close();
    QLabel::mousePressEvent(Event);
}
