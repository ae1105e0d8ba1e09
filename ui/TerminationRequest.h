#pragma once

class QWidget;

// Makes a request to end the program (SIGTERM from the session or the system, SIGHUP, or
// Ctrl+C in a terminal) close the window, so that the program ends just as when the user
// closes it: at once, without a question, with exit status 0.
void CloseOnTerminationRequest(QWidget& Window);
