// The program itself, run as a user or the desktop runs it: how it ends when asked to, and
// what it says where it cannot start.

#include <signal.h>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "ProgramProcess.h"

namespace {
constexpr int DeadlineMs = TProgramProcess::DeadlineMs;

// True when the process's signal mask of that kind ("SigCgt", caught; "SigIgn", ignored)
// holds the signal.
bool InMask(qint64 Process, const QByteArray& Mask, int Signal)
{
    QFile Status(QStringLiteral("/proc/%1/status").arg(Process));
    if (!Status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& Line : Status.readAll().split('\n')) {
        if (Line.startsWith(Mask + ':')) {
            return (Line.mid(Mask.size() + 1).trimmed().toULongLong(nullptr, 16) >> (Signal - 1)) &
                   1;
        }
    }
    return false;
}

// True once the process has its handler for the signal in place.
bool Catches(qint64 Process, int Signal) { return InMask(Process, "SigCgt", Signal); }
}  // namespace

class TProgramTest : public QObject {
    Q_OBJECT

private slots:
    // A burst of termination requests, as a desktop ending its session may send, ends the
    // program with its normal status however many arrive after the first. (It ignores
    // SIGXFSZ as well.)
    void terminationBurstEnds()
    {
        QTemporaryDir Data;
        TProgramProcess Started(Data.path());
        QProcess& Program = Started.Process();
        QVERIFY(Program.waitForStarted(DeadlineMs));
        QTRY_VERIFY_WITH_TIMEOUT(Catches(Program.processId(), SIGTERM), DeadlineMs);
        // A file-size limit must fail a save, not end the program.
        QVERIFY(InMask(Program.processId(), "SigIgn", SIGXFSZ));
        for (int Sent = 0; Sent < 20'000 && ::kill(pid_t(Program.processId()), SIGTERM) == 0;
             ++Sent) {
        }
        QVERIFY2(Program.waitForFinished(DeadlineMs), "the program still runs");
        QCOMPARE(Program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Program.exitCode(), 0);
    }

    // Without a display the program says so in one line, with a way to try it, and ends.
    void noDisplaySaysSo()
    {
        QProcess Program;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        for (const char* Name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
            Environment.remove(Name);
        }
        Program.setProcessEnvironment(Environment);
        Program.start(TAGSMITH_PROGRAM, {});
        QVERIFY(Program.waitForFinished(DeadlineMs));
        QCOMPARE(Program.exitCode(), 1);
        const QString Said = QString::fromUtf8(Program.readAllStandardError());
        QCOMPARE(Said.count('\n'), 1);
        QVERIFY2(Said.contains("xvfb-run -a Tagsmith"), qPrintable(Said));
    }
};

QTEST_MAIN(TProgramTest)
#include "tst_Program.moc"
