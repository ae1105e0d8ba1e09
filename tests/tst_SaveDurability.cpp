// What a save puts on the disk and in what order, with and without unnamed files, and what
// a save killed or failing midway leaves: nothing under the file's name but a whole file,
// and nothing the next start does not finish.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <utility>
#include <vector>

#include "BBMemo.h"
#include "ChildProcess.h"
#include "DocumentFiles.h"
#include "FileSaving.h"
#include "InterruptedSaves.h"
#include "NewFile.h"
#include "RecordingFileCalls.h"
#include "TestMain.h"

namespace {
const QByteArray OldText = "old text";
const QByteArray NewText = "the new text\r\n";

void WriteBytes(const QString& Path, const QByteArray& Bytes)
{
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size()) {
        QFAIL(qPrintable("cannot write " + Path));
    }
}

QByteArray ReadBytes(const QString& Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("(missing)");
}

// How a case's folder is made: the name saved to, and what else is in the folder.
enum class TSetup { OwnFile, TwoNames, NoFile, LinkToNothing };

// Makes the case's folder; gives the name saved to.
QString SetUp(TSetup Setup, const QString& Folder)
{
    const QString Name = Folder + "/post.bbc";
    switch (Setup) {
        case TSetup::OwnFile:
            WriteBytes(Name, OldText);
            break;
        case TSetup::TwoNames:
            WriteBytes(Name, OldText);
            if (::link(QFile::encodeName(Name).constData(),
                       QFile::encodeName(Folder + "/other.bbc").constData()) != 0) {
                return QStringLiteral("(no second name)");
            }
            break;
        case TSetup::NoFile:
            break;
        case TSetup::LinkToNothing:
            QFile::link("post.bbc", Folder + "/link.bbc");
            return Folder + "/link.bbc";
    }
    return Name;
}

// The folder's names, the hidden ones too.
QStringList Entries(const QString& Folder)
{
    return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

QString SavingFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/saving";
}

// How many bytes a save writes at a time: 256 KiB.
constexpr size_t ChunkBytes = 256 << 10;

// The first write that is not a whole chunk where one begins, the last excepted, or that does
// not follow the one before; empty when there is none.
QString WriteApart(const std::vector<std::pair<off_t, size_t>>& Writes)
{
    off_t Next = 0;
    for (std::size_t Each = 0; Each < Writes.size(); ++Each) {
        const auto [At, Size] = Writes[Each];
        if (At != Next || (Each + 1 < Writes.size() && Size != ChunkBytes)) {
            return QStringLiteral("%1 bytes at %2").arg(Size).arg(At);
        }
        Next = At + off_t(Size);
    }
    return QString();
}

// Changes a file as another program would after a kill left it: so that its times, size or
// inode number look as the kill left them, once the clock has moved on (a change within the
// clock's tick would have the kill's time).
void ChangeAfterTheKill(const QString& File, const QString& Change)
{
    const QByteArray Path = QFile::encodeName(File);
    struct stat Left {};
    QCOMPARE(::stat(Path.constData(), &Left), 0);
    QVERIFY(QTest::qWaitFor(
        [&] {
            timespec Now{};
            ::clock_gettime(CLOCK_REALTIME_COARSE, &Now);
            return Now.tv_sec > Left.st_ctim.tv_sec + 1 ||
                   (Now.tv_sec - Left.st_ctim.tv_sec) * 1'000'000'000 + Now.tv_nsec -
                           Left.st_ctim.tv_nsec >
                       50'000'000;
        },
        5'000));
    const timespec Times[2] = {Left.st_atim, Left.st_mtim};
    if (Change.startsWith("copied over")) {
        WriteBytes(File, "another program's post");
        QCOMPARE(::utimensat(AT_FDCWD, Path.constData(), Times, 0), 0);
    } else if (Change.startsWith("rewritten to its size")) {
        WriteBytes(File, QByteArray(Left.st_size, 'y'));
        QCOMPARE(::utimensat(AT_FDCWD, Path.constData(), Times, 0), 0);
    } else if (Change == "written again") {
        const int Handle = ::open(Path.constData(), O_WRONLY);
        QCOMPARE(::pwrite(Handle, "y", 1, Left.st_size - 1), 1);
        ::close(Handle);
    } else {
        const QByteArray Bytes = ReadBytes(File);
        QCOMPARE(::unlink(Path.constData()), 0);
        WriteBytes(File, Bytes.left(Bytes.size() - 1) + 'y');
    }
}

// Removes the temporary file a killed save left in the folder and makes another program's
// file under its name; the name.
QString TakeTemporaryName(const QString& Folder)
{
    const QStringList Temporary =
        QDir(Folder).entryList({".post.bbc.*"}, QDir::Files | QDir::Hidden | QDir::System);
    if (Temporary.size() != 1) {
        return QStringLiteral("(no temporary file: %1)").arg(Temporary.join(u' '));
    }
    const QString Name = Folder + '/' + Temporary.first();
    QFile::remove(Name);
    WriteBytes(Name, "another program's");
    return Name;
}

// A folder in the temporary one that anyone may write, for a child that may have become nobody
// (ChildProcess::NoMoreThreads); the temporary folder is opened for passing through.
QString FolderForAnyone(const QTemporaryDir& Folder)
{
    const QString Anyone = Folder.filePath("anyone");
    if (!QFile::setPermissions(Folder.path(), QFileDevice::Permissions(0x7711)) ||
        !QDir().mkpath(Anyone) ||
        !QFile::setPermissions(Anyone, QFileDevice::Permissions(0x7777))) {
        return QStringLiteral("(no folder for anyone)");
    }
    return Anyone;
}

// The failure of Save under a file-size limit, as the program meets it (SIGXFSZ ignored); the
// limit is the soft one, put back afterwards with the signal's handling.
QString FailureUnderFileSizeLimit(rlim_t Limit, const std::function<void()>& Save)
{
    rlimit Before{};
    ::getrlimit(RLIMIT_FSIZE, &Before);
    const rlimit Lowered{Limit, Before.rlim_max};
    const auto Handling = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &Lowered);
    const QString Failure = ChildProcess::FailureOf(Save);
    ::setrlimit(RLIMIT_FSIZE, &Before);
    std::signal(SIGXFSZ, Handling);
    return Failure;
}

// A text of Cyrillic and Latin whose slices come to bytes that are no multiple of a page.
QString MixedText(int Lines)
{
    return QStringLiteral("строка текста, a line of text\r\n").repeated(Lines);
}
}  // namespace

class TSaveDurabilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QDir(SavingFolder()).removeRecursively();
    }

    void cleanup() { QDir(SavingFolder()).removeRecursively(); }

    void callOrder_data()
    {
        QTest::addColumn<TSetup>("Setup");
        QTest::addColumn<bool>("NoUnnamedFiles");
        QTest::addColumn<QStringList>("Expected");
        // The new file is synced before it has a name; the folder after the rename.
        QTest::newRow("atomic")
            << TSetup::OwnFile << false
            << QStringList{
                   "unnamed folder",        "write file",   "sync file",   "link temporary",
                   "unnamed saving folder", "write record", "link record", "rename over name",
                   "sync folder",           "unlink record"};
        QTest::newRow("atomic without unnamed files")
            << TSetup::OwnFile << true
            << QStringList{"new temporary",    "new record",      "write record",
                           "rename to record", "write temporary", "sync temporary",
                           "rename over name", "sync folder",     "unlink record"};
        // The old bytes and their record are on the disk before the file's first byte
        // changes; the record goes before the old bytes.
        QTest::newRow("in place") << TSetup::TwoNames << false
                                  << QStringList{"new old bytes",  "write old bytes",
                                                 "sync old bytes", "unnamed saving folder",
                                                 "write record",   "sync record",
                                                 "link record",    "sync saving folder",
                                                 "write name",     "sync name",
                                                 "truncate name",  "sync name",
                                                 "unlink record",  "unlink old bytes"};
        QTest::newRow("new file") << TSetup::NoFile << false
                                  << QStringList{"unnamed folder", "write file", "sync file",
                                                 "link name", "sync folder"};
        QTest::newRow("through a link to nothing")
            << TSetup::LinkToNothing << false
            << QStringList{"unnamed folder", "write file", "sync file", "link name", "sync folder"};
        QTest::newRow("new file without unnamed files")
            << TSetup::NoFile << true
            << QStringList{"new temporary",    "new record",      "write record",
                           "rename to record", "write temporary", "sync temporary",
                           "rename to name",   "sync folder",     "unlink record"};
    }

    // The system calls of a save, in order, as a recording seam sees them.
    void callOrder()
    {
        QFETCH(TSetup, Setup);
        QFETCH(bool, NoUnnamedFiles);
        QFETCH(QStringList, Expected);
        QTemporaryDir Folder;
        const QString Name = SetUp(Setup, Folder.path());
        TRecordingFileCalls Calls;
        Calls.Folder = QFile::encodeName(QDir(Folder.path()).canonicalPath());
        Calls.NoUnnamedFiles = NoUnnamedFiles;
        {
            const TFileCallsInUse Use(Calls);
            WriteDocument(Name, NewText);
        }
        QCOMPARE(Calls.Calls, Expected);
        QCOMPARE(ReadBytes(Folder.path() + "/post.bbc"), NewText);
        if (Setup == TSetup::LinkToNothing) {
            QVERIFY(QFileInfo(Name).isSymLink());
        }
    }

    void replaceFileCallOrder_data()
    {
        QTest::addColumn<bool>("NoUnnamedFiles");
        QTest::addColumn<QStringList>("Expected");
        // The new file is synced before it has a name; the folder after the rename.
        QTest::newRow("unnamed files")
            << false
            << QStringList{
                   "unnamed folder",        "write file",   "sync file",   "link temporary",
                   "unnamed saving folder", "write record", "link record", "rename over name",
                   "sync folder",           "unlink record"};
        QTest::newRow("without unnamed files")
            << true << QStringList{"new temporary",    "new record",      "write record",
                                   "rename to record", "write temporary", "sync temporary",
                                   "rename over name", "sync folder",     "unlink record"};
    }

    // The atomic replacement that the journals, the words file and the spelling switch are
    // written with, in order, as a recording seam sees it.
    void replaceFileCallOrder()
    {
        QFETCH(bool, NoUnnamedFiles);
        QFETCH(QStringList, Expected);
        QTemporaryDir Folder;
        WriteBytes(Folder.filePath("words.txt"), OldText);
        TRecordingFileCalls Calls;
        Calls.Folder = QFile::encodeName(QDir(Folder.path()).canonicalPath());
        Calls.NoUnnamedFiles = NoUnnamedFiles;
        const int Handle = ::open(QFile::encodeName(Folder.path()).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        {
            const TFileCallsInUse Use(Calls);
            QVERIFY(ReplaceFile(Handle, "words.txt", {"new ", "words"}, 0600));
        }
        ::close(Handle);
        QCOMPARE(Calls.Calls, Expected);
        QCOMPARE(ReadBytes(Folder.filePath("words.txt")), QByteArray("new words"));
    }

    void killedSaveFinishedAtNextStart_data()
    {
        using TKill = TRecordingFileCalls::TKill;
        QTest::addColumn<TSetup>("Setup");
        QTest::addColumn<bool>("NoUnnamedFiles");
        QTest::addColumn<TKill>("Kill");
        QTest::addColumn<QString>("Change");  // what another program does after the kill
        QTest::addColumn<bool>("Healed");
        QTest::newRow("atomic") << TSetup::OwnFile << false << TKill::BeforeAWrite << "" << false;
        QTest::newRow("atomic without unnamed files")
            << TSetup::OwnFile << true << TKill::BeforeAWrite << "" << false;
        QTest::newRow("new file without unnamed files")
            << TSetup::NoFile << true << TKill::BeforeAWrite << "" << false;
        QTest::newRow("through a link to nothing")
            << TSetup::LinkToNothing << false << TKill::BeforeAWrite << "" << false;
        QTest::newRow("through a link to nothing without unnamed files")
            << TSetup::LinkToNothing << true << TKill::BeforeAWrite << "" << false;
        QTest::newRow("in place, killed before a write: healed")
            << TSetup::TwoNames << false << TKill::BeforeAWrite << "" << true;
        QTest::newRow("in place, killed after a write: healed")
            << TSetup::TwoNames << false << TKill::AfterAWrite << "" << true;
        QTest::newRow("in place, killed inside a write: in doubt")
            << TSetup::TwoNames << false << TKill::InsideAWrite << "" << false;
        QTest::newRow("atomic without unnamed files, its temporary name taken since")
            << TSetup::OwnFile << true << TKill::BeforeAWrite << "temporary name taken" << false;
        for (const char* Change : {"copied over, its times kept (cp -p)",
                                   "rewritten to its size, its time set back (rsync -t --inplace)",
                                   "written again", "made anew under its name"}) {
            QTest::addRow("in place, %s", Change)
                << TSetup::TwoNames << false << TKill::AfterAWrite << Change << false;
        }
    }

    // A save killed midway leaves the old file (or none) and at most a temporary file, which
    // the next start removes. A file killed while written in place gets its old bytes back at
    // the next start when it is certainly as the kill left it; a file another program changed
    // since, however its times look, or one whose last write the kill cut, is left as it is,
    // and the old bytes' copy is kept and told.
    void killedSaveFinishedAtNextStart()
    {
        using TKill = TRecordingFileCalls::TKill;
        QFETCH(TSetup, Setup);
        QFETCH(bool, NoUnnamedFiles);
        QFETCH(TKill, Kill);
        QFETCH(QString, Change);
        QFETCH(bool, Healed);
        QTemporaryDir Folder;
        const QString Name = SetUp(Setup, Folder.path());
        const QString File = Folder.path() + "/post.bbc";
        const QByteArray BeforeTheSave = ReadBytes(File);
        const QStringList Before = Entries(Folder.path());
        constexpr qsizetype Size = 8 << 20;
        const pid_t Child = ::fork();
        if (Child == 0) {
            TRecordingFileCalls Calls;
            Calls.Folder = QFile::encodeName(Folder.path());
            Calls.NoUnnamedFiles = NoUnnamedFiles;
            Calls.KillAtBytes = Size / 2 + 1;
            Calls.Kill = Kill;
            const TFileCallsInUse Use(Calls);
            WriteDocument(Name, QByteArray(Size, 'x'));
            ::_exit(0);
        }
        int Status = 0;
        QCOMPARE(::waitpid(Child, &Status, 0), Child);
        QVERIFY(WIFSIGNALED(Status));
        const QByteArray AfterTheKill = ReadBytes(File);
        if (Setup != TSetup::TwoNames) {
            QCOMPARE(AfterTheKill, BeforeTheSave);
        }
        if (!Change.isEmpty() && Change != "temporary name taken") {
            ChangeAfterTheKill(File, Change);
        }
        const QByteArray Changed = ReadBytes(File);
        // Another program's file under the name the killed save's temporary file had.
        const QString Taken =
            Change == "temporary name taken" ? TakeTemporaryName(Folder.path()) : QString();
        const TInterruptedSaves Finished = FinishInterruptedSaves();
        if (!Taken.isEmpty()) {
            QCOMPARE(ReadBytes(Taken), QByteArray("another program's"));
            QVERIFY(QFile::remove(Taken));
        }
        QCOMPARE(Entries(Folder.path()), Before);
        QCOMPARE(ReadBytes(File), Healed ? OldText : Changed);
        QCOMPARE(Finished.Healed, Healed ? QStringList{File} : QStringList());
        const bool InDoubt = Setup == TSetup::TwoNames && !Healed;
        QCOMPARE(Finished.CopiesKept.size(), InDoubt ? 1 : 0);
        if (InDoubt) {
            QCOMPARE(ReadBytes(Finished.CopiesKept.first()), OldText);
            // Kept, and told again, until the user takes it.
            QCOMPARE(FinishInterruptedSaves().CopiesKept, Finished.CopiesKept);
            QVERIFY(QFile::remove(Finished.CopiesKept.first()));
        }
        QCOMPARE(Entries(SavingFolder()).filter(".old"), QStringList());
        QCOMPARE(FinishInterruptedSaves().Healed, QStringList());
    }

    void failedMidwayLeavesNothing_data()
    {
        QTest::addColumn<TSetup>("Setup");
        QTest::addColumn<bool>("NoUnnamedFiles");
        QTest::newRow("new file") << TSetup::NoFile << false;
        QTest::newRow("new file without unnamed files") << TSetup::NoFile << true;
        QTest::newRow("through a link to nothing") << TSetup::LinkToNothing << false;
        QTest::newRow("through a link to nothing without unnamed files")
            << TSetup::LinkToNothing << true;
    }

    // A new file whose write fails midway (a file-size limit) never appears under its name,
    // and nothing is left beside it or in the data folder.
    void failedMidwayLeavesNothing()
    {
        QFETCH(TSetup, Setup);
        QFETCH(bool, NoUnnamedFiles);
        QTemporaryDir Folder;
        const QString Name = SetUp(Setup, Folder.path());
        const QStringList Before = Entries(Folder.path());
        const QString Message = ChildProcess::InChild([&] {
            TRecordingFileCalls Calls;
            Calls.NoUnnamedFiles = NoUnnamedFiles;
            const TFileCallsInUse Use(Calls);
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit Limit{16, 16};
            ::setrlimit(RLIMIT_FSIZE, &Limit);
            return ChildProcess::FailureOf([&] { WriteDocument(Name, NewText + NewText); });
        });
        QCOMPARE(Message, QStringLiteral("Stream write error"));
        QCOMPARE(Entries(Folder.path()), Before);
        QCOMPARE(Entries(SavingFolder()), QStringList());
    }

    void savedInWholeChunks_data()
    {
        QTest::addColumn<TSetup>("Setup");
        QTest::newRow("atomic") << TSetup::OwnFile;
        QTest::newRow("in place") << TSetup::TwoNames;
        QTest::newRow("new file") << TSetup::NoFile;
    }

    // A save writes whole chunks of 256 KiB, each where a chunk of the file begins, however its
    // text is sliced: the system keeps a file's cache in pages as large as a write's size and
    // place allow, and syncs many small pages slower.
    void savedInWholeChunks()
    {
        QFETCH(TSetup, Setup);
        QTemporaryDir Folder;
        const QString Name = SetUp(Setup, Folder.path());
        const QString Text = MixedText(100'000);
        TBBMemo Memo;
        Memo.ReplaceWholeText(Text);
        TRecordingFileCalls Calls;
        Calls.Folder = QFile::encodeName(QDir(Folder.path()).canonicalPath());
        {
            const TFileCallsInUse Use(Calls);
            SaveDocument(Memo, Name);
        }
        QCOMPARE(ReadBytes(Name), Text.toUtf8());
        QCOMPARE(Calls.Writes.size(), std::size_t(Text.toUtf8().size()) / ChunkBytes + 1);
        QCOMPARE(WriteApart(Calls.Writes), QString());
    }

    void failedSaveOfTheEditorsText_data()
    {
        QTest::addColumn<int>("Lines");
        QTest::addColumn<rlim_t>("Limit");
        QTest::addColumn<bool>("SecondThread");
        for (const bool SecondThread : {true, false}) {
            const char* const Way = SecondThread ? "" : ", without a second thread";
            // The first megabyte is written on the saving thread, the rest on another.
            QTest::addRow("in the first chunk%s", Way) << 1'000 << rlim_t(16) << SecondThread;
            QTest::addRow("in the last chunk%s", Way) << 25'000 << rlim_t(1 << 20) << SecondThread;
            QTest::addRow("after many chunks%s", Way) << 100'000 << rlim_t(1 << 20) << SecondThread;
        }
    }

    // A save of the editor's text whose write fails midway (a file-size limit) fails, wherever
    // in the text that happens, and leaves the file as it was and nothing beside it.
    void failedSaveOfTheEditorsText()
    {
        QFETCH(int, Lines);
        QFETCH(rlim_t, Limit);
        QFETCH(bool, SecondThread);
        QTemporaryDir Folder;
        const QString Anyone = FolderForAnyone(Folder);
        const QString Name = Anyone + QStringLiteral("/post.bbc");
        const QString Text = MixedText(Lines);
        const auto Save = [&] {
            // Made by whoever saves, so that it is replaced atomically.
            WriteBytes(Name, OldText);
            TBBMemo Memo;
            Memo.ReplaceWholeText(Text);
            return FailureUnderFileSizeLimit(Limit, [&] { SaveDocument(Memo, Name); });
        };
        // With a second thread, in this process: ThreadSanitizer ends a child that starts one.
        const QString Message = SecondThread ? Save() : ChildProcess::InChild([&] {
            return ChildProcess::NoMoreThreads()
                       ? Save()
                       : QStringLiteral("(threads could still be started)");
        });
        QCOMPARE(Message, QStringLiteral("Stream write error"));
        QCOMPARE(ReadBytes(Name), OldText);
        QCOMPARE(Entries(Anyone), QStringList{"post.bbc"});
    }

    // The file a save replaced is closed, off the saving thread, soon after the save: no
    // descriptor of it is left open, however many saves there are.
    void replacedFileClosed()
    {
        QTemporaryDir Folder;
        const QString Name = Folder.filePath("post.bbc");
        WriteBytes(Name, OldText);
        const auto OpenDescriptors = [] { return QDir("/proc/self/fd").count(); };
        const qsizetype Before = OpenDescriptors();
        for (int Save = 0; Save < 5; ++Save) {
            WriteDocument(Name, QByteArrayView(NewText));
        }
        QTRY_COMPARE_WITH_TIMEOUT(OpenDescriptors(), Before, 5'000);
        QCOMPARE(ReadBytes(Name), NewText);
    }

    // Where no second thread can be had (the user's limit of processes reached), the text is
    // encoded and written as it is taken, in whole chunks, and saved whole, over a file as well.
    void savedWithoutASecondThread()
    {
        QTemporaryDir Folder;
        const QString Anyone = FolderForAnyone(Folder);
        const QString Text = MixedText(50'000);
        const QString Outcome = ChildProcess::InChild([&] {
            if (!ChildProcess::NoMoreThreads()) {
                return QStringLiteral("(threads could still be started)");
            }
            TBBMemo Memo;
            Memo.ReplaceWholeText(Text);
            TRecordingFileCalls Calls;
            Calls.Folder = QFile::encodeName(QDir(Anyone).canonicalPath());
            const TFileCallsInUse Use(Calls);
            // Saved twice: the second save replaces the file the first made, and closes the
            // file it replaced on this thread.
            const QString Failure = ChildProcess::FailureOf([&] {
                SaveDocument(Memo, Anyone + QStringLiteral("/post.bbc"));
                Calls.Writes.clear();
                SaveDocument(Memo, Anyone + QStringLiteral("/post.bbc"));
            });
            QFile Saved(Anyone + QStringLiteral("/post.bbc"));
            const QString Apart = WriteApart(Calls.Writes);
            return !Failure.isEmpty()                 ? Failure
                   : !Saved.open(QIODevice::ReadOnly) ? QStringLiteral("(not saved)")
                   : Saved.readAll() != Text.toUtf8() ? QStringLiteral("(other bytes)")
                   : !Apart.isEmpty()                 ? Apart
                   : Calls.Writes.size() < 2          ? QStringLiteral("(written in one)")
                                                      : QStringLiteral("saved");
        });
        QCOMPARE(Outcome, "saved");
    }
};

TAGSMITH_TEST_MAIN(TSaveDurabilityTest)
#include "tst_SaveDurability.moc"
