/*
 * Keeps one journal per running instance in a shared folder, under a random id, next to a lock
 * file that stays locked for as long as the instance uses the journal. A journal whose lock can be
 * taken therefore belongs to an instance that has ended, and TakeOverLeftOne offers it to the
 * caller and renames it to this instance's own. Write replaces the journal as a whole through a
 * second file, and Discard removes the instance's files and gives up the lock.
 */
#include "Journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>

#include "Descriptor.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char* const JournalEnding = ".journal";
const char* const LockEnding = ".lock";
const char* const WritingEnding = ".writing";
const char* const DamagedEnding = ".damaged";

// Opens a lock file and locks it without waiting; -1 when it cannot be, or another holds it.
int Locked(const QString& Name, int Flags)
{
    // The lock lasts as long as this descriptor is open, so the system frees it even when the
    // process is killed. O_CLOEXEC keeps a program started from here from holding it on.
    const int Handle =
        ::open(QFile::encodeName(Name).constData(), Flags | O_RDWR | O_CLOEXEC, 0600);
    if (Handle >= 0 && ::flock(Handle, LOCK_EX | LOCK_NB) != 0) {
        ::close(Handle);
        return -1;
    }
    return Handle;
}

void SyncFolderNamed(const QString& Folder)
{
    const TDescriptor Handle(
        ::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (Handle.IsOpen()) {
        SyncFolder(Handle.Handle());
    }
}
}  // namespace

TJournal::TJournal(const QString& Folder) : FFolder(Folder)
{
    // When the folder cannot be made or kept private to the user, the id stays empty and no lock
    // is taken.
    if (!QDir().mkpath(Folder) || ::chmod(QFile::encodeName(Folder).constData(), 0700) != 0) {
        return;
    }
    FId = QString::number(QRandomGenerator::global()->generate64(), 16);
    FLock = Locked(File(FId, LockEnding), O_CREAT | O_EXCL);
}

TJournal::~TJournal()
{
    if (FLock >= 0) {
        ::close(FLock);
    }
}

QString TJournal::File(const QString& Id, const char* Ending) const
{
    return FFolder + u'/' + Id + QLatin1String(Ending);
}

QString TJournal::Path() const { return File(FId, JournalEnding); }

// Tries the left journals newest first and stops at the first one that Restore accepts.
bool TJournal::TakeOverLeftOne(const std::function<TRestored(const QString&)>& Restore)
{
    if (!IsActive()) {
        return false;
    }
    RemoveFreeLocks();
    // FIFOs and devices are offered too, to be set aside as damaged.
    const QFileInfoList Left =
        QDir(FFolder).entryInfoList({QStringLiteral("*") + QLatin1String(JournalEnding)},
                                    QDir::Files | QDir::System, QDir::Time);
    for (const QFileInfo& Journal : Left) {
        const QString Id = Journal.completeBaseName();
        if (Id == FId) {
            continue;
        }
        // Held while the journal is taken over, so that no other start takes it as well.
        TDescriptor Lock(Locked(File(Id, LockEnding), O_CREAT));
        // Another start may have taken the journal over between the listing and the lock, so its
        // existence is checked again under the lock.
        if (!Lock.IsOpen() || !QFileInfo::exists(Journal.filePath())) {
            continue;
        }
        switch (Restore(Journal.filePath())) {
            case TRestored::Damaged:
                QFile::rename(Journal.filePath(), File(Id, DamagedEnding));
                QFile::remove(File(Id, LockEnding));
                continue;
            // Journal and lock file both stay, for a later start to try again.
            case TRestored::TooLarge:
                continue;
            case TRestored::Done:
                break;
        }
        // QFile::rename does not overwrite, so this fails once the instance has a journal of its
        // own. The text is restored by then, hence true; the old journal just keeps its name.
        if (!QFile::rename(Journal.filePath(), Path())) {
            return true;
        }
        QFile::remove(File(Id, LockEnding));
        SyncFolderNamed(FFolder);
        return true;
    }
    return false;
}

void TJournal::RemoveFreeLocks() const
{
    const QStringList Locks =
        QDir(FFolder).entryList({QStringLiteral("*") + QLatin1String(LockEnding)}, QDir::Files);
    for (const QString& Lock : Locks) {
        const QString Id = QFileInfo(Lock).completeBaseName();
        if (Id == FId || QFileInfo::exists(File(Id, JournalEnding))) {
            continue;
        }
        // Without O_CREAT, a lock file that has vanished since the listing is not made anew.
        TDescriptor Held(Locked(File(Id, LockEnding), 0));
        if (Held.IsOpen()) {
            QFile::remove(File(Id, LockEnding));
        }
    }
}

bool TJournal::Write(const QList<QByteArray>& Pieces)
{
    if (!IsActive()) {
        return false;
    }
    const QString Writing = File(FId, WritingEnding);
    TDescriptor Handle(::open(QFile::encodeName(Writing).constData(),
                              O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600));
    off_t At = 0;
    // The order matters: the bytes are synced before the rename, so the journal's name leads to
    // the old journal or the complete new one, never to a part.
    const bool Written = Handle.IsOpen() &&
                         std::all_of(Pieces.begin(), Pieces.end(),
                                     [&Handle, &At](const QByteArray& Piece) {
                                         const bool Whole = WriteAllAt(Handle.Handle(), Piece, At);
                                         At += Piece.size();
                                         return Whole;
                                     }) &&
                         ::fsync(Handle.Handle()) == 0 && Handle.Close() &&
                         ::rename(QFile::encodeName(Writing).constData(),
                                  QFile::encodeName(Path()).constData()) == 0;
    if (!Written) {
        QFile::remove(Writing);
        return false;
    }
    SyncFolderNamed(FFolder);
    return true;
}

void TJournal::Discard()
{
    if (!IsActive()) {
        return;
    }
    // The files go while the lock is still held, so no other start can take the journal over in
    // between.
    QFile::remove(Path());
    QFile::remove(File(FId, WritingEnding));
    QFile::remove(File(FId, LockEnding));
    ::close(FLock);
    FLock = -1;
}
