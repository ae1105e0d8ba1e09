#pragma once

// Drives a real main window from a test: shows it and works its controls by name.

#include <QAction>
#include <QTest>
#include <QToolButton>

#include "MainUnit.h"

namespace MainFormDriver {

// A main window, shown and exposed.
inline TMainForm* ShownForm()
{
    auto* Form = new TMainForm;
    Form->show();
    if (!QTest::qWaitForWindowExposed(Form)) {
        qWarning("the main window was not exposed");
    }
    return Form;
}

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
