#pragma once

// Runs a piece of a test in a child process, where resource limits and a dropped root cannot
// touch the test itself, and tells a failure's message from a success.

#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QTest>
#include <csignal>
#include <functional>
#include <system_error>
#include <thread>

#include "Failure.h"

namespace ChildProcess {

// The failure's message, or an empty text when the call succeeded.
template <typename TCall>
QString FailureOf(TCall&& Call)
{
    try {
        Call();
    } catch (const EFailure& Failure) {
        return Failure.Message();
    }
    return QString();
}

// Runs Work in a child process (where limits and a dropped root cannot touch the test) and
// gives back the text it returned. A child that is not done within a minute is killed.
inline QString InChild(const std::function<QString()>& Work)
{
    int Pipe[2];
    if (::pipe(Pipe) != 0) {
        return QStringLiteral("(no pipe)");
    }
    const pid_t Child = ::fork();
    if (Child == 0) {
        const QByteArray Result = Work().toUtf8();
        [[maybe_unused]] const ssize_t Written =
            ::write(Pipe[1], Result.constData(), size_t(Result.size()));
        ::_exit(0);
    }
    ::close(Pipe[1]);
    QByteArray Received;
    const QDeadlineTimer Deadline(60'000);
    bool TimedOut = false;
    for (;;) {
        pollfd Readable{Pipe[0], POLLIN, 0};
        if (::poll(&Readable, 1, int(Deadline.remainingTime())) <= 0) {
            TimedOut = true;
            ::kill(Child, SIGKILL);
            break;
        }
        char Buffer[4096];
        const ssize_t Read = ::read(Pipe[0], Buffer, sizeof Buffer);
        if (Read <= 0) {
            break;
        }
        Received.append(Buffer, Read);
    }
    ::close(Pipe[0]);
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    if (TimedOut) {
        return QStringLiteral("(the child timed out)");
    }
    if (WIFSIGNALED(Status)) {
        return QStringLiteral("(the child was killed by signal %1)").arg(WTERMSIG(Status));
    }
    return QString::fromUtf8(Received);
}

// Leaves the process no room for another thread: the user's limit of processes is set to one,
// which the user already has. Root, whom that limit does not bind, becomes nobody first, so
// what the process writes then must be in a folder anyone may write. True when no thread can
// be started any more.
inline bool NoMoreThreads()
{
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        return false;
    }
    const rlimit Limit{1, 1};
    if (::setrlimit(RLIMIT_NPROC, &Limit) != 0) {
        return false;
    }
    try {
        std::thread([] {}).join();
    } catch (const std::system_error&) {
        return true;
    }
    return false;
}

// A file of that size that holds no data on the disk.
inline void SparseFile(const QString& Name, qint64 Size)
{
    QFile File(Name);
    QVERIFY(File.open(QIODevice::WriteOnly) && File.resize(Size));
}

}  // namespace ChildProcess
