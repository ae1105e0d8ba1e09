// The program's entry point.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Program.h"

namespace {
// True when Qt has a display to open: a platform named by the user, or an X11 or Wayland
// display. Without one, Qt aborts with a text that does not say how to try the program.
bool DisplayNamed(int argc, char* argv[])
{
#if defined(__linux__)
    for (int Argument = 1; Argument < argc; ++Argument) {
        if (std::strcmp(argv[Argument], "-platform") == 0) {
            return true;
        }
    }
    const auto Set = [](const char* Name) {
        const char* Value = std::getenv(Name);
        return Value != nullptr && *Value != '\0';
    };
    return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY");
#else
    (void)argc;
    (void)argv;
    return true;
#endif
}
}  // namespace

int main(int argc, char* argv[])
{
    if (!DisplayNamed(argc, argv)) {
        std::fputs(
            "Tagsmith: нет графического экрана (не заданы DISPLAY и WAYLAND_DISPLAY); "
            "попробовать программу без него: xvfb-run -a Tagsmith\n",
            stderr);
        return EXIT_FAILURE;
    }
    return RunTagsmith(argc, argv);
}
