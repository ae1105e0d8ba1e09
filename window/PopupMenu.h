// The tool bar's drop-down menus, which leave the editor its selection and focus.

#pragma once

#include <QMenu>

// A drop-down menu whose entries respond to the left mouse button only.
class TPopupMenu : public QMenu {
    Q_OBJECT

public:
    using QMenu::QMenu;

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override;
};
