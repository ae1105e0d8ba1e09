#pragma once

// Drives a real main window from a test: shows it and works its controls by name.

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "MainUnit.h"

namespace MainFormDriver {

// The regional formats and the clock of a window whose test dates no quotation.
inline const TRegionalFormats AnyFormats;
inline const TClock AnyClock = [] { return QDateTime::currentDateTime(); };

// The window's control of that type and name; the test stops when there is none.
template <typename TControl>
TControl* Control(const QObject* Form, const QString& Name)
{
    auto* Found = Form->findChild<TControl*>(Name);
    if (Found == nullptr) {
        qFatal("no control named %s", qPrintable(Name));
    }
    return Found;
}

inline QToolButton* Button(const QObject* Form, const QString& Name)
{
    return Control<QToolButton>(Form, Name);
}

inline QAction* Action(const QObject* Form, const QString& Name)
{
    return Control<QAction>(Form, Name);
}

inline QMenu* Menu(const QObject* Form, const QString& Name) { return Control<QMenu>(Form, Name); }

// A main window, shown and exposed.
inline TMainForm* ShownForm()
{
    auto* Form = new TMainForm(AnyFormats, AnyClock);
    Form->show();
    if (!QTest::qWaitForWindowExposed(Form)) {
        qWarning("the main window was not exposed");
    }
    return Form;
}

// A test of the main window: each test function gets a new window, shown.
class TMainFormTestCase : public QObject {
    Q_OBJECT

protected:
    TMainForm* Form = nullptr;

protected slots:
    void init() { Form = ShownForm(); }
    void cleanup() { delete Form; }
};

// Clicks the main part of the tool button of that name, or chooses the menu entry of that
// name.
inline void Use(TMainForm* Form, const QString& Control)
{
    if (auto* Button = Form->findChild<QToolButton*>(Control)) {
        QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(4, Button->height() / 2));
    } else if (auto* Entry = Form->findChild<QAction*>(Control)) {
        Entry->trigger();
    } else {
        qFatal("no control named %s", qPrintable(Control));
    }
}

}  // namespace MainFormDriver
