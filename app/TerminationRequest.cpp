// The system's requests to end (SIGTERM, SIGHUP, SIGINT) turned into a close of the window
// that keeps the journal, through a socket pair the event loop watches.

#include "TerminationRequest.h"

#include <QWidget>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace {
// The signal handler only writes a byte here; the event loop reads it and closes the window.
// Neither end blocks: a full socket means a request is pending already, so the handler
// drops its byte instead of waiting for a loop that may be busy or gone.
int RequestSocket[2] = {-1, -1};

void OnSignal(int)
{
    const int SavedError = errno;
    const char Byte = 1;
    [[maybe_unused]] const ssize_t Written = ::write(RequestSocket[0], &Byte, 1);
    errno = SavedError;
}
}  // namespace

void CloseOnTerminationRequest(QWidget& Window, std::function<void()> BeforeClose)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, RequestSocket) != 0) {
        return;
    }
    auto* Notifier = new QSocketNotifier(RequestSocket[1], QSocketNotifier::Read, &Window);
    QObject::connect(Notifier, &QSocketNotifier::activated, &Window,
                     [&Window, BeforeClose = std::move(BeforeClose)] {
                         // Every request that arrived so far asks the same.
                         char Bytes[256];
                         while (::read(RequestSocket[1], Bytes, sizeof Bytes) > 0) {
                         }
                         BeforeClose();
                         Window.close();
                     });
    struct sigaction Action {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    for (const int Signal : {SIGTERM, SIGHUP, SIGINT}) {
        ::sigaction(Signal, &Action, nullptr);
    }
}
#else
void CloseOnTerminationRequest(QWidget&, std::function<void()>) {}
#endif
