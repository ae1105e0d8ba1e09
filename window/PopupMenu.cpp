// The tool bar's drop-down menus, which leave the editor its selection and focus.

#include "PopupMenu.h"

#include <QMouseEvent>

void TPopupMenu::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton) {
        Event->accept();
        return;
    }
    QMenu::mouseReleaseEvent(Event);
}
