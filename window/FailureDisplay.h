// The error box every click handler's failure ends in, and the guard that turns an exception
// into it.

#pragma once

#include <QString>
#include <exception>
#include <utility>

#include "Failure.h"

class QWidget;

// The message as the error box shows it: a period is appended unless the message is empty
// or ends with a character whose code is that of "." or lower.
QString WithFinalPeriod(const QString& Message);

// Shows the failure in a modal error box over the parent: error icon, one OK button, the
// application title as caption.
void ShowFailure(QWidget* Parent, const QString& Message);

// Runs one command; an exception that escapes it is shown in the error box and goes no
// further, so none ever crosses the event loop.
template <typename TCommand>
void RunGuarded(QWidget* Parent, TCommand&& Command)
{
    try {
        std::forward<TCommand>(Command)();
    } catch (const std::exception& Error) {
        ShowFailure(Parent, FailureMessage(Error));
    } catch (...) {
        ShowFailure(Parent, QString());
    }
}
