/*
 * Turns a termination signal into an ordinary close of the window, through a socket pair watched
 * by the event loop; outside Unix it does nothing.
 */
#include "TerminationRequest.h"

#include <QWidget>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <csignal>

namespace {
// The signal handler only writes a byte here; the event loop reads it and closes the window.
int RequestSocket[2] = {-1, -1};

void OnSignal(int)
{
    const char Byte = 1;
    // A signal can interrupt any code, even an allocation, so only async-signal-safe calls such as
    // write may be made here, and no Qt ones.
    [[maybe_unused]] const ssize_t Written = ::write(RequestSocket[0], &Byte, 1);
}
}  // namespace

void CloseOnTerminationRequest(QWidget& Window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, RequestSocket) != 0) {
        // No handler is installed yet, so the signals keep the effect they had.
        return;
    }
    auto* Notifier = new QSocketNotifier(RequestSocket[1], QSocketNotifier::Read, &Window);
    QObject::connect(Notifier, &QSocketNotifier::activated, &Window, [&Window] {
        char Byte = 0;
        [[maybe_unused]] const ssize_t Read = ::read(RequestSocket[1], &Byte, 1);
        Window.close();
    });
    // Installed last, so that the handler never finds the descriptors still at -1.
    struct sigaction Action {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    for (const int Signal : {SIGTERM, SIGHUP, SIGINT}) {
        ::sigaction(Signal, &Action, nullptr);
    }
}
#else
void CloseOnTerminationRequest(QWidget&) {}
#endif
