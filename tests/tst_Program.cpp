// The program itself, run as a user or the desktop runs it: how it ends when asked to, and
// what it says where it cannot start.

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "ProgramProcess.h"
#include "TestMain.h"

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

// True while the process has the file open.
bool HasOpen(qint64 Process, const QString& Name)
{
    const QDir Descriptors(QStringLiteral("/proc/%1/fd").arg(Process));
    for (const QFileInfo& Each : Descriptors.entryInfoList(QDir::Files | QDir::System)) {
        if (Each.symLinkTarget().endsWith(Name)) {
            return true;
        }
    }
    return false;
}

// The threads of the process that Qt's global thread pool runs.
QList<pid_t> PooledThreads(qint64 Process)
{
    QList<pid_t> Threads;
    const QDir Tasks(QStringLiteral("/proc/%1/task").arg(Process));
    for (const QString& Task : Tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile Name(Tasks.filePath(Task + QStringLiteral("/comm")));
        if (Name.open(QIODevice::ReadOnly) && Name.readAll().startsWith("Thread (pooled)")) {
            Threads.append(pid_t(Task.toInt()));
        }
    }
    return Threads;
}

// A dictionary of Words made-up words in the folder: large enough that loading it takes a
// while, which it would not accept as its language's anyway.
void WriteSlowDictionary(const QString& Folder, const QString& Language, int Words)
{
    QFile Affixes(Folder + u'/' + Language + QStringLiteral(".aff"));
    QVERIFY(Affixes.open(QIODevice::WriteOnly));
    Affixes.write("SET UTF-8\n");
    QByteArray Entries = QByteArray::number(Words) + '\n';
    QRandomGenerator Random(7);
    for (int Word = 0; Word < Words; ++Word) {
        for (int Letter = 0, Length = 6 + int(Random.bounded(6)); Letter < Length; ++Letter) {
            Entries += char('a' + Random.bounded(26));
        }
        Entries += '\n';
    }
    QFile Dictionary(Folder + u'/' + Language + QStringLiteral(".dic"));
    QVERIFY(Dictionary.open(QIODevice::WriteOnly));
    QCOMPARE(Dictionary.write(Entries), Entries.size());
}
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

    // The program ends when asked to even while a dictionary is still loading and the disk
    // under it does not answer: here the loading thread is held still by the test, in a
    // child whose dictionary folder is a private mount of a slow dictionary.
    void endsWhileDictionariesLoad()
    {
        if (::geteuid() != 0) {
            QSKIP("a private mount of the dictionary folder needs root");
        }
        QTemporaryDir Dictionaries;
        WriteSlowDictionary(Dictionaries.path(), QStringLiteral("en_US"), 3'000'000);
        QTemporaryDir Data;
        QProcess Program;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("QT_QPA_PLATFORM", "offscreen");
        Environment.insert("XDG_DATA_HOME", Data.path());
        Program.setProcessEnvironment(Environment);
        // The shell and then the program take the place of unshare: the process is the
        // program's.
        Program.start("unshare", {"--mount", "--propagation", "private", "sh", "-c",
                                  "mount --bind \"$0\" /usr/share/hunspell && exec \"$1\"",
                                  Dictionaries.path(), TAGSMITH_PROGRAM});
        // The test holds threads of the program as their tracer: when the program ends, the
        // test collects them, or the program's end is never reported.
        QList<pid_t> Held;
        const auto Ended = [&Program, &Held] {
            for (const pid_t Thread : Held) {
                int Status = 0;
                ::waitpid(Thread, &Status, __WALL | WNOHANG);
            }
            return Program.state() == QProcess::NotRunning;
        };
        const auto Kill = qScopeGuard([&] {
            Program.kill();
            // Whether it ended in time is what the test checks; here it is only cleared away.
            static_cast<void>(QTest::qWaitFor(Ended, DeadlineMs));
        });
        QVERIFY(Program.waitForStarted(DeadlineMs));
        const qint64 Pid = Program.processId();
        if (!QTest::qWaitFor([&] { return HasOpen(Pid, "/en_US.dic"); }, DeadlineMs)) {
            QSKIP("no private mount here, or the dictionary loaded too fast to be caught");
        }
        // Every pooled thread held still, the loading one among them, as by a disk that
        // does not answer.
        for (const pid_t Thread : PooledThreads(Pid)) {
            if (::ptrace(PTRACE_SEIZE, Thread, nullptr, nullptr) != 0) {
                QSKIP("threads of another process cannot be held still here");
            }
            Held.append(Thread);
            QCOMPARE(::ptrace(PTRACE_INTERRUPT, Thread, nullptr, nullptr), 0L);
            int Status = 0;
            QCOMPARE(::waitpid(Thread, &Status, __WALL), Thread);
        }
        QVERIFY(HasOpen(Pid, "/en_US.dic"));
        QCOMPARE(::kill(pid_t(Pid), SIGTERM), 0);
        QVERIFY2(QTest::qWaitFor(Ended, DeadlineMs), "the program waits for its dictionaries");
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

TAGSMITH_TEST_MAIN(TProgramTest)
#include "tst_Program.moc"
