// The recovery journal: a post survives every end the user did not choose. Typing is
// journaled; the real program, killed or ended by the system, leaves its journal; a new
// window brings it back; the user's own close removes it; bad folders and journals cost
// neither the post nor the session.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QSessionManager>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <csignal>
#include <memory>

#include "Accessibility.h"
#include "BBMemo.h"
#include "ChildProcess.h"
#include "DocumentText.h"
#include "EditorState.h"
#include "FileCalls.h"
#include "HeardNotices.h"
#include "InterruptedSaves.h"
#include "MainFormDriver.h"
#include "MainUnit.h"
#include "Notice.h"
#include "ProgramProcess.h"
#include "RecoveryJournal.h"
#include "StartNotice.h"
#include "SystemText.h"
#include "TerminationRequest.h"
#include "TestMain.h"

using EditorState::Get;

namespace {
constexpr int DeadlineMs = TProgramProcess::DeadlineMs;

QByteArray ReadBytes(const QString& Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("(unreadable)");
}

void WriteBytes(const QString& Path, const QByteArray& Bytes)
{
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    QCOMPARE(File.write(Bytes), Bytes.size());
}

// The journals in the folder, by name.
QStringList Journals(const QString& Folder)
{
    return QDir(Folder).entryList({"*.journal"}, QDir::Files | QDir::System, QDir::Name);
}

// True once the process holds a lock on a file in the folder.
bool HoldsLockIn(qint64 Process, const QString& Folder)
{
    QFile Locks("/proc/locks");
    if (!Locks.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray Owner = " " + QByteArray::number(Process) + " ";
    struct stat Status {};
    for (const QString& Lock : QDir(Folder).entryList({"*.lock"}, QDir::Files)) {
        if (::stat(QFile::encodeName(Folder + "/" + Lock).constData(), &Status) != 0) {
            continue;
        }
        const QByteArray Inode = ":" + QByteArray::number(qulonglong(Status.st_ino)) + " ";
        for (const QByteArray& Line : Locks.readAll().split('\n')) {
            if (Line.contains(Owner) && Line.contains(Inode)) {
                return true;
            }
        }
        Locks.seek(0);
    }
    return false;
}

// File calls whose writes fail with an error number while one is set, as on a full disk;
// the journal writes on a thread of its own.
struct TFailingWrites : TFileCalls {
    std::atomic<int> Error{0};
    std::atomic<int> Failed{0};
    ssize_t WriteAt(int Handle, const void* Bytes, size_t Size, off_t At) override
    {
        if (const int Now = Error.load(); Now != 0) {
            ++Failed;
            errno = Now;
            return -1;
        }
        return TFileCalls::WriteAt(Handle, Bytes, Size, At);
    }
};

// A window with its journal in the folder, as the program makes them.
struct TJournaledWindow {
    explicit TJournaledWindow(const QString& Folder)
        : Form(MainFormDriver::ShownForm()),
          Journal(std::make_unique<TRecoveryJournal>(Form->Memo(), Folder))
    {
        // The program's own waits are a second and three: what they are changes nothing here.
        Journal->SetWaits(20, 60);
    }
    ~TJournaledWindow()
    {
        Journal.reset();
        delete Form;
    }
    TJournaledWindow(const TJournaledWindow&) = delete;
    TJournaledWindow& operator=(const TJournaledWindow&) = delete;

    // Types the text and waits until the journal holds it.
    bool TypeAndJournal(const QString& Text)
    {
        QSignalSpy Written(Journal.get(), &TRecoveryJournal::Written);
        for (const QChar Char : Text) {
            QTest::sendKeyEvent(QTest::Click, &Form->Memo(), Qt::Key_unknown, QString(Char),
                                Qt::NoModifier);
        }
        return Written.wait(DeadlineMs);
    }

    TMainForm* Form;
    std::unique_ptr<TRecoveryJournal> Journal;
};
}  // namespace

class TRecoveryJournalTest : public QObject {
    Q_OBJECT

private:
    QString Folder() const { return Data.path() + "/Tagsmith/journals"; }
    QTemporaryDir Data;
    // When the journals of a start's notice were left.
    const QDateTime LeftAt{QDate(2026, 12, 14), QTime(22, 41)};

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        InstallAccessibility();
        cleanup();
    }

    void cleanup()
    {
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/saving")
            .removeRecursively();
        QDir(Data.path()).removeRecursively();
        QDir().mkpath(Data.path());
    }

    // Typing is journaled once it pauses: the whole text, as a saved document would hold
    // it, in a folder of mode 0700 and a file of mode 0600; the user's own close removes it.
    void typingJournaledUntilClosed()
    {
        TJournaledWindow Window(Folder());
        QVERIFY(Window.TypeAndJournal(QString::fromUtf16(u"Привет,\u00A0мир")));
        QTest::keyClick(&Window.Form->Memo(), Qt::Key_Return);
        QVERIFY(Window.TypeAndJournal("two"));
        QCOMPARE(ReadBytes(Window.Journal->Path()),
                 QString::fromUtf16(u"Привет,\u00A0мир\r\ntwo").toUtf8());
        QCOMPARE(QFileInfo(Folder()).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner |
                                                                 QFile::ExeOwner | QFile::ReadUser |
                                                                 QFile::WriteUser | QFile::ExeUser);
        QCOMPARE(QFileInfo(Window.Journal->Path()).permissions() & 0x7777,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QVERIFY(Window.Journal->EndOfRun());
        QCOMPARE(QDir(Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void endedRunRestored_data()
    {
        QTest::addColumn<int>("Signal");
        QTest::newRow("SIGKILL") << int(SIGKILL);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    // The real program takes over the journal an ended run left, and keeps it when it is
    // killed or ended by the system, with its normal status where it ends itself; the next
    // window shows the text with the caret at its end, nothing selected and nothing to undo.
    void endedRunRestored()
    {
        QFETCH(int, Signal);
        const QString Text = QString::fromUtf16(u"Длинный пост\r\nв две строки\u2029");
        QVERIFY(QDir().mkpath(Folder()));
        WriteBytes(Folder() + "/left.journal", Text.toUtf8());

        TProgramProcess Started(Data.path());
        QProcess& Program = Started.Process();
        QVERIFY(Program.waitForStarted(DeadlineMs));
        QTRY_VERIFY_WITH_TIMEOUT(!Journals(Folder()).contains("left.journal") &&
                                     HoldsLockIn(Program.processId(), Folder()),
                                 DeadlineMs);
        ::kill(pid_t(Program.processId()), Signal);
        QVERIFY(Program.waitForFinished(DeadlineMs));
        if (Signal != SIGKILL) {
            QCOMPARE(Program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(Program.exitCode(), 0);
        }
        QCOMPARE(Journals(Folder()).size(), 1);

        TJournaledWindow Window(Folder());
        QVERIFY(Window.Journal->Restore().Restored);
        QCOMPARE(Get(Window.Form->Memo()), Text + "|");
        QVERIFY(!Window.Form->Memo().document()->isUndoAvailable());
        QCOMPARE(Journals(Folder()), QStringList{QFileInfo(Window.Journal->Path()).fileName()});
    }

    // Two running instances keep a journal each and never take each other's; the newest
    // left by an ended one is restored first, the others stay for the next starts.
    void instancesKeepTheirOwn()
    {
        auto First = std::make_unique<TJournaledWindow>(Folder());
        TJournaledWindow Second(Folder());
        QVERIFY(First->TypeAndJournal("first"));
        QVERIFY(Second.TypeAndJournal("second"));
        QCOMPARE(Journals(Folder()).size(), 2);
        {
            TJournaledWindow Third(Folder());
            QVERIFY(!Third.Journal->Restore().Restored);
            QCOMPARE(Get(Third.Form->Memo()), "|");
        }
        // The first ends as a killed run would: its journal stays, its lock goes.
        First.reset();
        WriteBytes(Folder() + "/older.journal", "older");
        QFile Older(Folder() + "/older.journal");
        QVERIFY(Older.open(QIODevice::ReadWrite));
        QVERIFY(Older.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                  QFileDevice::FileModificationTime));
        Older.close();
        TJournaledWindow Fourth(Folder());
        QVERIFY(Fourth.Journal->Restore().Restored);
        QCOMPARE(Fourth.Form->Memo().WholeText(), "first");
        QVERIFY(Journals(Folder()).contains("older.journal"));
    }

    void startTold_data()
    {
        QTest::addColumn<QStringList>("Left");  // the texts of journals left, newest first
        QTest::addColumn<bool>("KilledSave");   // a file's in-place save was killed midway
        QTest::addColumn<QStringList>("Told");  // the notice's lines
        const QString Restored = "Восстановлен текст, не сохранённый при прошлом завершении (" +
                                 QLocale().toString(LeftAt, QLocale::ShortFormat) + ")";
        QTest::newRow("nothing left") << QStringList() << false << QStringList();
        QTest::newRow("a post left") << QStringList{"post"} << false << QStringList{Restored};
        QTest::newRow("two posts left")
            << QStringList{"newer", "older"} << false
            << QStringList{Restored,
                           "Несохранённых текстов, оставленных для следующих запусков: 1"};
        QTest::newRow("a killed save")
            << QStringList() << true
            << QStringList{"Прерванное сохранение отменено, файлу возвращено прежнее содержимое: "};
    }

    // The start tells what it restored and healed in a notice over the editing area, which
    // leaves the window's layout and the focus as they were, is announced as an alert, and
    // goes at the first key; a start that found nothing tells nothing. (Qt hands the alert
    // event only to a platform's accessibility bridge, which offscreen has not; the role and
    // name it announces are checked.)
    void startTold()
    {
        QFETCH(QStringList, Left);
        QFETCH(bool, KilledSave);
        QFETCH(QStringList, Told);
        QVERIFY(QDir().mkpath(Folder()));
        for (const QString& Text : Left) {
            const QString Journal = Folder() + '/' + Text + ".journal";
            WriteBytes(Journal, Text.toUtf8());
            QFile File(Journal);
            QVERIFY(File.open(QIODevice::ReadWrite));
            QVERIFY(File.setFileTime(LeftAt.addDays(-int(Left.indexOf(Text))),
                                     QFileDevice::FileModificationTime));
        }
        const QString Saved = Data.path() + "/post.bbc";
        if (KilledSave) {
            WriteBytes(Saved, "old");
            // A save killed while it wrote the file in place: the old bytes recorded, the
            // file half written.
            const QString Said = ChildProcess::InChild([&] {
                const int File = ::open(QFile::encodeName(Saved).constData(), O_RDWR);
                TSaveRecord Record = TSaveRecord::OldBytes(File, 3);
                Record.Writing(0, "ha");
                if (!Record.IsMade() || ::pwrite(File, "ha", 2, 0) != 2) {
                    return QStringLiteral("(not recorded)");
                }
                ::_exit(0);
            });
            QCOMPARE(Said, QString());
        }
        TJournaledWindow Window(Folder());
        const QRect MemoPlace = Window.Form->Memo().geometry();
        THeardNotices Reader;
        RestoreAndTell(*Window.Form, *Window.Journal);
        const TNotice& Notice = Window.Form->Notice();
        QCOMPARE(Notice.isVisible(), !Told.isEmpty());
        if (Told.isEmpty()) {
            return;
        }
        const QStringList Lines = Notice.text().split(u'\n');
        QCOMPARE(Lines.size(), Told.size());
        for (qsizetype Line = 0; Line < Lines.size(); ++Line) {
            QVERIFY2(Lines[Line].startsWith(Told[Line]), qPrintable(Lines[Line]));
        }
        if (KilledSave) {
            QCOMPARE(ReadBytes(Saved), QByteArray("old"));
            QVERIFY(Lines.last().endsWith(Saved));
        }
        QAccessibleInterface* Accessible =
            QAccessible::queryAccessibleInterface(const_cast<TNotice*>(&Notice));
        QCOMPARE(Accessible->role(), QAccessible::Notification);
        QCOMPARE(Accessible->text(QAccessible::Name), Notice.text());
        QCOMPARE(Reader.Take(), QStringList{Notice.text()});
        QCOMPARE(Window.Form->Memo().geometry(), MemoPlace);
        QVERIFY(Window.Form->Memo().geometry().contains(Notice.geometry()));
        QCOMPARE(QApplication::focusWidget(), &Window.Form->Memo());
        QTest::keyClick(&Window.Form->Memo(), Qt::Key_X);
        QVERIFY(!Notice.isVisible());
        QVERIFY(Window.Form->Memo().WholeText().endsWith(u'x'));
    }

    void journalRestoredExactly_data()
    {
        QTest::addColumn<QByteArray>("Journal");
        QTest::addColumn<QString>("Restored");
        QTest::newRow("a pasted zero character")
            << QByteArray("before\0after\r\nline", 18)
            << QString::fromUtf16(u"before\u0000after\r\nline", 18);
        QTest::newRow("one damaged byte costs one character")
            << QByteArray("\xd0\x9f\xd1\x80\xd0\xb8 \xff \xd0\xbc\xd0\xb8\xd1\x80")
            << QString::fromUtf16(u"При \uFFFD мир");
        QTest::newRow("a damaged byte and a zero")
            << QByteArray("a\x80\0b", 4) << QString::fromUtf16(u"a\uFFFD\u0000b", 4);
        // Past the first read of a megabyte.
        QTest::newRow("a damaged byte in the first megabyte, megabytes after it")
            << QByteArray((1 << 20) - 3, 'a') + "\xff" + QByteArray(3 << 20, 'b')
            << QString((1 << 20) - 3, u'a') + u'\uFFFD' + QString(3 << 20, u'b');
    }

    // A journal is the program's own UTF-8: every character comes back, a zero character
    // included, and a damaged byte costs one replacement character, never the post.
    void journalRestoredExactly()
    {
        QFETCH(QByteArray, Journal);
        QFETCH(QString, Restored);
        QVERIFY(QDir().mkpath(Folder()));
        WriteBytes(Folder() + "/left.journal", Journal);
        TJournaledWindow Window(Folder());
        QVERIFY(Window.Journal->Restore().Restored);
        QCOMPARE(Window.Form->Memo().WholeText(), Restored);
    }

    void signalKeepsWhatWasJustTyped_data()
    {
        QTest::addColumn<int>("Signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    // A request to end that comes right after keys, before the journal's timed write, keeps
    // those keys too: the journal holds the whole text, and the next window brings it back.
    void signalKeepsWhatWasJustTyped()
    {
        QFETCH(int, Signal);
        QString Path;
        {
            TJournaledWindow Window(Folder());
            QVERIFY(Window.TypeAndJournal("first"));
            CloseOnTerminationRequest(*Window.Form, [&Window] { Window.Journal->Keep(); });
            const auto Default = qScopeGuard([] {
                for (const int Ending : {SIGTERM, SIGHUP, SIGINT}) {
                    std::signal(Ending, SIG_DFL);
                }
            });
            for (const QChar Char : QStringLiteral(", then more")) {
                QTest::sendKeyEvent(QTest::Click, &Window.Form->Memo(), Qt::Key_unknown,
                                    QString(Char), Qt::NoModifier);
            }
            QCOMPARE(::raise(Signal), 0);
            QTRY_VERIFY_WITH_TIMEOUT(!Window.Form->isVisible(), DeadlineMs);
            QVERIFY(!Window.Journal->EndOfRun());
            Path = Window.Journal->Path();
        }
        QCOMPARE(ReadBytes(Path), QByteArray("first, then more"));
        TJournaledWindow Next(Folder());
        QVERIFY(Next.Journal->Restore().Restored);
        QCOMPARE(Next.Form->Memo().WholeText(), QStringLiteral("first, then more"));
    }

    void failedWritesMadeGood_data()
    {
        QTest::addColumn<QString>("Then");
        QTest::newRow("a later quiet moment") << "quiet";
        QTest::newRow("SIGTERM") << "SIGTERM";
        QTest::newRow("a log-out") << "log-out";
    }

    // Writes that fail (a full disk) leave the journal behind the text, and the notice says so
    // once, with the system's reason. Once the disk has room, the whole text reaches the
    // journal without another key: at a quiet moment, tried again after each failure, or at
    // an end the user did not choose; the notice says that too.
    void failedWritesMadeGood()
    {
        QFETCH(QString, Then);
        TFailingWrites Calls;
        const TFileCallsInUse InUse(Calls);
        TJournaledWindow Window(Folder());
        TellJournalWrites(*Window.Form, *Window.Journal);
        QVERIFY(Window.TypeAndJournal("first"));
        Calls.Error = ENOSPC;
        QTest::keyClicks(&Window.Form->Memo(), ", then more");
        // Tried again after the first failure, and again.
        QTRY_VERIFY_WITH_TIMEOUT(Calls.Failed >= 3, DeadlineMs);
        const QString Failed = "Черновик не удаётся записать: " + SystemErrorText(ENOSPC);
        const TNotice& Notice = Window.Form->Notice();
        QCOMPARE(Notice.text(), Failed);
        QCOMPARE(ReadBytes(Window.Journal->Path()), QByteArray("first"));
        Calls.Error = 0;
        QSignalSpy Written(Window.Journal.get(), &TRecoveryJournal::Written);
        if (Then == "quiet") {
            QVERIFY(Written.wait(DeadlineMs));
        } else if (Then == "SIGTERM") {
            CloseOnTerminationRequest(*Window.Form, [&Window] { Window.Journal->Keep(); });
            const auto Default = qScopeGuard([] { std::signal(SIGTERM, SIG_DFL); });
            QCOMPARE(::raise(SIGTERM), 0);
            QTRY_VERIFY_WITH_TIMEOUT(!Window.Form->isVisible(), DeadlineMs);
            QVERIFY(!Window.Journal->EndOfRun());
        } else {
            emit qApp->commitDataRequest(*qApp->findChild<QSessionManager*>());
        }
        QCOMPARE(ReadBytes(Window.Journal->Path()), QByteArray("first, then more"));
        QCOMPARE(Notice.text(), Failed + "\nЧерновик снова записывается");
    }

    void sessionEnd_data()
    {
        QTest::addColumn<bool>("LogOut");
        QTest::addColumn<bool>("SessionQuits");
        QTest::addColumn<bool>("Kept");
        QTest::newRow("log-out: saved, then ended by the session") << true << true << true;
        QTest::newRow("log-out cancelled, then closed by the user") << true << false << false;
        QTest::newRow("a checkpoint, then closed by the user") << false << false << false;
    }

    // The session manager's request to save writes the whole text at once. When the session
    // then ends the program (its Die, a request to quit while the window is open), the
    // journal is kept for the next log-in; the user's own close removes it, also after a
    // cancelled log-out or a checkpoint.
    void sessionEnd()
    {
        QFETCH(bool, LogOut);
        QFETCH(bool, SessionQuits);
        QFETCH(bool, Kept);
        auto* Session = qApp->findChild<QSessionManager*>();
        QVERIFY(Session != nullptr);
        // The request to quit goes no further than the journal: the application would end
        // every later event loop of this test.
        struct TQuitStopper : QObject {
            bool eventFilter(QObject*, QEvent* Event) override
            {
                return Event->type() == QEvent::Quit;
            }
        } QuitStopper;
        qApp->installEventFilter(&QuitStopper);
        TJournaledWindow Window(Folder());
        QTest::keyClicks(&Window.Form->Memo(), "typed just before the log-out");
        if (LogOut) {
            emit qApp->commitDataRequest(*Session);
        } else {
            emit qApp->saveStateRequest(*Session);
        }
        QCOMPARE(ReadBytes(Window.Journal->Path()), QByteArray("typed just before the log-out"));
        if (!SessionQuits) {
            Window.Form->close();
        }
        QEvent Quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &Quit);
        QCOMPARE(Window.Journal->EndOfRun(), !Kept);
        QCOMPARE(QFile::exists(Window.Journal->Path()), Kept);
    }

    // Typing without a pause never starves the journal: a copy under way is finished when
    // keys arrive, so a large post is on the disk while the user types on.
    void steadyTypingJournaled()
    {
        TJournaledWindow Window(Folder());
        const QString Line = QString(200, u'ж') + "\r\n";
        QString Post;
        for (int Lines = 0; Lines < 40'000; ++Lines) {
            Post += Line;
        }
        Window.Form->Memo().ReplaceWholeText(Post);
        Window.Form->Memo().moveCursor(QTextCursor::End);
        QSignalSpy Written(Window.Journal.get(), &TRecoveryJournal::Written);
        QDeadlineTimer Deadline(DeadlineMs);
        while (Written.isEmpty() && !Deadline.hasExpired()) {
            QTest::keyClick(&Window.Form->Memo(), Qt::Key_A);
            QTest::qWait(10);
        }
        QVERIFY(!Written.isEmpty());
        // The text as it was when the copy began, with the keys that came while it was made
        // (they went in after what was copied already): the post and some of the keys, whole.
        const QByteArray Journal = ReadBytes(Window.Journal->Path());
        const QByteArray Whole = Post.toUtf8();
        QVERIFY(Journal.startsWith(Whole));
        QVERIFY(Journal.size() - Whole.size() <=
                Window.Form->Memo().WholeText().size() - Post.size());
        QCOMPARE(Journal.mid(Whole.size()), QByteArray(Journal.size() - Whole.size(), 'a'));
    }

    // A character whose halves stand on either side of where a slice of the copy ends (64K
    // characters, in short lines, which are held whole) is journaled whole.
    void characterAcrossSlicesJournaled()
    {
        TJournaledWindow Window(Folder());
        const QString Lines = (QString(999, u'a') + "\r\n").repeated(65);
        const QString Text = Lines + QString(64 * 1024 - 1 - 65 * 1000, u'a') +
                             QString::fromUtf16(u"\U0001F600") + QString(1000, u'b');
        Window.Form->Memo().ReplaceWholeText(Text);
        Window.Form->Memo().moveCursor(QTextCursor::End);
        QVERIFY(Window.TypeAndJournal("!"));
        QCOMPARE(ReadBytes(Window.Journal->Path()), (Text + "!").toUtf8());
    }

    // What killed instances left is removed at the next start, but for their journals;
    // what a running instance holds stays.
    void leftoversRemoved()
    {
        TJournaledWindow Running(Folder());
        QVERIFY(Running.TypeAndJournal("running"));
        const QStringList Leftovers = {"dead.writing", ".dead.journal.Ab3dE9", ".dead.lock.x1Y2z3"};
        for (const QString& Name : Leftovers) {
            WriteBytes(Folder() + "/" + Name, "left");
        }
        WriteBytes(Folder() + "/dead.journal", "the dead one's post");
        TJournaledWindow Next(Folder());
        QVERIFY(Next.Journal->Restore().Restored);
        QCOMPARE(Next.Form->Memo().WholeText(), "the dead one's post");
        const QStringList Left = QDir(Folder()).entryList(QDir::Files | QDir::Hidden);
        for (const QString& Name : Leftovers) {
            QVERIFY2(!Left.contains(Name), qPrintable(Name));
        }
        QVERIFY(QFile::exists(Running.Journal->Path()));
        QVERIFY(Running.TypeAndJournal(" on"));
        QCOMPARE(ReadBytes(Running.Journal->Path()), QByteArray("running on"));
    }

    void plantedLinksNotFollowed_data()
    {
        QTest::addColumn<QString>("Planted");
        QTest::newRow("the journals folder is a link") << "folder";
        QTest::newRow("a left journal is a link") << "journal";
        QTest::newRow("the journals folder is another user's") << "owner";
    }

    // Nothing is read or written through a link planted in the data folder, nor in a folder
    // of another user (root with a user's data folder): the window starts, typing goes on.
    void plantedLinksNotFollowed()
    {
        QFETCH(QString, Planted);
        const QString Outside = Data.path() + "/outside";
        QVERIFY(QDir().mkpath(Outside));
        QVERIFY(QFile::setPermissions(Outside, QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ReadOther |
                                                   QFile::ExeOther));
        WriteBytes(Outside + "/secret", "not the post");
        QVERIFY(QDir().mkpath(Data.path() + "/Tagsmith"));
        if (Planted == "folder") {
            QVERIFY(QFile::link(Outside, Folder()));
        } else {
            QVERIFY(QDir().mkpath(Folder()));
            QVERIFY(QFile::link(Outside + "/secret", Folder() + "/left.journal"));
        }
        if (Planted == "owner") {
            if (::geteuid() != 0) {
                QSKIP("only root may give a folder to another user");
            }
            QCOMPARE(::chown(QFile::encodeName(Folder()).constData(), 65534, 65534), 0);
        }
        {
            TJournaledWindow Window(Folder());
            QVERIFY(!Window.Journal->Restore().Restored);
            QCOMPARE(Get(Window.Form->Memo()), "|");
            QTest::keyClicks(&Window.Form->Memo(), "typed");
            Window.Journal->Keep();
        }
        QCOMPARE(ReadBytes(Outside + "/secret"), QByteArray("not the post"));
        QCOMPARE(QDir(Outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"secret"});
        QCOMPARE(QFileInfo(Outside).permissions() & 0x7777,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                     QFile::WriteUser | QFile::ExeUser | QFile::ReadOther | QFile::ExeOther);
    }

    void foreignFolderTold_data()
    {
        QTest::addColumn<QString>("Foreign");  // the folder given to another user
        QTest::newRow("a home of another user (root run with the user's HOME)") << "";
        QTest::newRow("the data folder of another user") << "/Tagsmith";
        QTest::newRow("the journals folder of another user") << "/Tagsmith/journals";
    }

    // Where a folder of another user stands in the journal's way (root run with a user's
    // HOME, or a data folder such a run left), nothing is made there, the journal is off,
    // and every start says so with the folder's path; typing goes on.
    void foreignFolderTold()
    {
        QFETCH(QString, Foreign);
        if (::geteuid() != 0) {
            QSKIP("only root may give a folder to another user");
        }
        const QString Home = Data.path() + "/home";
        QVERIFY(QDir().mkpath(Home + Foreign));
        QCOMPARE(::chown(QFile::encodeName(Home + Foreign).constData(), 65534, 65534), 0);
        const QStringList Before = QDir(Home + Foreign).entryList(QDir::AllEntries | QDir::Hidden);
        for (int Start = 0; Start < 2; ++Start) {
            TJournaledWindow Window(Home + "/Tagsmith/journals");
            RestoreAndTell(*Window.Form, *Window.Journal);
            QCOMPARE(Window.Form->Notice().text(), "Черновики не сохраняются: папка " + Home +
                                                       Foreign +
                                                       " принадлежит другому пользователю");
            QTest::keyClicks(&Window.Form->Memo(), "typed");
            Window.Journal->Keep();
            QCOMPARE(Get(Window.Form->Memo()), "typed|");
        }
        QCOMPARE(QDir(Home + Foreign).entryList(QDir::AllEntries | QDir::Hidden), Before);
    }

    // A left journal is read through the folder the journal opened, never by its path: the
    // folder's name swapped for a link to another folder after the start changes nothing.
    void journalReadThroughItsFolder()
    {
        const QString Outside = Data.path() + "/outside";
        QVERIFY(QDir().mkpath(Outside));
        WriteBytes(Outside + "/left.journal", "not the post");
        QVERIFY(QDir().mkpath(Folder()));
        WriteBytes(Folder() + "/left.journal", "the draft");
        TJournaledWindow Window(Folder());
        QVERIFY(QDir().rename(Folder(), Folder() + ".moved"));
        QVERIFY(QFile::link(Outside, Folder()));
        QVERIFY(Window.Journal->Restore().Restored);
        QCOMPARE(Window.Form->Memo().WholeText(), "the draft");
        QCOMPARE(ReadBytes(Outside + "/left.journal"), QByteArray("not the post"));
    }

    // Where no second thread can be had (the user's limit of processes reached), the journal
    // is written where the write is asked for, and the program goes on.
    void journaledWithoutASecondThread()
    {
        QTemporaryDir Anyone;
        QVERIFY(QFile::setPermissions(Anyone.path(), QFileDevice::Permissions(0x7777)));
        const QString Outcome = ChildProcess::InChild([&] {
            if (!ChildProcess::NoMoreThreads()) {
                return QStringLiteral("(threads could still be started)");
            }
            const QString Journals = Anyone.filePath(QStringLiteral("journals"));
            TJournaledWindow Window(Journals);
            if (!Window.TypeAndJournal(QStringLiteral("typed"))) {
                return QStringLiteral("(not journaled)");
            }
            return QString::fromUtf8(ReadBytes(Window.Journal->Path()));
        });
        QCOMPARE(Outcome, "typed");
    }

    void badFolderOrJournal_data()
    {
        QTest::addColumn<QString>("Case");
        QTest::addColumn<QString>("Left");
        QTest::newRow("the folder is a file") << "folder is a file"
                                              << "";
        QTest::newRow("a journal that is a FIFO is set aside") << "fifo"
                                                               << "left.damaged";
        QTest::newRow("a journal too large for memory is kept for later") << "too large"
                                                                          << "left.journal";
    }

    // An unusable folder means no journal, a damaged journal is set aside, one too large is
    // kept: the window starts empty and typing goes on, with no box shown.
    void badFolderOrJournal()
    {
        QFETCH(QString, Case);
        QFETCH(QString, Left);
        QVERIFY(QDir().mkpath(Data.path() + "/Tagsmith"));
        if (Case == "folder is a file") {
            WriteBytes(Folder(), "not a folder");
        } else {
            QVERIFY(QDir().mkpath(Folder()));
            const QString Journal = Folder() + "/left.journal";
            if (Case == "fifo") {
                QCOMPARE(::mkfifo(QFile::encodeName(Journal).constData(), 0600), 0);
            } else {
                ChildProcess::SparseFile(Journal, 3 * LargestEditorText + 1);
            }
        }
        TJournaledWindow Window(Folder());
        QVERIFY(!Window.Journal->Restore().Restored);
        QTest::keyClicks(&Window.Form->Memo(), "typed");
        QCOMPARE(Get(Window.Form->Memo()), "typed|");
        QVERIFY(Window.Form->findChildren<QMessageBox*>().isEmpty());
        if (!Left.isEmpty()) {
            QVERIFY(QDir(Folder()).entryList(QDir::Files | QDir::System).contains(Left));
        }
    }
};

TAGSMITH_TEST_MAIN(TRecoveryJournalTest)
#include "tst_RecoveryJournal.moc"
