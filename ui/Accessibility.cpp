#include "Accessibility.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QPointer>
#include <QToolButton>

#include "MainUnit.h"
#include "PopupMenu.h"
#include "ToolBar.h"

namespace {
// A tool-bar button: pressing it runs its command; a drop-down one also shows its menu. Its
// name is its hint; the description adds nothing, so it is left empty.
class TToolButtonAccessible : public QAccessibleWidget {
public:
    explicit TToolButtonAccessible(QToolButton* Button) : QAccessibleWidget(Button) {}

    // Asked each time: the interface may be made before the button gets its menu.
    QAccessible::Role role() const override
    {
        return Button()->menu() != nullptr ? QAccessible::ButtonMenu : QAccessible::Button;
    }

    QString text(QAccessible::Text Kind) const override
    {
        return Kind == QAccessible::Description ? QString() : QAccessibleWidget::text(Kind);
    }

    QStringList actionNames() const override
    {
        QStringList Names{pressAction()};
        if (Button()->menu() != nullptr) {
            Names << showMenuAction();
        }
        return Names;
    }

    // The action runs from the event loop once the call has returned: a prompt or a menu
    // runs a modal loop of its own, which must not hold an assistive tool's call.
    void doAction(const QString& Action) override
    {
        QToolButton* Pressed = Button();
        if (Action == pressAction()) {
            QMetaObject::invokeMethod(Pressed, &QToolButton::click, Qt::QueuedConnection);
        } else if (Action == showMenuAction() && Pressed->menu() != nullptr) {
            QMetaObject::invokeMethod(Pressed, &QToolButton::showMenu, Qt::QueuedConnection);
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // Its menu, while open, is its child: a popup is no child of the application's tree.
    int childCount() const override { return OpenMenu() != nullptr ? 1 : 0; }

    QAccessibleInterface* child(int Index) const override
    {
        return Index == 0 && OpenMenu() != nullptr
                   ? QAccessible::queryAccessibleInterface(OpenMenu())
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* Child) const override
    {
        return Child != nullptr && OpenMenu() != nullptr && Child->object() == OpenMenu() ? 0 : -1;
    }

private:
    QToolButton* Button() const { return static_cast<QToolButton*>(widget()); }

    QMenu* OpenMenu() const
    {
        QMenu* Menu = Button()->menu();
        return Menu != nullptr && Menu->isVisible() ? Menu : nullptr;
    }
};

// A drop-down menu: a child of the button that opens it, its entries its children.
class TPopupMenuAccessible : public QAccessibleWidget {
public:
    explicit TPopupMenuAccessible(TPopupMenu* Menu)
        : QAccessibleWidget(Menu, QAccessible::PopupMenu)
    {
    }

    QAccessibleInterface* parent() const override
    {
        for (QToolButton* Button : Menu()->parentWidget()->findChildren<QToolButton*>()) {
            if (Button->menu() == Menu()) {
                return QAccessible::queryAccessibleInterface(Button);
            }
        }
        return QAccessibleWidget::parent();
    }

    int childCount() const override { return int(Menu()->actions().size()); }

    QAccessibleInterface* child(int Index) const override
    {
        QAction* Entry = Menu()->actions().value(Index);
        return Entry != nullptr ? QAccessible::queryAccessibleInterface(Entry) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* Child) const override
    {
        return Child != nullptr ? int(Menu()->actions().indexOf(Child->object())) : -1;
    }

    QAccessibleInterface* childAt(int X, int Y) const override
    {
        QAction* Entry = Menu()->actionAt(Menu()->mapFromGlobal(QPoint(X, Y)));
        return Entry != nullptr ? QAccessible::queryAccessibleInterface(Entry) : nullptr;
    }

private:
    QMenu* Menu() const { return static_cast<QMenu*>(widget()); }
};

// An entry of a drop-down menu: named by its caption; pressing it closes the menu and runs
// its command, as a click does, once the call has returned.
class TMenuEntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TMenuEntryAccessible(QMenu* Menu, QAction* Entry) : FMenu(Menu), FEntry(Entry) {}

    bool isValid() const override { return FMenu != nullptr && FEntry != nullptr; }
    QObject* object() const override { return FEntry; }
    QWindow* window() const override { return FMenu->windowHandle(); }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(FMenu);
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }

    QString text(QAccessible::Text Kind) const override
    {
        return Kind == QAccessible::Name ? FEntry->text() : QString();
    }

    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        const QRect Entry = FMenu->actionGeometry(FEntry);
        return {FMenu->mapToGlobal(Entry.topLeft()), Entry.size()};
    }

    QAccessible::State state() const override
    {
        QAccessible::State State;
        State.focusable = true;
        State.disabled = !FEntry->isEnabled();
        State.invisible = !FMenu->isVisible();
        State.focused = FMenu->isVisible() && FMenu->activeAction() == FEntry;
        return State;
    }

    void* interface_cast(QAccessible::InterfaceType Type) override
    {
        return Type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& Action) override
    {
        if (Action != pressAction()) {
            return;
        }
        QMetaObject::invokeMethod(
            FMenu,
            [Menu = FMenu, Entry = FEntry] {
                if (Menu != nullptr && Entry != nullptr) {
                    Menu->hide();
                    Entry->trigger();
                }
            },
            Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QMenu> FMenu;
    QPointer<QAction> FEntry;
};

// The inner viewport of a scrolling widget: it passes the focus to that widget, which alone
// reports having it.
class TViewportAccessible : public QAccessibleWidget {
public:
    explicit TViewportAccessible(QWidget* Viewport) : QAccessibleWidget(Viewport) {}

    QAccessible::State state() const override
    {
        QAccessible::State State = QAccessibleWidget::state();
        State.focused = QApplication::focusWidget() == widget();
        return State;
    }
};

// The drop-down menu that holds the entry, if any.
TPopupMenu* MenuHolding(QAction* Entry)
{
    for (QObject* Holder : Entry->associatedObjects()) {
        if (auto* Menu = qobject_cast<TPopupMenu*>(Holder)) {
            return Menu;
        }
    }
    return nullptr;
}

bool OnToolBar(const QWidget* Widget) { return qobject_cast<TToolBar*>(Widget->parentWidget()); }

QAccessibleInterface* AccessibleControl(const QString& ClassName, QObject* Object)
{
    if (ClassName == QLatin1String("QAction")) {
        auto* Entry = static_cast<QAction*>(Object);
        TPopupMenu* Menu = MenuHolding(Entry);
        return Menu != nullptr ? new TMenuEntryAccessible(Menu, Entry) : nullptr;
    }
    auto* Widget = qobject_cast<QWidget*>(Object);
    if (Widget == nullptr) {
        return nullptr;
    }
    if (ClassName == QLatin1String("TMainForm")) {
        return new QAccessibleWidget(Widget, QAccessible::Window);
    }
    if (ClassName == QLatin1String("TToolBar")) {
        return new QAccessibleWidget(Widget, QAccessible::ToolBar);
    }
    if (ClassName == QLatin1String("QFrame") && OnToolBar(Widget)) {
        return new QAccessibleWidget(Widget, QAccessible::Separator);
    }
    if (ClassName == QLatin1String("QToolButton") && OnToolBar(Widget)) {
        return new TToolButtonAccessible(static_cast<QToolButton*>(Widget));
    }
    if (ClassName == QLatin1String("TPopupMenu")) {
        return new TPopupMenuAccessible(static_cast<TPopupMenu*>(Widget));
    }
    if (ClassName == QLatin1String("QWidget") &&
        Widget->objectName() == QLatin1String("qt_scrollarea_viewport")) {
        return new TViewportAccessible(Widget);
    }
    return nullptr;
}
}  // namespace

void InstallAccessibility() { QAccessible::installFactory(AccessibleControl); }
