#pragma once

// Runs a piece of a test in a child process, where resource limits and a dropped root cannot
// touch the test itself, and tells a failure's message from a success.

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QTest>
#include <csignal>
#include <functional>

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

// A file of that size that holds no data on the disk.
inline void SparseFile(const QString& Name, qint64 Size)
{
    QFile File(Name);
    QVERIFY(File.open(QIODevice::WriteOnly) && File.resize(Size));
}

}  // namespace ChildProcess
