// The accessibility of the window's controls: the window, the tool bar, its buttons, the
// drop-down menus and their entries, the notice.

#include "Accessibility.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "BBMemo.h"
#include "EditorAccessible.h"
#include "MainUnit.h"
#include "PopupMenu.h"
#include "ToolBar.h"

namespace {
// A tool-bar button: pressing it runs its command; a drop-down one also shows its menu. Its
// name is its hint; the description adds nothing, so it is left empty.
class TToolButtonAccessible : public TWidgetAccessible {
public:
    explicit TToolButtonAccessible(QToolButton* Button) : TWidgetAccessible(Button) {}

    // Asked each time: the interface may be made before the button gets its menu.
    QAccessible::Role role() const override
    {
        return Button()->menu() != nullptr ? QAccessible::ButtonMenu : QAccessible::Button;
    }

    QString text(QAccessible::Text Kind) const override
    {
        return Kind == QAccessible::Description ? QString() : QAccessibleWidget::text(Kind);
    }

    // Press, and the same under the name Orca asks for first ("click"): not finding it, Orca
    // moved the pointer and clicked again, running the command twice.
    QStringList actionNames() const override
    {
        QStringList Names{pressAction(), ClickAction()};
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
        if (Action == pressAction() || Action == ClickAction()) {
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
    static QString ClickAction() { return QStringLiteral("click"); }

    QMenu* OpenMenu() const
    {
        QMenu* Menu = Button()->menu();
        return Menu != nullptr && Menu->isVisible() ? Menu : nullptr;
    }
};

// A drop-down menu: a child of the button that opens it, its entries its children.
class TPopupMenuAccessible : public TWidgetAccessible {
public:
    explicit TPopupMenuAccessible(TPopupMenu* Menu)
        : TWidgetAccessible(Menu, QAccessible::PopupMenu)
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
        QAction* Entry = Menu()->actionAt(Menu()->mapFromGlobal(FromBridge({X, Y}, Menu())));
        return Entry != nullptr ? QAccessible::queryAccessibleInterface(Entry) : nullptr;
    }

private:
    QMenu* Menu() const { return static_cast<QMenu*>(widget()); }
};

// An entry of a menu: named by its caption, without the shortcut that the editor's own
// entries show after a tab (which is its key binding); pressing it closes the menu and runs
// its command, as a click does, once the call has returned. A separator between groups of
// entries is a separator, with nothing to press.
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
    QAccessible::Role role() const override
    {
        return FEntry->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QString text(QAccessible::Text Kind) const override
    {
        return Kind == QAccessible::Name ? Caption().section(u'\t', 0, 0) : QString();
    }

    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        const QRect Entry = FMenu->actionGeometry(FEntry);
        return ToBridge({FMenu->mapToGlobal(Entry.topLeft()), Entry.size()}, FMenu);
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

    QStringList actionNames() const override
    {
        return FEntry->isSeparator() ? QStringList() : QStringList{pressAction()};
    }

    void doAction(const QString& Action) override
    {
        if (Action != pressAction() || FEntry->isSeparator()) {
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

    QStringList keyBindingsForAction(const QString&) const override
    {
        const QString Shortcut = Caption().section(u'\t', 1);
        return Shortcut.isEmpty() ? QStringList() : QStringList{Shortcut};
    }

private:
    // The entry's text as shown, its mnemonic marks taken out.
    QString Caption() const
    {
        QString Text = FEntry->text();
        for (qsizetype At = Text.indexOf(u'&'); At >= 0; At = Text.indexOf(u'&', At + 1)) {
            Text.remove(At, 1);
        }
        return Text;
    }

    QPointer<QMenu> FMenu;
    QPointer<QAction> FEntry;
};

// The inner viewport of a scrolling widget: it passes the focus to that widget, which alone
// reports having it.
class TViewportAccessible : public TWidgetAccessible {
public:
    explicit TViewportAccessible(QWidget* Viewport) : TWidgetAccessible(Viewport) {}

    QAccessible::State state() const override
    {
        QAccessible::State State = QAccessibleWidget::state();
        State.focused = QApplication::focusWidget() == widget();
        return State;
    }
};

// A notice over the editing area: a notification whose name is what it tells.
class TNoticeAccessible : public TWidgetAccessible {
public:
    explicit TNoticeAccessible(QLabel* Notice)
        : TWidgetAccessible(Notice, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text Kind) const override
    {
        return Kind == QAccessible::Name ? static_cast<QLabel*>(widget())->text()
                                         : QAccessibleWidget::text(Kind);
    }
};

// The menu that holds the entry, if any.
QMenu* MenuHolding(QAction* Entry)
{
    for (QObject* Holder : Entry->associatedObjects()) {
        if (auto* Menu = qobject_cast<QMenu*>(Holder)) {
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
        QMenu* Menu = MenuHolding(Entry);
        return Menu != nullptr ? new TMenuEntryAccessible(Menu, Entry) : nullptr;
    }
    auto* Widget = qobject_cast<QWidget*>(Object);
    if (Widget == nullptr) {
        return nullptr;
    }
    if (ClassName == QLatin1String("TMainForm")) {
        return new TWidgetAccessible(Widget, QAccessible::Window);
    }
    if (ClassName == QLatin1String("TToolBar")) {
        return new TWidgetAccessible(Widget, QAccessible::ToolBar);
    }
    if (ClassName == QLatin1String("QFrame") && OnToolBar(Widget)) {
        return new TWidgetAccessible(Widget, QAccessible::Separator);
    }
    if (ClassName == QLatin1String("QToolButton") && OnToolBar(Widget)) {
        return new TToolButtonAccessible(static_cast<QToolButton*>(Widget));
    }
    if (ClassName == QLatin1String("TBBMemo")) {
        return NewEditorAccessible(static_cast<TBBMemo*>(Widget));
    }
    if (ClassName == QLatin1String("TNotice")) {
        return new TNoticeAccessible(static_cast<QLabel*>(Widget));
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
