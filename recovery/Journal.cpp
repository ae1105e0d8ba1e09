// One running instance's draft journal in the journals folder: its file, its lock, and the
// taking over of journals that ended instances left.

#include "Journal.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <utility>

#include "DataFolder.h"
#include "FolderFiles.h"
#include "NewFile.h"

namespace {
const char* const JournalEnding = ".journal";
const char* const LockEnding = ".lock";
const char* const DamagedEnding = ".damaged";
// What an instance's write left where it was killed: the temporary name of an earlier
// version's journal writes.
const char* const WritingEnding = ".writing";

// Opens a file of the folder, never through a link, and locks it without waiting; -1 when
// it cannot be, or another holds it.
int Locked(int Folder, const QByteArray& Name, TOpenFor For)
{
    TDescriptor Handle(OpenInFolder(Folder, Name, For));
    return Handle.IsOpen() && TryLock(Handle.Handle()) ? Handle.Release() : -1;
}

// True while a running instance holds the lock file; false where there is none.
bool IsHeld(int Folder, const QByteArray& Name)
{
    const TDescriptor Lock(Locked(Folder, Name, TOpenFor::Writing));
    return !Lock.IsOpen() && StatusInFolder(Folder, Name);
}

// The journals in the folder, the newest first.
QStringList JournalsNewestFirst(int Folder)
{
    QList<std::pair<qint64, QString>> Journals;
    for (const QByteArray& Name : FolderNames(Folder)) {
        const std::optional<struct stat> Status =
            Name.endsWith(JournalEnding) ? StatusInFolder(Folder, Name) : std::nullopt;
        if (Status && !S_ISDIR(Status->st_mode)) {
            Journals.append(
                {qint64(Status->st_mtim.tv_sec) * 1'000'000'000 + Status->st_mtim.tv_nsec,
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

TJournal::~TJournal() { const TDescriptor Lock(FLock); }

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
        TDescriptor Lock(Locked(Folder, File(Id, LockEnding), TOpenFor::Making));
        const std::optional<struct stat> Found =
            Lock.IsOpen() ? StatusInFolder(Folder, File(Id, JournalEnding)) : std::nullopt;
        if (!Found) {
            continue;
        }
        const struct stat& Status = *Found;
        // Read through the folder's descriptor, never through a link; one that cannot be
        // opened as a regular file never will be.
        const TDescriptor Opened(OpenInFolder(Folder, File(Id, JournalEnding), TOpenFor::Reading));
        const TRestored Restored = Opened.IsOpen() && S_ISREG(Status.st_mode)
                                       ? Restore(Opened.Handle(), FFolder + u'/' + Journal)
                                       : TRestored::Damaged;
        switch (Restored) {
            case TRestored::Damaged:
                RenameInFolder(Folder, File(Id, JournalEnding), File(Id, DamagedEnding));
                RemoveFromFolder(Folder, File(Id, LockEnding));
                continue;
            case TRestored::TooLarge:
                ++Result.TooLarge;
                continue;
            case TRestored::Done:
                break;
        }
        Result.Restored = true;
        Result.WrittenAt = QDateTime::fromSecsSinceEpoch(Status.st_mtim.tv_sec);
        if (RenameInFolder(Folder, File(Id, JournalEnding), File(FId, JournalEnding))) {
            RemoveFromFolder(Folder, File(Id, LockEnding));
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
        if (Id == FId) {
            continue;
        }
        if (Name.startsWith(u'.') && Name.contains(QLatin1String(LockEnding) + u'.')) {
            // A lock that a start was killed with before it named it: held by nobody.
            if (!IsHeld(Folder, Bytes)) {
                RemoveFromFolder(Folder, Bytes);
            }
        } else if (Name.startsWith(u'.') || Name.endsWith(QLatin1String(WritingEnding))) {
            // A journal's write that its instance did not finish.
            if (!IsHeld(Folder, File(Id, LockEnding))) {
                RemoveFromFolder(Folder, Bytes);
            }
        } else if (Name.endsWith(QLatin1String(LockEnding)) &&
                   !StatusInFolder(Folder, File(Id, JournalEnding)) && !IsHeld(Folder, Bytes)) {
            // The lock of an instance that ended without leaving a journal.
            RemoveFromFolder(Folder, Bytes);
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
    RemoveFromFolder(FHandle.Handle(), File(FId, JournalEnding));
    RemoveFromFolder(FHandle.Handle(), File(FId, LockEnding));
    const TDescriptor Lock(std::exchange(FLock, -1));
}
