// One running instance's draft journal in the journals folder: its file, its lock, and the
// taking over of journals that ended instances left.

#include "Journal.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>

#include "DataFolder.h"
#include "NewFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char* const JournalEnding = ".journal";
const char* const LockEnding = ".lock";
const char* const DamagedEnding = ".damaged";
// What an instance's write left where it was killed: the temporary name of an earlier
// version's journal writes.
const char* const WritingEnding = ".writing";

// Opens a file of the folder, never through a link, and locks it without waiting; -1 when
// it cannot be, or another holds it.
int Locked(int Folder, const QByteArray& Name, int Flags)
{
    const int Handle =
        ::openat(Folder, Name.constData(), Flags | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Handle >= 0 && ::flock(Handle, LOCK_EX | LOCK_NB) != 0) {
        ::close(Handle);
        return -1;
    }
    return Handle;
}

// True while a running instance holds the lock file; false where there is none.
bool IsHeld(int Folder, const QByteArray& Name)
{
    const TDescriptor Lock(Locked(Folder, Name, 0));
    struct stat Status {};
    return !Lock.IsOpen() && ::fstatat(Folder, Name.constData(), &Status, AT_SYMLINK_NOFOLLOW) == 0;
}

// The journals in the folder, the newest first.
QStringList JournalsNewestFirst(int Folder)
{
    QList<std::pair<qint64, QString>> Journals;
    for (const QByteArray& Name : FolderNames(Folder)) {
        struct stat Status {};
        if (Name.endsWith(JournalEnding) &&
            ::fstatat(Folder, Name.constData(), &Status, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISDIR(Status.st_mode)) {
            Journals.append({qint64(Status.st_mtim.tv_sec) * 1'000'000'000 + Status.st_mtim.tv_nsec,
                             QFile::decodeName(Name)});
        }
    }
    std::sort(Journals.begin(), Journals.end(),
              [](const auto& One, const auto& Other) { return One.first > Other.first; });
    QStringList Names;
    for (const auto& Journal : Journals) {
        Names << Journal.second;
    }
    return Names;
}

// The instance a file of the folder belongs to: its name up to the first dot, a leading dot
// (a temporary name's) skipped.
QString IdOf(const QString& Name)
{
    const QString Bare = Name.startsWith(u'.') ? Name.mid(1) : Name;
    return Bare.left(Bare.indexOf(u'.'));
}
}  // namespace

TJournal::TJournal(const QString& Folder) : FFolder(Folder), FHandle(OpenDataFolder(Folder))
{
    if (!FHandle.IsOpen()) {
        FForeign = ::ForeignFolder(Folder);
        return;
    }
    FId = QString::number(QRandomGenerator::global()->generate64(), 16);
    // Locked before it has its name, so that no other start finds it free for a moment.
    FLock = NewLockedFile(FHandle.Handle(), File(FId, LockEnding));
}

TJournal::~TJournal()
{
    if (FLock >= 0) {
        ::close(FLock);
    }
}

QByteArray TJournal::File(const QString& Id, const char* Ending) const
{
    return QFile::encodeName(Id) + Ending;
}

QString TJournal::Path() const
{
    return FFolder + u'/' + QFile::decodeName(File(FId, JournalEnding));
}

TJournal::TTakenOver TJournal::TakeOverLeftOne(
    const std::function<TRestored(int Handle, const QString& Path)>& Restore)
{
    TTakenOver Result;
    if (!IsActive()) {
        return Result;
    }
    RemoveLeftovers();
    const int Folder = FHandle.Handle();
    // FIFOs, devices and links are offered too, to be set aside as damaged.
    const QStringList Left = JournalsNewestFirst(Folder);
    for (const QString& Journal : Left) {
        const QString Id = IdOf(Journal);
        if (Id == FId || Journal.startsWith(u'.')) {
            continue;
        }
        if (Result.Restored) {
            Result.Left += IsHeld(Folder, File(Id, LockEnding)) ? 0 : 1;
            continue;
        }
        // Held while the journal is taken over, so that no other start takes it as well.
        TDescriptor Lock(Locked(Folder, File(Id, LockEnding), O_CREAT));
        struct stat Status {};
        if (!Lock.IsOpen() || ::fstatat(Folder, File(Id, JournalEnding).constData(), &Status,
                                        AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        // Read through the folder's descriptor, never through a link; one that cannot be
        // opened as a regular file never will be.
        const TDescriptor Opened(::openat(Folder, File(Id, JournalEnding).constData(),
                                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        const TRestored Restored = Opened.IsOpen() && S_ISREG(Status.st_mode)
                                       ? Restore(Opened.Handle(), FFolder + u'/' + Journal)
                                       : TRestored::Damaged;
        switch (Restored) {
            case TRestored::Damaged:
                ::renameat(Folder, File(Id, JournalEnding).constData(), Folder,
                           File(Id, DamagedEnding).constData());
                ::unlinkat(Folder, File(Id, LockEnding).constData(), 0);
                continue;
            case TRestored::TooLarge:
                ++Result.TooLarge;
                continue;
            case TRestored::Done:
                break;
        }
        Result.Restored = true;
        Result.WrittenAt = QDateTime::fromSecsSinceEpoch(Status.st_mtim.tv_sec);
        if (::renameat(Folder, File(Id, JournalEnding).constData(), Folder,
                       File(FId, JournalEnding).constData()) == 0) {
            ::unlinkat(Folder, File(Id, LockEnding).constData(), 0);
            SyncFolder(Folder);
        }
    }
    return Result;
}

void TJournal::RemoveLeftovers() const
{
    const int Folder = FHandle.Handle();
    for (const QByteArray& Found : FolderNames(Folder)) {
        const QString Name = QFile::decodeName(Found);
        const QString Id = IdOf(Name);
        const QByteArray& Bytes = Found;
        struct stat Status {};
        if (Id == FId) {
            continue;
        }
        if (Name.startsWith(u'.') && Name.contains(QLatin1String(LockEnding) + u'.')) {
            // A lock that a start was killed with before it named it: held by nobody.
            if (!IsHeld(Folder, Bytes)) {
                ::unlinkat(Folder, Bytes.constData(), 0);
            }
        } else if (Name.startsWith(u'.') || Name.endsWith(QLatin1String(WritingEnding))) {
            // A journal's write that its instance did not finish.
            if (!IsHeld(Folder, File(Id, LockEnding))) {
                ::unlinkat(Folder, Bytes.constData(), 0);
            }
        } else if (Name.endsWith(QLatin1String(LockEnding)) &&
                   ::fstatat(Folder, File(Id, JournalEnding).constData(), &Status,
                             AT_SYMLINK_NOFOLLOW) != 0 &&
                   !IsHeld(Folder, Bytes)) {
            // The lock of an instance that ended without leaving a journal.
            ::unlinkat(Folder, Bytes.constData(), 0);
        }
    }
}

bool TJournal::Write(const QList<QByteArray>& Pieces)
{
    return IsActive() && ReplaceFile(FHandle.Handle(), File(FId, JournalEnding), Pieces, 0600);
}

void TJournal::Discard()
{
    if (!IsActive()) {
        return;
    }
    ::unlinkat(FHandle.Handle(), File(FId, JournalEnding).constData(), 0);
    ::unlinkat(FHandle.Handle(), File(FId, LockEnding).constData(), 0);
    ::close(FLock);
    FLock = -1;
}
