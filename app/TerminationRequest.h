#pragma once

#include <functional>

class QWidget;

// Makes a request to end the program (SIGTERM from the session or the system, SIGHUP, or
// Ctrl+C in a terminal) close the window, so that the program ends just as when the user
// closes it: at once, without a question, with exit status 0. BeforeClose runs first.
void CloseOnTerminationRequest(QWidget& Window, std::function<void()> BeforeClose);
