#include "Accessibility.h"

#include <QAccessibleWidget>
#include <QFrame>
#include <QToolButton>

#include "MainUnit.h"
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

private:
    QToolButton* Button() const { return static_cast<QToolButton*>(widget()); }
};

bool OnToolBar(const QWidget* Widget) { return qobject_cast<TToolBar*>(Widget->parentWidget()); }

QAccessibleInterface* AccessibleControl(const QString& ClassName, QObject* Object)
{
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
    return nullptr;
}
}  // namespace

void InstallAccessibility() { QAccessible::installFactory(AccessibleControl); }
