// The window's flat tool bar and its buttons, made from the control table.

#pragma once

#include <QWidget>

// The flat tool bar along the window's top edge, with a thin etched line above its items.
class TToolBar : public QWidget {
    Q_OBJECT

public:
    explicit TToolBar(QWidget* Parent = nullptr);

protected:
    void paintEvent(QPaintEvent* Event) override;
};
