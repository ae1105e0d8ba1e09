// Document files with real files in a temporary folder: bytes to text and back, the
// failures and their messages, atomic saving, and the two dialogs driven for real.

#include <fcntl.h>
#include <grp.h>
#include <iconv.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <clocale>
#include <csignal>
#include <functional>
#include <vector>

#include "BBMemo.h"
#include "ChildProcess.h"
#include "DocumentDialog.h"
#include "DocumentFiles.h"
#include "DocumentText.h"
#include "EditorState.h"
#include "EditorText.h"
#include "Failure.h"
#include "FileSaving.h"
#include "HeardNotices.h"
#include "MainFormDriver.h"
#include "MainUnit.h"
#include "MemoryBudget.h"
#include "ModalAnswerer.h"
#include "Notice.h"
#include "OverlappedWriting.h"
#include "RecordingFileCalls.h"
#include "ReplacedTexts.h"
#include "SystemText.h"
#include "TestMain.h"

using EditorState::Get;
using EditorState::Set;

namespace {
void WriteBytes(const QString& Path, const QByteArray& Bytes)
{
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    QCOMPARE(File.write(Bytes), Bytes.size());
}

QByteArray ReadBytes(const QString& Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("(unreadable)");
}

// The permission bits of a file.
unsigned ModeOf(const QString& Path)
{
    struct stat Status {};
    ::stat(QFile::encodeName(Path).constData(), &Status);
    return Status.st_mode & 07777;
}

// What a test checks of a file after a save.
struct TFileState {
    QByteArray Content;
    ino_t Inode = 0;
    uid_t Owner = 0;
    gid_t Group = 0;
    unsigned Mode = 0;
    QStringList Attributes;  // "name=value in hex", the access list among them
};

// Every extended attribute of a file, in order.
QStringList AttributesOf(const QString& Path)
{
    const QByteArray Name = QFile::encodeName(Path);
    QByteArray Names(65536, '\0');
    const ssize_t Size = ::listxattr(Name.constData(), Names.data(), size_t(Names.size()));
    QStringList Attributes;
    for (const QByteArray& Attribute : Names.left(std::max<ssize_t>(Size, 0)).split('\0')) {
        if (Attribute.isEmpty()) {
            continue;
        }
        QByteArray Value(65536, '\0');
        const ssize_t Length =
            ::getxattr(Name.constData(), Attribute.constData(), Value.data(), size_t(Value.size()));
        Attributes << QString::fromLatin1(Attribute + '=' + Value.left(Length).toHex());
    }
    Attributes.sort();
    return Attributes;
}

TFileState StateOf(const QString& Path)
{
    struct stat Status {};
    if (::stat(QFile::encodeName(Path).constData(), &Status) != 0) {
        TFileState Missing;
        Missing.Content = "(missing)";
        return Missing;
    }
    return {ReadBytes(Path),
            Status.st_ino,
            Status.st_uid,
            Status.st_gid,
            unsigned(Status.st_mode & 07777),
            AttributesOf(Path)};
}

// A POSIX access list as the system keeps it in an extended attribute: the owner, a named
// user (12345), the group and others with those permissions, and a mask.
QByteArray AccessList(unsigned Owner, unsigned Named, unsigned Group, unsigned Mask,
                      unsigned Others)
{
    QByteArray List;
    const auto Add32 = [&List](quint32 Value) {
        for (int Byte = 0; Byte < 4; ++Byte) {
            List += char((Value >> (8 * Byte)) & 0xff);
        }
    };
    const auto Entry = [&](quint16 Tag, quint16 Permissions, quint32 Id) {
        List += char(Tag & 0xff);
        List += char(Tag >> 8);
        List += char(Permissions & 0xff);
        List += char(Permissions >> 8);
        Add32(Id);
    };
    constexpr quint32 NoId = 0xffffffff;
    Add32(2);  // the format's version
    Entry(0x01, quint16(Owner), NoId);
    Entry(0x02, quint16(Named), 12345);
    Entry(0x04, quint16(Group), NoId);
    Entry(0x10, quint16(Mask), NoId);
    Entry(0x20, quint16(Others), NoId);
    return List;
}

void SetAttribute(const QString& Path, const char* Name, const QByteArray& Value)
{
    QCOMPARE(::setxattr(QFile::encodeName(Path).constData(), Name, Value.constData(),
                        size_t(Value.size()), 0),
             0);
}

// A file with a user's note and an access list that lets user 12345 write it.
QString FileWithAttributes(const QString& Path)
{
    SetAttribute(Path, "user.note", "keep");
    SetAttribute(Path, "system.posix_acl_access", AccessList(6, 6, 4, 6, 0));
    return Path;
}

void Chown(const QString& Path, uid_t Owner, gid_t Group)
{
    QCOMPARE(::lchown(QFile::encodeName(Path).constData(), Owner, Group), 0);
}

void Chmod(const QString& Path, unsigned Mode)
{
    QCOMPARE(::chmod(QFile::encodeName(Path).constData(), mode_t(Mode)), 0);
}

void HardLink(const QString& Existing, const QString& Name)
{
    QCOMPARE(::link(QFile::encodeName(Existing).constData(), QFile::encodeName(Name).constData()),
             0);
}

// Whether the user is in the group, as the save's atomic choice asks.
bool InGroup(gid_t Group)
{
    std::vector<gid_t> Groups(std::size_t(std::max(::getgroups(0, nullptr), 0)));
    Groups.resize(std::size_t(std::max(::getgroups(int(Groups.size()), Groups.data()), 0)));
    return Group == ::getegid() || std::find(Groups.begin(), Groups.end(), Group) != Groups.end();
}

// Whether the test runs as root, which may make files of other users and drop to another.
bool AsRoot() { return ::geteuid() == 0; }

// The unprivileged user and group that saves run as in the table of save cases: as root,
// nobody; otherwise the user running the test.
uid_t User() { return AsRoot() ? 65534 : ::geteuid(); }
gid_t UserGroup() { return AsRoot() ? 65534 : ::getegid(); }

// Runs as the unprivileged user: as root, drops to nobody for good; otherwise stays.
bool BecomeUser()
{
    return !AsRoot() || (::setresgid(UserGroup(), UserGroup(), UserGroup()) == 0 &&
                         ::setgroups(0, nullptr) == 0 && ::setresuid(User(), User(), User()) == 0);
}

// Lets the test's own user write every folder under Folder again, so that it can be removed.
void ReopenFolders(const QString& Folder)
{
    QDirIterator Each(Folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                      QDirIterator::Subdirectories);
    while (Each.hasNext()) {
        ::chmod(QFile::encodeName(Each.next()).constData(), 0755);
    }
}

// Who saves in a case of the save table: root, which only a test run as root can do, or
// the unprivileged user.
enum class TSaver { Root, User };

// One case of the save table: a folder made by Setup (which gives the name to save to and
// the file whose state is checked), the user who saves, and what must hold afterwards.
struct TSaveCase {
    const char* Name;
    TSaver Saver;
    // Setting the case up makes files of other users, which only root can.
    bool SetupNeedsRoot;
    std::function<std::pair<QString, QString>(const QString& Folder)> Setup;
    // The failure's message, "%1" standing for the full name and "%2" for the system's text
    // of Error; empty when the save succeeds.
    const char* Message;
    int Error;
    bool Saved;      // the file holds the new text; otherwise its old one
    bool SameInode;  // the file was written in place
    rlim_t FileSizeLimit = RLIM_INFINITY;
    // A second name of the same file that must show the same content, if any.
    const char* OtherName = nullptr;
};

const QByteArray OldText = "old text";
const QByteArray NewText = "the new text, longer than the old one\r\n";

// A file holding the old text, with that mode and owner (by default the test's own user).
QString OldFile(const QString& Path, unsigned Mode = 0644, uid_t Owner = ::geteuid(),
                gid_t Group = ::getegid())
{
    WriteBytes(Path, OldText);
    Chown(Path, Owner, Group);  // first: changing the owner clears the set-id bits
    Chmod(Path, Mode);
    return Path;
}

// The unprivileged user's own file.
QString OwnFile(const QString& Path, unsigned Mode = 0644)
{
    return OldFile(Path, Mode, User(), UserGroup());
}

// A case that saves over the file it checks.
std::pair<QString, QString> SavedOver(const QString& File) { return {File, File}; }

QString MakeFolder(const QString& Path, unsigned Mode, uid_t Owner = ::geteuid(),
                   gid_t Group = ::getegid())
{
    QDir().mkpath(Path);
    Chown(Path, Owner, Group);
    Chmod(Path, Mode);
    return Path;
}

// The unprivileged user's own folder in the case's folder.
QString OwnFolder(const QString& Folder)
{
    return MakeFolder(Folder + "/own", 0755, User(), UserGroup());
}

// A file the unprivileged user may write, in a folder it may not: made, then the folder
// closed, so that not even its owner may write it.
QString WritableFileInClosedFolder(const QString& Folder)
{
    const QString File = OldFile(MakeFolder(Folder + "/shared", 0755) + "/post.bbc", 0666);
    Chmod(Folder + "/shared", 0555);
    return File;
}

// A file of the unprivileged user whose group that user is not in: made by root with group
// 0, or, without root, in the set-gid folder of another group that build.sh test-as-user
// makes (TAGSMITH_FOREIGN_GROUP_FOLDER). Empty where neither can be.
QString FileInForeignGroup(const QString& Folder)
{
    if (AsRoot()) {
        return OldFile(OwnFolder(Folder) + "/post.bbc", 0664, User(), 0);
    }
    const QString Foreign = qEnvironmentVariable("TAGSMITH_FOREIGN_GROUP_FOLDER");
    QFileInfo Info(Foreign);
    if (Foreign.isEmpty() || !Info.isDir() || InGroup(Info.groupId())) {
        return QString();
    }
    const QString Own = Foreign + "/" + QFileInfo(Folder).fileName();
    QDir().mkpath(Own);
    return OldFile(Own + "/post.bbc", 0664, User(), Info.groupId());
}

// 123 Cyrillic letters and ".bbc": 250 bytes, too long for a temporary name beside it.
const QString LongName = QString(123, u'ж') + ".bbc";

const TSaveCase SaveCases[] = {
    {"writable file in a folder the user may not write", TSaver::User, false,
     [](const QString& F) { return SavedOver(WritableFileInClosedFolder(F)); }, "", 0, true, true},
    {"other owner's file in a sticky folder", TSaver::User, true,
     [](const QString& F) {
         return SavedOver(OldFile(MakeFolder(F + "/sticky", 01777) + "/post.bbc", 0666));
     },
     "", 0, true, true},
    {"file with a second hard link", TSaver::User, false,
     [](const QString& F) {
         const QString File = OwnFile(OwnFolder(F) + "/post.bbc");
         HardLink(File, F + "/own/other.bbc");
         return SavedOver(File);
     },
     "", 0, true, true, RLIM_INFINITY, "/own/other.bbc"},
    {"file with a second hard link, saved by root", TSaver::Root, false,
     [](const QString& F) {
         const QString File = OldFile(F + "/post.bbc");
         HardLink(File, F + "/other.bbc");
         return SavedOver(File);
     },
     "", 0, true, true, RLIM_INFINITY, "/other.bbc"},
    {"set-id bits kept when written in place", TSaver::User, false,
     [](const QString& F) {
         const QString File = OwnFile(OwnFolder(F) + "/post.bbc", 06754);
         HardLink(File, F + "/own/other.bbc");
         return SavedOver(File);
     },
     "", 0, true, true},
    // An atomic replace would give the new file the user's group.
    {"own file in a group the user is not in, written in place", TSaver::User, false,
     [](const QString& F) { return SavedOver(FileInForeignGroup(F)); }, "", 0, true, true},
    {"set-id bits kept by the owner on the atomic path", TSaver::User, false,
     [](const QString& F) { return SavedOver(OwnFile(OwnFolder(F) + "/post.bbc", 06754)); }, "", 0,
     true, false},
    {"own file in a set-gid folder of the user's own, replaced atomically", TSaver::User, false,
     [](const QString& F) {
         const QString Folder = OwnFolder(F);
         Chmod(Folder, 02775);
         return SavedOver(OwnFile(Folder + "/post.bbc", 0640));
     },
     "", 0, true, false},
    {"other owner's file saved by root keeps owner, group and mode", TSaver::Root, true,
     [](const QString& F) { return SavedOver(OldFile(F + "/post.bbc", 0640, 1234, 5678)); }, "", 0,
     true, false},
    {"own file replaced atomically", TSaver::User, false,
     [](const QString& F) { return SavedOver(OwnFile(OwnFolder(F) + "/post.bbc", 0604)); }, "", 0,
     true, false},
    {"symbolic link kept", TSaver::User, false,
     [](const QString& F) {
         const QString File = OwnFile(OwnFolder(F) + "/post.bbc", 0640);
         QFile::link(File, F + "/own/link.bbc");
         return std::pair{F + "/own/link.bbc", File};
     },
     "", 0, true, false},
    {"access list and attributes kept on the atomic path", TSaver::User, false,
     [](const QString& F) {
         return SavedOver(FileWithAttributes(OwnFile(OwnFolder(F) + "/post.bbc", 0600)));
     },
     "", 0, true, false},
    {"access list and attributes kept when written in place", TSaver::User, false,
     [](const QString& F) {
         const QString File = FileWithAttributes(OwnFile(OwnFolder(F) + "/post.bbc", 0600));
         HardLink(File, F + "/own/other.bbc");
         return SavedOver(File);
     },
     "", 0, true, true},
    {"read-only file refused", TSaver::User, false,
     [](const QString& F) { return SavedOver(OwnFile(OwnFolder(F) + "/post.bbc", 0444)); },
     "Cannot create file \"%1\". %2", EACCES, false, true},
    {"read-only file refused to root", TSaver::Root, false,
     [](const QString& F) { return SavedOver(OldFile(F + "/post.bbc", 0444)); },
     "Cannot create file \"%1\". %2", EACCES, false, true},
    {"mode 0200 kept by root", TSaver::Root, false,
     [](const QString& F) { return SavedOver(OldFile(F + "/post.bbc", 0200)); }, "", 0, true,
     false},
    {"mode 0464 kept by root", TSaver::Root, false,
     [](const QString& F) { return SavedOver(OldFile(F + "/post.bbc", 0464)); }, "", 0, true,
     false},
    {"mode 4754 kept by root", TSaver::Root, false,
     [](const QString& F) { return SavedOver(OldFile(F + "/post.bbc", 04754)); }, "", 0, true,
     false},
    {"name of 250 bytes saved over by root", TSaver::Root, false,
     [](const QString& F) { return SavedOver(OldFile(F + "/" + LongName)); }, "", 0, true, true},
    {"name of 250 bytes saved over by its owner", TSaver::User, false,
     [](const QString& F) { return SavedOver(OwnFile(OwnFolder(F) + "/" + LongName)); }, "", 0,
     true, true},
    // A temporary name takes 8 bytes more: the longest name that leaves room for one.
    {"name of 247 bytes replaced atomically", TSaver::User, false,
     [](const QString& F) {
         return SavedOver(OwnFile(OwnFolder(F) + "/" + QString(243, u'n') + ".bbc"));
     },
     "", 0, true, false},
    {"name of 248 bytes written in place", TSaver::User, false,
     [](const QString& F) {
         return SavedOver(OwnFile(OwnFolder(F) + "/" + QString(244, u'n') + ".bbc"));
     },
     "", 0, true, true},
    {"full disk on the atomic path keeps the old file", TSaver::User, false,
     [](const QString& F) { return SavedOver(OwnFile(OwnFolder(F) + "/post.bbc")); },
     "Stream write error", 0, false, true, 16},
    {"full disk on the in-place path is refused before the file is cut", TSaver::User, false,
     [](const QString& F) { return SavedOver(WritableFileInClosedFolder(F)); },
     "Stream write error", 0, false, true, 16},
};

// What a file dialog showed when it opened.
struct TSeenDialog {
    QString Name;
    QString Filter;
    QStringList Entries;  // the filter entries as the list shows them
};

// Answers the file dialogs that open, in turn: "name:TEXT" types TEXT as the file name and
// confirms it, "type:TEXT" only types it, "filter:N" picks filter entry N from the list with
// the keyboard, "cancel" cancels; anything else leaves the dialog to WhileOpen.
class TDialogAnswerer {
public:
    explicit TDialogAnswerer(QStringList Answers)
        : FAnswers(std::move(Answers)), FModal([this](QWidget* Modal) { Answer(Modal); })
    {
    }
    QList<TSeenDialog> Seen;
    QStringList Boxes;
    QList<Qt::TextFormat> BoxFormats;
    // Runs while a file dialog is open, before it is answered.
    std::function<void()> WhileOpen;

private:
    void Answer(QWidget* Modal)
    {
        if (auto* Box = qobject_cast<QMessageBox*>(Modal)) {
            Boxes << Box->text();
            BoxFormats << Box->textFormat();
            Box->accept();
            return;
        }
        auto* Dialog = qobject_cast<QFileDialog*>(Modal);
        QVERIFY(Dialog != nullptr);
        auto* NameEdit = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(NameEdit != nullptr);
        // The dialog lists its folder in a thread, and selects the proposed name in the list
        // once it is there, which would overwrite a name typed before.
        auto* Model = Dialog->findChild<QFileSystemModel*>();
        QVERIFY(Model != nullptr);
        QVERIFY(QTest::qWaitFor(
            [&] { return Model->rowCount(Model->index(Dialog->directory().absolutePath())) > 0; },
            5000));
        QApplication::processEvents();
        auto* Types = Dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(Types != nullptr);
        QStringList Entries;
        for (int Entry = 0; Entry < Types->count(); ++Entry) {
            Entries << Types->itemText(Entry);
        }
        Seen.append({NameEdit->text(), Dialog->selectedNameFilter(), Entries});
        if (WhileOpen) {
            WhileOpen();
        }
        QStringList Steps =
            FAnswers.isEmpty() ? QStringList{"cancel"} : FAnswers.takeFirst().split('|');
        for (const QString& Step : Steps) {
            if (Step.startsWith("filter:")) {
                const int Entry = Step.mid(7).toInt();
                while (Types->currentIndex() != Entry) {
                    QTest::keyClick(Types,
                                    Types->currentIndex() < Entry ? Qt::Key_Down : Qt::Key_Up);
                }
            } else if (Step.startsWith("type:")) {
                NameEdit->setText(Step.mid(5));
            } else if (Step.startsWith("name:")) {
                NameEdit->setText(Step.mid(5));
                QTest::keyClick(NameEdit, Qt::Key_Return);
            } else if (Step == "cancel") {
                Dialog->reject();
            }
        }
    }

    QStringList FAnswers;
    ModalAnswerer::TModalAnswerer FModal;
};
}  // namespace

class TDocumentFilesTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir Folder;
    QString Path(const QString& Name) const { return Folder.filePath(Name); }

    // The files that open and save fail on: a folder, a FIFO, a read-only file, a sparse file
    // larger than any text, and a loop of two symbolic links.
    void MakeFailureFixtures()
    {
        QDir(Folder.path()).mkpath("folder");
        if (!QFile::exists(Path("fifo"))) {
            QCOMPARE(::mkfifo(QFile::encodeName(Path("fifo")).constData(), 0644), 0);
        }
        QFile(Path("readonly.bbc")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        WriteBytes(Path("readonly.bbc"), "keep");
        QFile(Path("readonly.bbc")).setPermissions(QFile::ReadOwner | QFile::ReadGroup);
        ChildProcess::SparseFile(Path("huge.bbc"), 3 * LargestEditorText + 1);
        if (!QFileInfo(Path("loop.bbc")).isSymLink()) {
            QVERIFY(QFile::link(Path("loop.bbc"), Path("loop2.bbc")));
            QVERIFY(QFile::link(Path("loop2.bbc"), Path("loop.bbc")));
        }
    }

private slots:
    // The in-place path keeps the old bytes in the data folder of Qt's test mode.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("File");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QByteArray>("Saved");
        const auto Same = [](const char* Name, const QByteArray& Bytes, const QString& Text) {
            QTest::newRow(Name) << Bytes << Text << Bytes;
        };
        Same("CR LF", "a\r\nb", "a\r\nb");
        Same("ends with an empty line", "a\r\n", "a\r\n");
        Same("empty", "", "");
        Same("tab", "\tx\t", "\tx\t");
        Same("UTF-8, Cyrillic", "\xd0\x9f\xd1\x80\xd0\xb8", u"При"_qs);
        Same("UTF-8 with its byte-order mark", "\xef\xbb\xbfx", u"\uFEFFx"_qs);
        Same("no-break space and line separator",
             "a\xc2\xa0"
             "b\xe2\x80\xa8"
             "c",
             u"a\u00A0b\u2028c"_qs);
        QTest::newRow("LF only") << QByteArray("a\nb\n") << "a\r\nb\r\n"
                                 << QByteArray("a\r\nb\r\n");
        QTest::newRow("lone CR") << QByteArray("a\rb") << "a\r\nb" << QByteArray("a\r\nb");
        QTest::newRow("LF CR is two breaks")
            << QByteArray("a\n\rb") << "a\r\n\r\nb" << QByteArray("a\r\n\r\nb");
        QTest::newRow("CR CR LF is two breaks")
            << QByteArray("a\r\r\nb") << "a\r\n\r\nb" << QByteArray("a\r\n\r\nb");
        QTest::newRow("Windows-1251") << QByteArray("\xcf\xf0\xe8 \xb8") << u"При ё"_qs
                                      << QByteArray("\xd0\x9f\xd1\x80\xd0\xb8 \xd1\x91");
        QTest::newRow("Windows-1251 0x98 survives")
            << QByteArray("\x98\xc0") << u"\u0098А"_qs << QByteArray("\xc2\x98\xd0\x90");
        QTest::newRow("truncated UTF-8 is Windows-1251")
            << QByteArray("ab\xd0") << u"abР"_qs << QByteArray("ab\xd0\xa0");
        QTest::newRow("text ends at a zero byte")
            << QByteArray("ab\0cd", 5) << "ab" << QByteArray("ab");
        QTest::newRow("zero byte first") << QByteArray("\0ab", 3) << "" << QByteArray();
        QTest::newRow("UTF-16, little-endian, with its mark")
            << QByteArray("\xff\xfe\x1f\x04\r\0\n\0a\0", 10) << u"П\r\na"_qs
            << QByteArray("\xd0\x9f\r\na");
        QTest::newRow("UTF-16, big-endian, with its mark")
            << QByteArray("\xfe\xff\x04\x1f\0\n\0a", 8) << u"П\r\na"_qs
            << QByteArray("\xd0\x9f\r\na");
        QTest::newRow("UTF-32, little-endian, with its mark")
            << QByteArray("\xff\xfe\0\0\x1f\x04\0\0a\0\0\0", 12) << u"Пa"_qs
            << QByteArray(
                   "\xd0\x9f"
                   "a");
        QTest::newRow("UTF-32, big-endian, with its mark")
            << QByteArray("\0\0\xfe\xff\0\0\x04\x1f\0\0\0a", 12) << u"Пa"_qs
            << QByteArray(
                   "\xd0\x9f"
                   "a");
        QTest::newRow("UTF-16 mark on an odd length is Windows-1251") << QByteArray(
                                                                             "\xff\xfe"
                                                                             "a")
                                                                      << u"яюa"_qs
                                                                      << QByteArray(
                                                                             "\xd1\x8f\xd1\x8e"
                                                                             "a");
        QTest::newRow("bytes after the zero do not choose the code")
            << QByteArray("\xd0\x9f\0\xff", 4) << u"П"_qs << QByteArray("\xd0\x9f");
    }

    // File bytes load as the text, which saves as the bytes; loading what was saved gives
    // the same text again. The load leaves the caret at the start and nothing to undo.
    void roundTrip()
    {
        QFETCH(QByteArray, File);
        QFETCH(QString, Text);
        QFETCH(QByteArray, Saved);
        WriteBytes(Path("in.bbc"), File);
        TMainForm Form(MainFormDriver::AnyFormats, MainFormDriver::AnyClock);
        TBBMemo& Memo = Form.Memo();
        Set(Memo, "some ^older| text");
        QTest::keyClicks(&Memo, "typed");  // something to undo, which the load must drop
        QVERIFY(Memo.document()->isUndoAvailable());
        LoadDocument(Memo, Path("in.bbc"));
        QCOMPARE(Memo.WholeText(), Text);
        QCOMPARE(Memo.textCursor().position(), 0);
        QVERIFY(!Memo.textCursor().hasSelection());
        QVERIFY(!Memo.document()->isUndoAvailable());

        SaveDocument(Memo, Path("out.bbc"));
        QCOMPARE(ReadBytes(Path("out.bbc")), Saved);
        QCOMPARE(ReadDocument(Path("out.bbc")), Text);
    }

    void specialCharactersKept_data()
    {
        QTest::addColumn<QString>("Character");
        const std::pair<const char*, char16_t> Characters[] = {
            {"line separator U+2028", u'\u2028'},  {"paragraph separator U+2029", u'\u2029'},
            {"frame mark U+FDD0", u'\uFDD0'},      {"frame mark U+FDD1", u'\uFDD1'},
            {"byte-order mark U+FEFF", u'\uFEFF'}, {"object replacement U+FFFC", u'\uFFFC'},
            {"no-break space", u'\u00A0'},         {"next line U+0085", u'\u0085'},
        };
        for (const auto& [Name, Character] : Characters) {
            QTest::newRow(Name) << QString(QChar(Character));
        }
        // Characters whose second half is the unit that stands in for one of the above.
        QTest::newRow("U+8FFFE, second half DFFE") << QString::fromUcs4(U"\U0008FFFE", 1);
        QTest::newRow("U+10FFFF, second half DFFF") << QString::fromUcs4(U"\U0010FFFF", 1);
        QTest::newRow("U+1FFFD, second half DFFD") << QString::fromUcs4(U"\U0001FFFD", 1);
    }

    // Every character that Qt's text classes treat specially comes back from loading and
    // saving byte for byte, is itself on the clipboard, and stays itself inside markup.
    void specialCharactersKept()
    {
        QFETCH(QString, Character);
        const QString Text = "a" + Character + "b\r\nc";
        const QByteArray Bytes = Text.toUtf8();
        WriteBytes(Path("special.bbc"), Bytes);
        TMainForm Form(MainFormDriver::AnyFormats, MainFormDriver::AnyClock);
        TBBMemo& Memo = Form.Memo();
        LoadDocument(Memo, Path("special.bbc"));
        QCOMPARE(Memo.WholeText(), Text);
        SaveDocument(Memo, Path("special-saved.bbc"));
        QCOMPARE(ReadBytes(Path("special-saved.bbc")), Bytes);
        Memo.selectAll();
        Memo.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), "a" + Character + "b\nc");
        Form.BoldClick(nullptr);
        QCOMPARE(Memo.WholeText(), "[b]" + Text + "[/b]");
    }

    void readInChunks_data()
    {
        QTest::addColumn<QByteArray>("Bytes");
        const auto Filler = [](qsizetype Short) {
            return QByteArray(DocumentReadChunk - Short, 'a');
        };
        QTest::newRow("two-byte character across chunks") << Filler(1) +
                                                                 "\xD0\xB6"
                                                                 "b";
        QTest::newRow("three bytes, one in the first chunk") << Filler(1) + "\xE2\x82\xAC";
        QTest::newRow("three bytes, two in the first chunk") << Filler(2) + "\xE2\x82\xAC";
        QTest::newRow("four bytes, three in the first chunk") << Filler(3) + "\xF0\x9F\x98\x80";
        QTest::newRow("no UTF-8 only in the second chunk")
            << QByteArray("\xD0\xB6") + Filler(0) + "\xFF";
        QTest::newRow("last character unfinished") << Filler(-5) + "\xD0";
        QTest::newRow("zero byte in the second chunk") << Filler(-5) + QByteArray("\0rest", 5);
        QTest::newRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBF") + Filler(0);
        QByteArray Utf16("\xFF\xFE");
        for (int Unit = 0; Unit < DocumentReadChunk; ++Unit) {
            Utf16 += QByteArray("\x36\x04", 2);
        }
        QTest::newRow("UTF-16 with zero bytes over chunks") << Utf16;
        QTest::newRow("empty") << QByteArray();
    }

    // A file is decoded as it is read, a chunk at a time, into the very text its bytes give
    // when decoded whole (up to and including the first zero byte, where one ends the text).
    void readInChunks()
    {
        QFETCH(QByteArray, Bytes);
        WriteBytes(Path("chunks.bbc"), Bytes);
        const qsizetype Zero = HasEncodingMark(Bytes) ? -1 : Bytes.indexOf('\0');
        QCOMPARE(ReadDocument(Path("chunks.bbc")),
                 DecodeDocument(Zero < 0 ? Bytes : Bytes.first(Zero + 1)));
    }

    // Pieces longer than the slices the saving encodes at a time (64K characters), with a
    // character whose halves stand on either side of each slice's end: encoded whole.
    void longPieceEncodedInSlices()
    {
        constexpr qsizetype Slice = 64 * 1024;
        const QString Pair = QString::fromUcs4(U"\U0001F600", 1);
        const QString Piece =
            QString(Slice - 1, u'a') + Pair + QString(Slice - 2, u'b') + Pair + QStringLiteral("z");
        QByteArray Bytes;
        QVERIFY(EachUtf8PieceOverlapped([&](const auto& Add) { return Add(Piece); },
                                        [&](QByteArrayView Chunk) {
                                            Bytes += Chunk;
                                            return true;
                                        }));
        QCOMPARE(Bytes, Utf8FromEditorText(Piece));
    }

    void savedBytesInPieces_data()
    {
        QTest::addColumn<QString>("Character");
        QTest::addColumn<qsizetype>("At");
        const std::pair<const char*, QString> Characters[] = {
            {"line break", QStringLiteral("\r\n")},
            {"paragraph separator", QStringLiteral("\u2029")},
            {"frame mark", QStringLiteral("\uFDD1")},
            {"pair with a stand-in's unit", QString::fromUcs4(U"\U0010FFFF", 1)},
            {"pair", QString::fromUcs4(U"\U0001F600", 1)},
            {"lone high half", QString(QChar(0xD800))},
            {"lone low half", QString(QChar(0xDC00))},
            {"Cyrillic", QStringLiteral("\u0436")},
        };
        for (const auto& [Name, Character] : Characters) {
            for (const qsizetype Offset : {-2, -1, 0, 1}) {
                QTest::addRow("%s at the piece's end %+d", Name, int(Offset))
                    << Character << Utf8PieceCharacters + Offset;
            }
        }
    }

    // A huge text is saved a piece at a time, taken from the editor and encoded: whatever
    // stands at a piece's end, the pieces make the very bytes of the whole text in one, and
    // their count is known beforehand.
    void savedBytesInPieces()
    {
        QFETCH(QString, Character);
        QFETCH(qsizetype, At);
        const QString Text = QString(At, u'a') + Character + Character + QStringLiteral("z");
        const QString Held = ToEditorText(Text);
        QByteArray Pieces;
        int Count = 0;
        QVERIFY(EachUtf8PieceOfEditorText(Held, [&](QByteArrayView Piece) {
            Pieces += Piece;
            ++Count;
            return true;
        }));
        QCOMPARE(Count, 2);
        // A lone half of a character is saved as U+FFFD (Qt's toUtf8 would make it '?').
        QStringEncoder Utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        QCOMPARE(Pieces, QByteArray(Utf8.encode(FromEditorText(Held))));
        QCOMPARE(Utf8SizeOfEditorText(Held), Pieces.size());
        TBBMemo Memo;
        Memo.ReplaceWholeText(Text);
        SaveDocument(Memo, Path("pieces.bbc"));
        QCOMPARE(ReadBytes(Path("pieces.bbc")), Pieces);
        // Edits leave the text in many fragments of the document, across the piece's end
        // too: the saved bytes are still the whole text's.
        QTextCursor Cursor(Memo.document());
        for (const qsizetype Position : {At + 1, At - 1, qsizetype(10), qsizetype(0)}) {
            Cursor.setPosition(int(Position));
            Cursor.insertText(QStringLiteral("ж\u2029") + QString::fromUcs4(U"\U0001F600", 1));
        }
        Cursor.movePosition(QTextCursor::End);
        Cursor.insertText(QStringLiteral("конец"));
        SaveDocument(Memo, Path("pieces.bbc"));
        QCOMPARE(ReadBytes(Path("pieces.bbc")), Utf8FromEditorText(Memo.HeldText()));
        // A character whose halves came in apart lies in two fragments of the document, which
        // are apart in its buffer too: it is saved as the one character.
        Cursor.setPosition(5);
        Cursor.insertText(QString(QChar(0xD83D)));
        Cursor.movePosition(QTextCursor::End);
        Cursor.insertText(QStringLiteral("."));
        Cursor.setPosition(6);
        Cursor.insertText(QString(QChar(0xDE00)));
        SaveDocument(Memo, Path("pieces.bbc"));
        QVERIFY(ReadBytes(Path("pieces.bbc")).contains("\xF0\x9F\x98\x80"));
        QCOMPARE(ReadBytes(Path("pieces.bbc")), Utf8FromEditorText(Memo.HeldText()));
    }

    void utf8OfEveryCharacter_data()
    {
        QTest::addColumn<QString>("Between");
        QTest::addColumn<int>("Lead");
        QTest::addColumn<bool>("Portably");
        const std::pair<const char*, QString> Neighbours[] = {
            {"side by side", QString()},
            {"between Latin letters", QStringLiteral("a")},
            {"between Cyrillic letters", QStringLiteral("ж")},
            {"between runs of Cyrillic", QStringLiteral("жжж")},
            {"between spaces and Cyrillic", QStringLiteral(" жж")},
            {"between pairs", QString::fromUcs4(U"\U0001F600", 1)},
            {"between line breaks", QStringLiteral("\n")},
        };
        for (const bool Portably : {false, true}) {
            for (const auto& [Name, Between] : Neighbours) {
                for (int Lead = 0; Lead < 8; ++Lead) {
                    QTest::addRow("%s, led by %d%s", Name, Lead,
                                  Portably ? ", without vector instructions" : "")
                        << Between << Lead << Portably;
                }
            }
        }
    }

    // Every character of the Basic Multilingual Plane (its halves of characters apart) is
    // saved as the system's encoder writes it, wherever it falls in the groups of units that
    // the encoder takes at a time, with the processor's vector instructions and without, and
    // the bytes are counted beforehand as they are made.
    void utf8OfEveryCharacter()
    {
        QFETCH(QString, Between);
        QFETCH(int, Lead);
        QFETCH(bool, Portably);
        QString Text;
        for (char32_t Character = 1; Character <= 0xFFFF; ++Character) {
            // The lead shifts every character above ASCII across the groups of units that the
            // encoder takes at a time. Put before the line breaks among the control
            // characters, which it takes one at a time, it would shift nothing after them.
            if (Character == 0x80) {
                Text += QString(Lead, u'b');
            }
            if (!QChar::isSurrogate(Character)) {
                Text += QChar(char16_t(Character));
                Text += Between;
            }
        }
        const QString Held = ToEditorText(Text);
        QByteArray Bytes;
        if (Portably) {
            Bytes.resize(3 * Held.size());
            Bytes.truncate(Utf8OfEditorTextPortably(Held, Bytes.data()) - Bytes.data());
        } else {
            QVERIFY(EachUtf8PieceOfEditorText(Held, [&Bytes](QByteArrayView Piece) {
                Bytes += Piece;
                return true;
            }));
        }
        QStringEncoder Utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        QCOMPARE(Bytes, QByteArray(Utf8.encode(FromEditorText(Held))));
        QCOMPARE(Utf8SizeOfEditorText(Held), Bytes.size());
    }

    void utf8OfEveryMixOfOneAndTwoBytes_data()
    {
        QTest::addColumn<bool>("Portably");
        QTest::newRow("with vector instructions") << false;
        QTest::newRow("without") << true;
    }

    // Every mix of units of one byte and of two in a group of eight, wherever the group
    // begins, is saved as the system's encoder writes it.
    void utf8OfEveryMixOfOneAndTwoBytes()
    {
        QFETCH(bool, Portably);
        for (int Lead = 0; Lead < 8; ++Lead) {
            QString Text(Lead, u'b');
            for (int Mix = 0; Mix < 256; ++Mix) {
                for (int Unit = 0; Unit < 8; ++Unit) {
                    Text += (Mix & (1 << Unit)) != 0 ? QChar(0x410 + Unit) : QChar(u'a' + Unit);
                }
            }
            QByteArray Bytes(3 * Text.size(), Qt::Uninitialized);
            const char* const End = Portably ? Utf8OfEditorTextPortably(Text, Bytes.data())
                                             : Utf8OfEditorText(Text, Bytes.data());
            Bytes.truncate(End - Bytes.data());
            QCOMPARE(Bytes, Text.toUtf8());
        }
    }

    // Every byte of Windows-1251 is the character the system's converter gives it, and the
    // byte it leaves unassigned (0x98) the C1 control U+0098, so that it saves back as it was.
    void windows1251EveryByte()
    {
        const iconv_t Converter = ::iconv_open("UTF-16LE", "CP1251");
        QVERIFY(Converter != iconv_t(-1));
        for (int Byte = 0x00; Byte <= 0xFF; ++Byte) {
            char In = char(Byte);
            char16_t Out = 0;
            char* InAt = &In;
            auto* OutAt = reinterpret_cast<char*>(&Out);
            size_t InLeft = 1;
            size_t OutLeft = sizeof Out;
            const bool Converted = ::iconv(Converter, &InAt, &InLeft, &OutAt, &OutLeft) == 0;
            const char16_t Expected = Byte == 0x98 ? u'\u0098' : Out;
            QVERIFY2(Converted || Byte == 0x98, qPrintable(QString::number(Byte, 16)));
            QString Decoded;
            AppendWindows1251(Decoded, QByteArray(1, char(Byte)));
            QCOMPARE(Decoded, QString(QChar(Expected)));
        }
        ::iconv_close(Converter);
        QString Whole = "a";
        AppendWindows1251(Whole, QByteArray("\xcf\xf0\xe8\x98\x00\xe2\xe5\xf2", 8));
        QCOMPARE(Whole, QString::fromUtf16(u"aПри\u0098\u0000вет", 9));
    }

    void trimmedSystemText_data()
    {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QString>("Trimmed");
        QTest::newRow("as it is") << "No such file or directory"
                                  << "No such file or directory";
        QTest::newRow("period, line break and blanks") << "Access is denied.\r\n  "
                                                       << "Access is denied";
        QTest::newRow("several periods and tabs") << "Нет места..\t. "
                                                  << "Нет места";
        QTest::newRow("inner periods stay") << "a.b c"
                                            << "a.b c";
        QTest::newRow("nothing but trimmings") << ". \n"
                                               << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void trimmedSystemText()
    {
        QFETCH(QString, Text);
        QFETCH(QString, Trimmed);
        QCOMPARE(TrimmedSystemText(Text), Trimmed);
    }

    // Loading the text the editor holds already changes nothing: caret, selection, undo.
    void equalTextChangesNothing()
    {
        TBBMemo Memo;
        Memo.setFocus();
        QTest::keyClicks(&Memo, "one");
        QTest::keyClick(&Memo, Qt::Key_Return);
        QTest::keyClicks(&Memo, "two");
        QTest::keyClick(&Memo, Qt::Key_Left, Qt::ShiftModifier);
        const QString Before = Get(Memo);
        Memo.ReplaceWholeText("one\ntwo");
        QCOMPARE(Get(Memo), Before);
        QVERIFY(Memo.document()->isUndoAvailable());
    }

    // Every reason, whichever call failed, is the system's text in the user's language: here
    // under a Russian locale, in a child.
    void reasonsInTheUserLanguage()
    {
        MakeFailureFixtures();
        const QString Result = ChildProcess::InChild([&] {
            if (std::setlocale(LC_ALL, "ru_RU.UTF-8") == nullptr) {
                return QStringLiteral("(the ru_RU.UTF-8 locale is not installed)");
            }
            const std::pair<int, std::function<void()>> Failures[] = {
                {ENOENT, [&] { ReadDocument(Path("missing.bbc")); }},
                {EISDIR, [&] { ReadDocument(Path("folder")); }},
                {ENOENT, [&] { WriteDocument(Path("nope/x.bbc"), "x"); }},
                {EACCES, [&] { WriteDocument(Path("readonly.bbc"), "x"); }},
                {ELOOP, [&] { WriteDocument(Path("loop.bbc"), "x"); }},
            };
            QStringList Wrong;
            for (const auto& [Error, Call] : Failures) {
                const QString Message = ChildProcess::FailureOf(Call);
                const QString Reason = SystemErrorText(Error);
                const bool Russian = std::any_of(Reason.begin(), Reason.end(), [](QChar Ch) {
                    return Ch.script() == QChar::Script_Cyrillic;
                });
                if (!Russian || !Message.endsWith("\". " + Reason)) {
                    Wrong << Message;
                }
            }
            return Wrong.join('\n');
        });
        QCOMPARE(Result, "");
    }

    // The text is compared with the editor's before it is cut at its zero byte: "ab", zero,
    // "cd" is not the "ab" the editor holds, so the load resets caret and undo.
    void zeroByteCountsInComparison()
    {
        TBBMemo Memo;
        Memo.setFocus();
        QTest::keyClicks(&Memo, "ab");
        WriteBytes(Path("zero.bbc"), QByteArray("ab\0cd", 5));
        Memo.ReplaceWholeText(ReadDocument(Path("zero.bbc")));
        QCOMPARE(Get(Memo), "|ab");
        QVERIFY(!Memo.document()->isUndoAvailable());
    }

    // A pseudo-file that the system reports as empty is read to its end.
    void pseudoFileReadToEnd()
    {
        const QString Version = "/proc/version";
        QCOMPARE(QFileInfo(Version).size(), 0);
        QFile Direct(Version);
        QVERIFY(Direct.open(QIODevice::ReadOnly));
        const QString Expected = QString::fromUtf8(Direct.readAll());
        QVERIFY(!Expected.isEmpty());
        QCOMPARE(ReadDocument(Version), Expected);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("Operation");
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Message");
        QTest::newRow("open a missing file")
            << "open"
            << "missing.bbc"
            << "Cannot open file \"%1\". " + SystemErrorText(ENOENT);
        QTest::newRow("open in a missing folder")
            << "open"
            << "nope/x.bbc"
            << "Cannot open file \"%1\". " + SystemErrorText(ENOENT);
        QTest::newRow("open a folder") << "open"
                                       << "folder"
                                       << "Cannot open file \"%1\". " + SystemErrorText(EISDIR);
        QTest::newRow("open a FIFO") << "open"
                                     << "fifo"
                                     << "Cannot open file \"%1\". Not a regular file";
        QTest::newRow("open a file larger than any text the editor holds")
            << "open"
            << "huge.bbc"
            << "Cannot open file \"%1\". " + SystemErrorText(EFBIG);
        QTest::newRow("save onto a loop of links")
            << "save"
            << "loop.bbc"
            << "Cannot create file \"%1\". " + SystemErrorText(ELOOP);
        QTest::newRow("save onto a folder")
            << "save"
            << "folder"
            << "Cannot create file \"%1\". " + SystemErrorText(EISDIR);
        QTest::newRow("save onto a FIFO") << "save"
                                          << "fifo"
                                          << "Cannot create file \"%1\". Not a regular file";
        QTest::newRow("save onto a read-only file")
            << "save"
            << "readonly.bbc"
            << "Cannot create file \"%1\". " + SystemErrorText(EACCES);
        QTest::newRow("save into a missing folder")
            << "save"
            << "nope/x.bbc"
            << "Cannot create file \"%1\". " + SystemErrorText(ENOENT);
    }

    // Each failure names the full path and the system's reason; a failed save leaves what
    // was there exactly as it was.
    void failures()
    {
        QFETCH(QString, Operation);
        QFETCH(QString, Name);
        QFETCH(QString, Message);
        MakeFailureFixtures();
        const QString Shown = ChildProcess::FailureOf([&] {
            if (Operation == "open") {
                ReadDocument(Path(Name));
            } else {
                WriteDocument(Path(Name), "new");
            }
        });
        QCOMPARE(Shown, Message.arg(Path(Name)));
        QCOMPARE(ReadBytes(Path("readonly.bbc")), QByteArray("keep"));
        QCOMPARE(ModeOf(Path("readonly.bbc")), 0440u);
        QVERIFY(QFileInfo(Path("folder")).isDir());
        QVERIFY(!QFileInfo(Path("fifo")).isFile());
        QVERIFY(!QFile::exists(Path("nope")));
        QVERIFY(QFileInfo(Path("loop.bbc")).isSymLink());
        QFile(Path("readonly.bbc")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    void saveCases_data()
    {
        QTest::addColumn<int>("Case");
        QTest::addColumn<bool>("NoUnnamedFiles");
        for (const TSaveCase& Case : SaveCases) {
            QTest::newRow(Case.Name) << int(&Case - SaveCases) << false;
            // As on a file system without unnamed files, with not ours under
            // the first temporary name the save makes.
            QTest::addRow("%s, no unnamed files", Case.Name) << int(&Case - SaveCases) << true;
        }
    }

    // Saving keeps the file the user knows, as root and as an unprivileged user: content,
    // inode where it is written in place, owner, group and mode, every name of it, and the
    // message of a failure. The save runs in a child, where the user is dropped and the
    // file-size limit set. Run without root, the
    // cases that need root to be set up or to save are skipped, each on its own.
    void saveCases()
    {
        QFETCH(int, Case);
        QFETCH(bool, NoUnnamedFiles);
        const TSaveCase& Save = SaveCases[Case];
        // Files of other users can only be made by root, and saving as root needs it; every
        // case that can run without root has a twin that does.
        if (!AsRoot() && (Save.Saver == TSaver::Root || Save.SetupNeedsRoot)) {
            QSKIP("this case needs root, to make other users' files or to save as root");
        }
        QTemporaryDir CaseFolder;
        const auto Reopen = qScopeGuard([&] { ReopenFolders(CaseFolder.path()); });
        Chmod(CaseFolder.path(), 0755);
        const std::pair<QString, QString> Files = Save.Setup(CaseFolder.path());
        const QString Name = Files.first;
        const QString Checked = Files.second;
        if (Name.isEmpty()) {
            QSKIP("no group the user is not in: run as root or by build.sh test-as-user");
        }
        const auto RemoveOutside = qScopeGuard([&] {
            if (!Checked.startsWith(CaseFolder.path())) {
                QDir(QFileInfo(Checked).path()).removeRecursively();
            }
        });
        const TFileState Before = StateOf(Checked);
        // The saver's own data folder, where the in-place path keeps the old bytes.
        const bool ByUser = Save.Saver == TSaver::User;
        const QString Home =
            MakeFolder(CaseFolder.path() + "/home", 0700, ByUser ? User() : ::geteuid(),
                       ByUser ? UserGroup() : ::getegid());
        const QString Said = ChildProcess::InChild([&] {
            if (Save.Saver == TSaver::User && !BecomeUser()) {
                return QStringLiteral("(could not drop root)");
            }
            qputenv("HOME", QFile::encodeName(Home));
            // As the program does, so that the limit fails the write instead of ending it.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit Limit{Save.FileSizeLimit, Save.FileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &Limit);
            TRecordingFileCalls Calls;
            Calls.NoUnnamedFiles = NoUnnamedFiles;
            Calls.TemporaryNameTaken = NoUnnamedFiles;
            const TFileCallsInUse Use(Calls);
            return ChildProcess::FailureOf([&] { WriteDocument(Name, NewText); }) + u'\n' +
                   Calls.Planted;
        });
        const QString Message = Said.section(u'\n', 0, 0);
        const QString Planted = Said.section(u'\n', 1);
        QString Expected = QString::fromUtf8(Save.Message);
        if (Expected.contains("%1")) {
            Expected = Expected.arg(Name, SystemErrorText(Save.Error));
        }
        QCOMPARE(Message, Expected);
        const TFileState After = StateOf(Checked);
        QCOMPARE(After.Content, Save.Saved ? NewText : OldText);
        QCOMPARE(After.Inode == Before.Inode, Save.SameInode);
        QCOMPARE(After.Owner, Before.Owner);
        QCOMPARE(After.Group, Before.Group);
        QCOMPARE(QString::number(After.Mode, 8), QString::number(Before.Mode, 8));
        QCOMPARE(After.Attributes, Before.Attributes);
        if (Save.OtherName != nullptr) {
            QCOMPARE(ReadBytes(CaseFolder.path() + Save.OtherName), After.Content);
        }
        if (Name != Checked) {
            QVERIFY(QFileInfo(Name).isSymLink());
        }
        // No temporary file is left beside the file; another program's is left as it was.
        const QString Beside = QFileInfo(Checked).path();
        for (const QString& Entry : QDir(Beside).entryList(QDir::Files | QDir::Hidden)) {
            QVERIFY2(!Entry.startsWith('.') || Beside + '/' + Entry == Planted, qPrintable(Entry));
        }
        if (!Planted.isEmpty()) {
            QCOMPARE(ReadBytes(Planted), QByteArray("not ours"));
        }
    }

    // A name typed for a new file that is too long for a temporary name beside it: made, then
    // saved over, both times written where the name leads.
    void longNameSavedTwice()
    {
        const QString Name = Path(LongName);
        WriteDocument(Name, "first");
        WriteDocument(Name, NewText);
        QCOMPARE(ReadBytes(Name), NewText);
        QFile::remove(Name);
    }

    // A new file is made as any program makes one: its mode through the umask and the
    // folder's default access list, which it inherits, exactly as a plain creation gives.
    void newFileTakesFolderDefaults()
    {
        const QString Shared = Path("defaults");
        QVERIFY(QDir().mkpath(Shared));
        SetAttribute(Shared, "system.posix_acl_default", AccessList(6, 6, 4, 6, 4));
        const QString Plain = Shared + "/plain.bbc";
        const int Made = ::open(QFile::encodeName(Plain).constData(), O_CREAT | O_WRONLY, 0666);
        QVERIFY(Made >= 0);
        ::close(Made);
        WriteDocument(Shared + "/saved.bbc", NewText);
        QCOMPARE(ReadBytes(Shared + "/saved.bbc"), NewText);
        QCOMPARE(QString::number(ModeOf(Shared + "/saved.bbc"), 8),
                 QString::number(ModeOf(Plain), 8));
        QCOMPARE(AttributesOf(Shared + "/saved.bbc"), AttributesOf(Plain));
    }

    // A file without an access list in a folder that has a default one (moved in, or older
    // than the default): the new file of an atomic save carries none either, so no one reads
    // it who could not read the old one.
    void noAccessListAdded()
    {
        const QString Shared = Path("default-list");
        QVERIFY(QDir().mkpath(Shared));
        const QString File = Shared + "/post.bbc";
        WriteBytes(File, OldText);
        Chmod(File, 0640);
        SetAttribute(Shared, "system.posix_acl_default", AccessList(6, 6, 4, 6, 4));
        const TFileState Before = StateOf(File);
        QCOMPARE(Before.Attributes.filter("posix_acl"), QStringList());
        WriteDocument(File, NewText);
        const TFileState After = StateOf(File);
        QCOMPARE(After.Content, NewText);
        QVERIFY(After.Inode != Before.Inode);
        QCOMPARE(After.Attributes, Before.Attributes);
        QCOMPARE(QString::number(After.Mode, 8), QStringLiteral("640"));
    }

    // A file that is a mount point cannot be renamed over: it is written in place.
    void bindMountedFileSaved()
    {
        if (!AsRoot()) {
            QSKIP("mounting needs root, as CI has");
        }
        const QString Mounted = Path("mounted.bbc");
        const QString Source = Path("source.bbc");
        WriteBytes(Mounted, "under the mount");
        WriteBytes(Source, OldText);
        if (::mount(QFile::encodeName(Source).constData(), QFile::encodeName(Mounted).constData(),
                    nullptr, MS_BIND, nullptr) != 0) {
            QSKIP("this machine lets no one mount here");
        }
        const auto Unmount =
            qScopeGuard([&] { ::umount2(QFile::encodeName(Mounted).constData(), MNT_DETACH); });
        QCOMPARE(ChildProcess::FailureOf([&] { WriteDocument(Mounted, NewText); }), QString());
        QCOMPARE(ReadBytes(Source), NewText);
    }

    // A file on a read-only file system: the save fails with the system's reason, and the
    // file is left as it was.
    void readOnlyFileSystem()
    {
        if (!AsRoot()) {
            QSKIP("mounting needs root, as CI has");
        }
        const QString Mount = Path("read-only");
        QVERIFY(QDir().mkpath(Mount));
        const QByteArray Point = QFile::encodeName(Mount);
        if (::mount("tmpfs", Point.constData(), "tmpfs", 0, "size=1m") != 0) {
            QSKIP("this machine lets no one mount here");
        }
        const auto Unmount = qScopeGuard([&] { ::umount2(Point.constData(), MNT_DETACH); });
        const QString Post = Mount + "/post.bbc";
        WriteBytes(Post, OldText);
        QCOMPARE(::mount("tmpfs", Point.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m"),
                 0);
        QCOMPARE(ChildProcess::FailureOf([&] { WriteDocument(Post, NewText); }),
                 "Cannot create file \"" + Post + "\". " + SystemErrorText(EROFS));
        QCOMPARE(ReadBytes(Post), OldText);
    }

    // A folder the user may not enter: opening and saving fail with the system's reason and
    // change nothing. Root may enter anything, so the calls run in a child without root.
    void permissionDeniedFolder()
    {
        QVERIFY(QDir(Folder.path()).mkpath("private"));
        WriteBytes(Path("private/post.bbc"), "secret");
        QCOMPARE(::chmod(QFile::encodeName(Folder.path()).constData(), 0711), 0);
        QCOMPARE(::chmod(QFile::encodeName(Path("private")).constData(), 0), 0);
        const QString Messages = ChildProcess::InChild([&] {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                return QStringLiteral("(could not drop root)");
            }
            return ChildProcess::FailureOf([&] { ReadDocument(Path("private/post.bbc")); }) + '\n' +
                   ChildProcess::FailureOf([&] { WriteDocument(Path("private/post.bbc"), "new"); });
        });
        QCOMPARE(::chmod(QFile::encodeName(Path("private")).constData(), 0700), 0);
        QCOMPARE(Messages, "Cannot open file \"" + Path("private/post.bbc") + "\". " +
                               SystemErrorText(EACCES) + "\nCannot create file \"" +
                               Path("private/post.bbc") + "\". " + SystemErrorText(EACCES));
        QCOMPARE(ReadBytes(Path("private/post.bbc")), QByteArray("secret"));
    }

    // Another program replaces the file while a dialog is open: the open reads the new file
    // whole, and the save replaces it whole with the editor's text.
    void fileReplacedWhileDialogOpen()
    {
        TMainForm Form(MainFormDriver::AnyFormats, MainFormDriver::AnyClock);
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        const QString Target = Path("shared.bbc");
        WriteBytes(Target, "first version");
        const auto ReplaceTarget = [&](const QByteArray& Bytes) {
            WriteBytes(Path("incoming.tmp"), Bytes);
            QCOMPARE(::rename(QFile::encodeName(Path("incoming.tmp")).constData(),
                              QFile::encodeName(Target).constData()),
                     0);
        };
        TDialogAnswerer Answerer({"name:" + Target, "name:" + Target});
        Answerer.WhileOpen = [&] { ReplaceTarget("second version\nwhole"); };
        Form.OpenButtonClick(nullptr);
        QCOMPARE(Form.Memo().WholeText(), "second version\r\nwhole");

        Set(Form.Memo(), "the editor's text|");
        Answerer.WhileOpen = [&] { ReplaceTarget("third version"); };
        Form.SaveButtonClick(nullptr);
        QCOMPARE(ReadBytes(Target), QByteArray("the editor's text"));
        QCOMPARE(Answerer.Boxes, QStringList());
    }

    void slipsKeepWhatTheyReplace_data()
    {
        // Clicks ("open NAME", "save NAME", "type TEXT", "bold", "undo") before the one checked.
        QTest::addColumn<QStringList>("Before");
        QTest::addColumn<QString>("Last");     // the click checked
        QTest::addColumn<QByteArray>("Kept");  // what replaced/ holds after it, or nothing
        QTest::addColumn<QStringList>("Told");
        QTest::newRow("open over an unsaved post")
            << QStringList{"type my unsaved post"} << "open phone.bbc"
            << QByteArray("my unsaved post")
            << QStringList{"Открыт файл phone.bbc", "Прежний текст сохранён: "};
        QTest::newRow("open over the text last saved")
            << QStringList{"type my post", "save mine.bbc"} << "open phone.bbc" << QByteArray()
            << QStringList{"Открыт файл phone.bbc"};
        QTest::newRow("open over a post a command changed since its save")
            << QStringList{"type my post", "save mine.bbc", "bold"} << "open phone.bbc"
            << QByteArray("[b][/b]\r\nmy post")
            << QStringList{"Открыт файл phone.bbc", "Прежний текст сохранён: "};
        QTest::newRow("open over a post typed and undone back to its save")
            << QStringList{"type my post", "save mine.bbc", "type x", "undo"} << "open phone.bbc"
            << QByteArray() << QStringList{"Открыт файл phone.bbc"};
        QTest::newRow("open over an empty editor")
            << QStringList{} << "open phone.bbc" << QByteArray()
            << QStringList{"Открыт файл phone.bbc"};
        QTest::newRow("save over another existing file")
            << QStringList{"type a new post"} << "save phone.bbc" << QByteArray("the phone post")
            << QStringList{"Сохранено: phone.bbc", "Прежнее содержимое файла сохранено: "};
        QTest::newRow("save again to the file being worked on")
            << QStringList{"type my post", "save mine.bbc", "type , more"} << "save mine.bbc"
            << QByteArray() << QStringList{"Сохранено: mine.bbc"};
        QTest::newRow("save again to the file opened")
            << QStringList{"open phone.bbc", "type , more"} << "save phone.bbc" << QByteArray()
            << QStringList{"Сохранено: phone.bbc"};
        QTest::newRow("save under a new name") << QStringList{"type my post"} << "save new.bbc"
                                               << QByteArray() << QStringList{"Сохранено: new.bbc"};
    }

    // An open over a post that is not the file the window last opened or saved, and a save
    // over another existing file, keep what they replace in the data folder's replaced/,
    // with no question, and say so in the notice with the copy's path; the ordinary flow
    // (saving again, opening over what was saved) keeps nothing. Every open and save is told.
    void slipsKeepWhatTheyReplace()
    {
        QFETCH(QStringList, Before);
        QFETCH(QString, Last);
        QFETCH(QByteArray, Kept);
        QFETCH(QStringList, Told);
        const QString Replaced =
            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/replaced";
        QDir(Replaced).removeRecursively();
        WriteBytes(Path("phone.bbc"), "the phone post");
        QFile::remove(Path("mine.bbc"));
        QFile::remove(Path("new.bbc"));
        TMainForm Form(MainFormDriver::AnyFormats, MainFormDriver::AnyClock);
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        const auto Click = [&](const QString& Step) {
            const QString Argument = Step.section(u' ', 1);
            if (Step.startsWith("type")) {
                Form.Memo().moveCursor(QTextCursor::End);
                QTest::keyClicks(&Form.Memo(), Argument);
                return;
            }
            if (Step == "bold") {
                Form.BoldClick(nullptr);
                return;
            }
            if (Step == "undo") {
                QTest::keyClick(&Form.Memo(), Qt::Key_Z, Qt::ControlModifier);
                return;
            }
            TDialogAnswerer Answerer({"name:" + Path(Argument)});
            if (Step.startsWith("open")) {
                Form.OpenButtonClick(nullptr);
            } else {
                Form.SaveButtonClick(nullptr);
            }
        };
        for (const QString& Step : Before) {
            Click(Step);
        }
        const QStringList KeptBefore = QDir(Replaced).entryList(QDir::Files);
        QTest::keyClick(&Form.Memo(), Qt::Key_End);  // the first key closes a notice
        THeardNotices Reader;
        Click(Last);
        const QStringList Now = QDir(Replaced).entryList(QDir::Files);
        QCOMPARE(Now.size() - KeptBefore.size(), Kept.isEmpty() ? 0 : 1);
        if (!Kept.isEmpty()) {
            const QString Copy = Replaced + '/' + Now.first();
            QCOMPARE(ReadBytes(Copy), Kept);
            QCOMPARE(QFileInfo(Copy).permissions() & 0x7777,
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
            if (Last.startsWith("save")) {
                QVERIFY2(Now.first().startsWith("phone "), qPrintable(Now.first()));
            }
            Told.last() += Copy;
        }
        QCOMPARE(Form.Notice().text().split(u'\n'), Told);
        QCOMPARE(Reader.Take(), QStringList{Told.join(u'\n')});
    }

    // replaced/ keeps the newest 50 copies and 200 MB at most, the oldest going first, and
    // nothing else of the folder; a link is never followed, and a folder that is a link, or
    // another user's, is not used.
    void replacedTextsBounded()
    {
        const QString Kept = Path("replaced");
        QDir(Kept).removeRecursively();
        const TReplacedTexts Replaced(Kept);
        const QDateTime At(QDate(2027, 1, 2), QTime(14, 30));
        for (int Each = 0; Each < TReplacedTexts::MostKept + 2; ++Each) {
            QVERIFY(!Replaced.Keep("post", {QByteArray::number(Each)}, At.addSecs(Each)).isEmpty());
            if (Each == 0) {
                WriteBytes(Kept + "/notes.txt", "the user's own");
                QVERIFY(QFile::link(Path("phone.bbc"), Kept + "/post 2000-01-01 00-00-00.bbc"));
            }
        }
        const QStringList Left = QDir(Kept).entryList(QDir::Files | QDir::System, QDir::Name);
        QCOMPARE(Left.filter(QRegularExpression("^post 2027")).size(), TReplacedTexts::MostKept);
        QVERIFY(!Left.contains("post 2027-01-02 14-30-00.bbc"));
        QVERIFY(!Left.contains("post 2027-01-02 14-30-01.bbc"));
        QVERIFY(Left.contains("post 2027-01-02 14-30-51.bbc"));
        QVERIFY(Left.contains("notes.txt"));
        QVERIFY(QFileInfo(Kept + "/post 2000-01-01 00-00-00.bbc").isSymLink());
        // Two of 110 MB: the older goes.
        const QByteArray Large(110 << 20, 'x');
        const QString First = Replaced.Keep("large", {Large}, At.addDays(1));
        const QString Second = Replaced.Keep("large", {Large}, At.addDays(1));
        QVERIFY(!QFile::exists(First));
        QVERIFY(QFile::exists(Second));
        QVERIFY(Second.endsWith("large 2027-01-03 14-30-00 (2).bbc"));
        // A folder that is a link.
        const QString Linked = Path("linked");
        QVERIFY(QFile::link(Kept, Linked));
        QCOMPARE(TReplacedTexts(Linked).Keep("post", {"x"}, At), QString());
        QFile::remove(Linked);
    }

    // The real dialogs: both start with the BB code entry and an empty name; each remembers
    // its own last confirmed name and entry, and a cancel changes nothing.
    void dialogsRemember()
    {
        TMainForm Form(MainFormDriver::AnyFormats, MainFormDriver::AnyClock);
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        // The entries show their descriptions only.
        const QString BbcFilter = "Файлы BB кода";
        const QString TxtFilter = "Текстовые файлы";
        Set(Form.Memo(), "saved\r\ntext|");
        TDialogAnswerer Answerer({"name:" + Path("post"), "filter:1|name:" + Path("notes.txt"),
                                  "cancel", "name:" + Path("post.bbc"), "cancel"});
        Form.SaveButtonClick(nullptr);  // saves post.bbc: the default suffix
        Form.SaveButtonClick(nullptr);  // saves notes.txt with the text entry
        Form.SaveButtonClick(nullptr);  // cancelled
        Set(Form.Memo(), "changed|");
        Form.OpenButtonClick(nullptr);  // opens post.bbc
        Form.OpenButtonClick(nullptr);  // cancelled
        QCOMPARE(ReadBytes(Path("post.bbc")), QByteArray("saved\r\ntext"));
        QCOMPARE(ReadBytes(Path("notes.txt")), QByteArray("saved\r\ntext"));
        QCOMPARE(Get(Form.Memo()), "|saved\r\ntext");

        QCOMPARE(Answerer.Seen.size(), 5);
        QCOMPARE(Answerer.Seen[0].Name, "");
        QCOMPARE(Answerer.Seen[0].Filter, BbcFilter);
        QCOMPARE(Answerer.Seen[1].Name, "post.bbc");
        QCOMPARE(Answerer.Seen[2].Name, "notes.txt");
        QCOMPARE(Answerer.Seen[2].Filter, TxtFilter);
        QCOMPARE(Answerer.Seen[3].Name, "");  // the open dialog's own memory
        QCOMPARE(Answerer.Seen[3].Filter, BbcFilter);
        QCOMPARE(Answerer.Seen[4].Name, "post.bbc");
        QCOMPARE(MainFormDriver::Control<TDocumentDialog>(&Form, "SaveDialog")->FileName,
                 Path("notes.txt"));
        QCOMPARE(MainFormDriver::Control<TDocumentDialog>(&Form, "SaveDialog")->FilterIndex, 1);
        QCOMPARE(MainFormDriver::Control<TDocumentDialog>(&Form, "OpenDialog")->FileName,
                 Path("post.bbc"));
        QCOMPARE(MainFormDriver::Control<TDocumentDialog>(&Form, "OpenDialog")->FilterIndex, 0);
    }

    // A name typed and then cancelled is not offered again, also before any name was
    // confirmed; a name typed without an extension gets the one of the entry selected at
    // that moment; the entries show their descriptions only.
    void dialogNamesAndEntries()
    {
        TMainForm Form(MainFormDriver::AnyFormats, MainFormDriver::AnyClock);
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        Set(Form.Memo(), "text|");
        const QString Current = QDir::currentPath();
        const auto RestoreCurrent = qScopeGuard([&] { QDir::setCurrent(Current); });
        QDir::setCurrent(Folder.path());
        TDialogAnswerer Answerer({"type:draft|cancel", "filter:1|name:plain",
                                  "name:" + Path("again"), "filter:0|name:" + Path("third")});
        for (int Save = 0; Save < 4; ++Save) {
            Form.SaveButtonClick(nullptr);
        }
        QCOMPARE(Answerer.Seen.size(), 4);
        QCOMPARE(Answerer.Seen[1].Name, "");
        QCOMPARE(Answerer.Seen[1].Entries, QStringList({"Файлы BB кода", "Текстовые файлы"}));
        QVERIFY(QFile::exists(Path("plain.txt")));
        QVERIFY(QFile::exists(Path("again.txt")));  // the text entry is remembered
        QVERIFY(QFile::exists(Path("third.bbc")));
        QVERIFY(!QFile::exists(Path("draft")) && !QFile::exists(Path("draft.bbc")));
    }

    // The open dialog accepts a name while its completion list shows: once the dialog has
    // closed, no popup is left on screen to eat the next click.
    void noPopupOutlivesTheDialog()
    {
        TMainForm Form(MainFormDriver::AnyFormats, MainFormDriver::AnyClock);
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        WriteBytes(Path("completed-one.bbc"), "one");
        WriteBytes(Path("completed-two.bbc"), "two");
        bool PopupShown = false;
        TDialogAnswerer Answerer({"answered while open"});
        Answerer.WhileOpen = [&] {
            auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* NameEdit = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            NameEdit->setFocus();
            QTest::keyClicks(NameEdit, Path("completed-"));
            PopupShown = QTest::qWaitFor(
                [&] {
                    const QCompleter* Completer = NameEdit->completer();
                    return Completer != nullptr && Completer->popup()->isVisible();
                },
                5000);
            // As Enter does where the list lets it through: the dialog accepts the name.
            NameEdit->setText(Path("completed-one.bbc"));
            Dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
        };
        Form.OpenButtonClick(nullptr);
        QVERIFY(PopupShown);
        QCOMPARE(Form.Memo().WholeText(), "one");
        for (const QWidget* Window : QApplication::topLevelWidgets()) {
            QVERIFY2(!(Window->isVisible() && Window->windowType() == Qt::Popup),
                     Window->metaObject()->className());
        }
    }

    // Opening a name that does not exist from the real button: the dialog accepts it, the
    // error box names the full path, and the editor keeps its text.
    void openFailureShown()
    {
        TMainForm Form(MainFormDriver::AnyFormats, MainFormDriver::AnyClock);
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        Set(Form.Memo(), "ke^ep|");
        // Shown exactly as it is named, never as markup.
        const QString Absent = Path("<b>x</b> a&lt;b.bbc");
        TDialogAnswerer Answerer({"name:" + Absent});
        QTest::mouseClick(MainFormDriver::Button(&Form, "OpenButton"), Qt::LeftButton);
        QCOMPARE(Answerer.Boxes, QStringList{"Cannot open file \"" + Absent + "\". " +
                                             SystemErrorText(ENOENT) + "."});
        QCOMPARE(Answerer.BoxFormats, QList<Qt::TextFormat>{Qt::PlainText});
        QCOMPARE(Get(Form.Memo()), "ke^ep|");
        QCOMPARE(MainFormDriver::Control<TDocumentDialog>(&Form, "OpenDialog")->FileName, Absent);
    }
};

TAGSMITH_TEST_MAIN(TDocumentFilesTest)
#include "tst_DocumentFiles.moc"
