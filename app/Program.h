#pragma once

// The whole program: makes the application and its main window, shows it, and runs until
// the window closes. Gives the exit status.
int RunTagsmith(int argc, char* argv[]);
