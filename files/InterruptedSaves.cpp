// The records a save under way keeps in the data folder, and the start's finishing of the
// saves a kill interrupted.

#include "InterruptedSaves.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <string_view>

#include "DataFolder.h"
#include "FileCalls.h"
#include "Paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray RecordEnding = ".record";
const QByteArray OldBytesEnding = ".old";
const QByteArray TemporaryKind = "temporary";
const QByteArray OldBytesKind = "old-bytes";
// What a record may hold: its kind, the file's device and inode, the save's step, and the
// file's path.
constexpr qint64 LargestRecord = 3 * 32 + 128 + PATH_MAX;
// The save's step, a line of fixed width that each step writes over the last: the file's
// status change time and size before the step, and the step ('n' none yet, 'w' the write of
// a chunk at an offset with its length and hash, 't' the cut to a size).
constexpr char StepFormat[] = "%020lld %09ld %020lld %c %020lld %020lld %016llx";
constexpr qsizetype StepWidth = 20 + 1 + 9 + 1 + 20 + 1 + 1 + 1 + 20 + 1 + 20 + 1 + 16;
// What is copied at a time, aside and back.
constexpr qsizetype CopyChunk = 1 << 20;

QString SavingFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/saving");
}

QByteArray NewId() { return QByteArray::number(QRandomGenerator::global()->generate64(), 16); }

// Copies the first Size bytes of one file into another from the start; false on any failure.
bool CopyBytes(int From, int To, off_t Size)
{
    QByteArray Buffer(CopyChunk, Qt::Uninitialized);
    for (off_t At = 0; At < Size;) {
        const ssize_t Read =
            ::pread(From, Buffer.data(), size_t(std::min<off_t>(CopyChunk, Size - At)), At);
        if (Read < 0 && errno == EINTR) {
            continue;
        }
        if (Read <= 0 || !WriteAllAt(To, QByteArrayView(Buffer.constData(), Read), At)) {
            return false;
        }
        At += Read;
    }
    return true;
}

// A file of the saving folder opened and locked without waiting, never through a link and
// only when it is this user's regular file; -1 otherwise, and while a running save holds it.
int OpenUnheld(int Folder, const QByteArray& Name)
{
    TDescriptor File(
        ::openat(Folder, Name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat Status {};
    if (!File.IsOpen() || ::fstat(File.Handle(), &Status) != 0 || !S_ISREG(Status.st_mode) ||
        Status.st_uid != ::geteuid() || ::flock(File.Handle(), LOCK_EX | LOCK_NB) != 0) {
        return -1;
    }
    return File.Release();
}

// Publishes a record under Name, locked before it has its name and whole when it has it.
int Publish(int Folder, const QByteArray& Name, const QByteArray& Content, bool Durable)
{
    TDescriptor File(FileCalls().OpenUnnamed(Folder, 0600));
    const bool Unnamed = File.IsOpen();
    const QByteArray Temporary = '.' + Name + ".new";
    if (!Unnamed) {
        File.Reset(FileCalls().OpenNew(Folder, Temporary.constData(), O_RDWR, 0600));
    }
    if (!File.IsOpen()) {
        return -1;
    }
    const bool Published =
        ::flock(File.Handle(), LOCK_EX | LOCK_NB) == 0 && WriteAllAt(File.Handle(), Content, 0) &&
        (!Durable || FileCalls().Sync(File.Handle()) == 0) &&
        (Unnamed ? FileCalls().Link(AT_FDCWD, DescriptorPath(File.Handle()).constData(), Folder,
                                    Name.constData(), AT_SYMLINK_FOLLOW) == 0
                 : FileCalls().Rename(Folder, Temporary.constData(), Folder, Name.constData(),
                                      RENAME_NOREPLACE) == 0) &&
        (!Durable || SyncFolder(Folder));
    if (!Published) {
        if (!Unnamed) {
            FileCalls().Unlink(Folder, Temporary.constData());
        }
        return -1;
    }
    return File.Release();
}

// A save's step as a record holds it.
struct TStep {
    timespec Changed{};
    off_t Size = 0;
    char Kind = 'n';
    off_t At = 0;
    off_t Length = 0;
    size_t Hash = 0;
};

QByteArray StepLine(const TStep& Step)
{
    char Line[StepWidth + 1];
    std::snprintf(Line, sizeof Line, StepFormat, qlonglong(Step.Changed.tv_sec),
                  long(Step.Changed.tv_nsec), qlonglong(Step.Size), Step.Kind, qlonglong(Step.At),
                  qlonglong(Step.Length), qulonglong(Step.Hash));
    return QByteArray(Line, StepWidth);
}

bool ReadStep(const QByteArray& Line, TStep& Step)
{
    qlonglong Seconds = 0;
    long Nanoseconds = 0;
    qlonglong Size = 0;
    qlonglong At = 0;
    qlonglong Length = 0;
    qulonglong Hash = 0;
    if (Line.size() != StepWidth ||
        std::sscanf(Line.constData(), "%lld %ld %lld %c %lld %lld %llx", &Seconds, &Nanoseconds,
                    &Size, &Step.Kind, &At, &Length, &Hash) != 7) {
        return false;
    }
    Step.Changed = {time_t(Seconds), Nanoseconds};
    Step.Size = off_t(Size);
    Step.At = off_t(At);
    Step.Length = off_t(Length);
    Step.Hash = size_t(Hash);
    return true;
}

// The hash of a chunk's bytes, the same in every run.
size_t ChunkHash(QByteArrayView Chunk)
{
    return std::hash<std::string_view>{}(std::string_view(Chunk.data(), size_t(Chunk.size())));
}

// When the file was made, where the file system tells; zero where it does not. A file made
// anew under a name gets a time of its own, even where it gets the inode number of one
// removed before (ext4 hands a freed number out again at once).
timespec BirthTime(int Folder, const char* Name, int Flags)
{
    struct statx Status {};
    if (::statx(Folder, Name, Flags | AT_STATX_SYNC_AS_STAT, STATX_BTIME, &Status) != 0 ||
        !(Status.stx_mask & STATX_BTIME)) {
        return {};
    }
    return {time_t(Status.stx_btime.tv_sec), long(Status.stx_btime.tv_nsec)};
}

// A record's content: its kind, the file's device and inode, the save's step (for a
// temporary file, its birth time in the step's time), and the file's path.
QByteArray RecordContent(const QByteArray& Kind, const struct stat& File, const TStep& Step,
                         const QByteArray& Path)
{
    return Kind + '\n' + QByteArray::number(quint64(File.st_dev)) + '\n' +
           QByteArray::number(quint64(File.st_ino)) + '\n' + StepLine(Step) + '\n' + Path;
}

// Where the step stands in a record of that kind, device and inode.
qsizetype StepOffset(const QByteArray& Kind, const struct stat& File)
{
    return Kind.size() + QByteArray::number(quint64(File.st_dev)).size() +
           QByteArray::number(quint64(File.st_ino)).size() + 3;
}

// A record read back: what it names, the save's last step, and whether it is whole.
struct TRecorded {
    QByteArray Kind;
    dev_t Device = 0;
    ino_t Inode = 0;
    TStep Step;
    QByteArray Path;
    struct stat Status {};
};

bool ReadRecord(int Record, TRecorded& Recorded)
{
    if (::fstat(Record, &Recorded.Status) != 0 || Recorded.Status.st_size > LargestRecord) {
        return false;
    }
    QByteArray Content(Recorded.Status.st_size, Qt::Uninitialized);
    if (::pread(Record, Content.data(), size_t(Content.size()), 0) != Content.size()) {
        return false;
    }
    const QList<QByteArray> Lines = Content.split('\n');
    Recorded.Kind = Lines[0];
    if (Lines.size() < 5) {
        return false;
    }
    bool DeviceRead = false;
    bool InodeRead = false;
    Recorded.Device = dev_t(Lines[1].toULongLong(&DeviceRead));
    Recorded.Inode = ino_t(Lines[2].toULongLong(&InodeRead));
    // The path is the rest, newlines and all.
    Recorded.Path =
        Content.mid(Lines[0].size() + Lines[1].size() + Lines[2].size() + Lines[3].size() + 4);
    return DeviceRead && InodeRead && ReadStep(Lines[3], Recorded.Step) &&
           Recorded.Path.startsWith('/');
}

bool SameFile(const struct stat& Status, const TRecorded& Recorded)
{
    return Status.st_dev == Recorded.Device && Status.st_ino == Recorded.Inode;
}

// Removes a temporary file a killed save left, if it is still the file it made.
void RemoveTemporary(const TRecorded& Recorded)
{
    const qsizetype Slash = Recorded.Path.lastIndexOf('/');
    const QByteArray Name = Recorded.Path.mid(Slash + 1);
    const TDescriptor Folder(::open(Slash == 0 ? "/" : Recorded.Path.left(Slash).constData(),
                                    O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat Status {};
    if (!Folder.IsOpen() || !Name.startsWith('.') ||
        ::fstatat(Folder.Handle(), Name.constData(), &Status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(Status.st_mode) || !SameFile(Status, Recorded)) {
        return;
    }
    const timespec Born = BirthTime(Folder.Handle(), Name.constData(), AT_SYMLINK_NOFOLLOW);
    if (Born.tv_sec == Recorded.Step.Changed.tv_sec &&
        Born.tv_nsec == Recorded.Step.Changed.tv_nsec) {
        FileCalls().Unlink(Folder.Handle(), Name.constData());
    }
}

bool PutBack(int OldBytes, int File)
{
    struct stat Old {};
    return ::fstat(OldBytes, &Old) == 0 && CopyBytes(OldBytes, File, Old.st_size) &&
           FileCalls().Truncate(File, Old.st_size) == 0 && FileCalls().Sync(File) == 0;
}

// True when the file's bytes from At hash to Hash.
bool HashesTo(int File, off_t At, off_t Length, size_t Hash)
{
    QByteArray Bytes(qsizetype(Length), Qt::Uninitialized);
    return Length <= CopyChunk && ::pread(File, Bytes.data(), size_t(Length), At) == Length &&
           ChunkHash(Bytes) == Hash;
}

// True when the file is certainly as the save's last step left it: nothing has changed its
// status since that step began, or the step is done and its chunk is there. Another
// program's change, even one whose modification time is set back, changes the status
// change time; a file made anew under the name has its own.
bool AsTheSaveLeftIt(int File, const struct stat& Status, const TStep& Step)
{
    if (Status.st_ctim.tv_sec == Step.Changed.tv_sec &&
        Status.st_ctim.tv_nsec == Step.Changed.tv_nsec && Status.st_size == Step.Size) {
        return true;
    }
    switch (Step.Kind) {
        case 'w':
            return Status.st_size == std::max(Step.Size, Step.At + Step.Length) &&
                   HashesTo(File, Step.At, Step.Length, Step.Hash);
        case 't':
            return Status.st_size == Step.At;
        default:
            return false;
    }
}

// Puts the old bytes back into a file whose in-place write was killed, if the file is
// certainly as the kill left it; true when it did.
bool Heal(int Folder, const QByteArray& Id, const TRecorded& Recorded)
{
    const TDescriptor File(
        ::open(Recorded.Path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    const TDescriptor OldBytes(OpenUnheld(Folder, Id + OldBytesEnding));
    struct stat Status {};
    return File.IsOpen() && OldBytes.IsOpen() && ::fstat(File.Handle(), &Status) == 0 &&
           S_ISREG(Status.st_mode) && SameFile(Status, Recorded) &&
           AsTheSaveLeftIt(File.Handle(), Status, Recorded.Step) &&
           PutBack(OldBytes.Handle(), File.Handle());
}

}  // namespace

TSaveRecord& TSaveRecord::operator=(TSaveRecord&& Other) noexcept
{
    Remove();
    FFolder.Reset(Other.FFolder.Release());
    FRecord.Reset(Other.FRecord.Release());
    FOldBytes.Reset(Other.FOldBytes.Release());
    FFile = Other.FFile;
    FName = std::move(Other.FName);
    FKept = Other.FKept;
    return *this;
}

TSaveRecord::~TSaveRecord() { Remove(); }

void TSaveRecord::Remove()
{
    if (!FRecord.IsOpen() || FKept) {
        return;
    }
    // The record first: old bytes without their record are never put back.
    FileCalls().Unlink(FFolder.Handle(), (FName + RecordEnding).constData());
    if (FOldBytes.IsOpen()) {
        FileCalls().Unlink(FFolder.Handle(), (FName + OldBytesEnding).constData());
    }
    FRecord.Reset(-1);
}

TSaveRecord TSaveRecord::Temporary(int Folder, const QByteArray& Name, int Handle)
{
    TSaveRecord Record;
    struct stat Status {};
    const QByteArray Path = ResolvedPath(Folder);
    Record.FFolder.Reset(OpenDataFolder(SavingFolder()));
    if (Path.isEmpty() || !Record.FFolder.IsOpen() || ::fstat(Handle, &Status) != 0) {
        return {};
    }
    Record.FName = NewId();
    Record.FRecord.Reset(
        Publish(Record.FFolder.Handle(), Record.FName + RecordEnding,
                RecordContent(TemporaryKind, Status, {BirthTime(Handle, "", AT_EMPTY_PATH)},
                              (Path == "/" ? QByteArray() : Path) + '/' + Name),
                false));
    return Record;
}

TSaveRecord TSaveRecord::OldBytes(int File, off_t Size)
{
    TSaveRecord Record;
    struct stat Status {};
    const QByteArray Path = ResolvedPath(File);
    Record.FFolder.Reset(OpenDataFolder(SavingFolder()));
    if (Path.isEmpty() || !Record.FFolder.IsOpen() || ::fstat(File, &Status) != 0) {
        return {};
    }
    const int Folder = Record.FFolder.Handle();
    Record.FFile = File;
    Record.FName = NewId();
    const QByteArray OldName = Record.FName + OldBytesEnding;
    Record.FOldBytes.Reset(FileCalls().OpenNew(Folder, OldName.constData(), O_RDWR, 0600));
    if (!Record.FOldBytes.IsOpen()) {
        return {};
    }
    const int Old = Record.FOldBytes.Handle();
    if (::flock(Old, LOCK_EX | LOCK_NB) != 0 || !CopyBytes(File, Old, Size) ||
        FileCalls().Sync(Old) != 0) {
        FileCalls().Unlink(Folder, OldName.constData());
        return {};
    }
    Record.FRecord.Reset(
        Publish(Folder, Record.FName + RecordEnding,
                RecordContent(OldBytesKind, Status, {Status.st_ctim, Status.st_size}, Path), true));
    if (!Record.FRecord.IsOpen()) {
        FileCalls().Unlink(Folder, OldName.constData());
        return {};
    }
    return Record;
}

void TSaveRecord::Note(char Step, off_t At, off_t Length, size_t Hash)
{
    struct stat Status {};
    if (!FRecord.IsOpen() || ::fstat(FFile, &Status) != 0) {
        return;
    }
    // One write of a few bytes over the last step's, which a kill never leaves half done. A
    // step the record could not take leaves an older one, which puts no old bytes back.
    const QByteArray Line = StepLine({Status.st_ctim, Status.st_size, Step, At, Length, Hash});
    const ssize_t Noted = ::pwrite(FRecord.Handle(), Line.constData(), size_t(Line.size()),
                                   off_t(StepOffset(OldBytesKind, Status)));
    Q_UNUSED(Noted)
}

void TSaveRecord::Writing(off_t At, QByteArrayView Chunk)
{
    Note('w', At, off_t(Chunk.size()), ChunkHash(Chunk));
}

void TSaveRecord::Truncating(off_t Size) { Note('t', Size, 0, 0); }

bool TSaveRecord::PutOldBytesBack(int File) const { return PutBack(FOldBytes.Handle(), File); }

TInterruptedSaves FinishInterruptedSaves()
{
    TInterruptedSaves Result;
    const TDescriptor Folder(OpenDataFolder(SavingFolder()));
    if (!Folder.IsOpen()) {
        return Result;
    }
    const int Saving = Folder.Handle();
    for (const QByteArray& Name : FolderNames(Saving)) {
        if (!Name.endsWith(RecordEnding) || Name.startsWith('.')) {
            continue;
        }
        const TDescriptor Record(OpenUnheld(Saving, Name));
        TRecorded Recorded;
        if (!Record.IsOpen()) {
            continue;
        }
        const QByteArray Id = Name.chopped(RecordEnding.size());
        const bool Whole = ReadRecord(Record.Handle(), Recorded);
        if (Recorded.Kind == OldBytesKind) {
            // A record this run cannot read (an earlier version's) puts nothing back either.
            if (!Whole || !Heal(Saving, Id, Recorded)) {
                Result.CopiesKept << QFile::decodeName(ResolvedPath(Saving) + '/' + Id +
                                                       OldBytesEnding);
                continue;
            }
            Result.Healed << QFile::decodeName(Recorded.Path);
        } else if (Whole && Recorded.Kind == TemporaryKind) {
            RemoveTemporary(Recorded);
        }
        FileCalls().Unlink(Saving, Name.constData());
        FileCalls().Unlink(Saving, (Id + OldBytesEnding).constData());
    }
    // What no record names any more, or never named: old bytes whose write ended, records
    // killed before they had their names.
    for (const QByteArray& Name : FolderNames(Saving)) {
        const QByteArray Id = Name.startsWith('.') ? QByteArray() : Name.left(Name.indexOf('.'));
        struct stat Status {};
        const bool Recorded = !Id.isEmpty() && ::fstatat(Saving, (Id + RecordEnding).constData(),
                                                         &Status, AT_SYMLINK_NOFOLLOW) == 0;
        const TDescriptor Unheld(Recorded ? -1 : OpenUnheld(Saving, Name));
        if (Unheld.IsOpen()) {
            FileCalls().Unlink(Saving, Name.constData());
        }
    }
    return Result;
}
