// The system's requests to end (SIGTERM, SIGHUP, SIGINT) turned into a close of the window
// that keeps the journal, through a socket pair the event loop watches.

#pragma once

#include <functional>

class QWidget;

// Makes a request to end the program (SIGTERM from the session or the system, SIGHUP, or
// Ctrl+C in a terminal) close the window, so that the program ends just as when the user
// closes it: at once, without a question, with exit status 0. BeforeClose runs first.
void CloseOnTerminationRequest(QWidget& Window, std::function<void()> BeforeClose);
