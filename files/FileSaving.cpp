// Saving a document's bytes: atomically beside the file where that keeps all of it, in place
// otherwise, and the checks before either.

#include "FileSaving.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <system_error>
#include <thread>
#include <vector>

#include "Descriptor.h"
#include "FileCalls.h"
#include "FileFailures.h"
#include "InterruptedSaves.h"
#include "NewFile.h"
#include "SystemText.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const char* const AccessListAttribute = "system.posix_acl_access";

// How many links a name may lead through, as the system allows.
constexpr int MaximumLinks = 40;

// What is written at most between two notes in an in-place save's record, and before the disk
// is started on what was written.
constexpr qsizetype WriteChunk = 1 << 20;

// Writes every byte from the start; false on any failure. A record of the write, if any, is
// told of every chunk before it is written.
bool WriteBytes(int Handle, const TDocumentBytes& Bytes, TSaveRecord* Record = nullptr)
{
    off_t At = 0;
    // Where the disk was last started on the bytes before.
    off_t Started = 0;
    const bool Written = Bytes.EachPiece([&](QByteArrayView Piece) {
        for (qsizetype From = 0; From < Piece.size(); From += WriteChunk) {
            const QByteArrayView Chunk =
                Piece.sliced(From, std::min(WriteChunk, Piece.size() - From));
            if (Record != nullptr) {
                Record->Writing(At, Chunk);
            }
            if (!WriteAllAt(Handle, Chunk, At)) {
                return false;
            }
            At += off_t(Chunk.size());
            // The disk starts on each chunk's worth at once, while the next ones are made, so
            // that the sync at the end waits for the last ones only. Advice: its failure
            // changes nothing.
            if (At - Started >= WriteChunk) {
                ::sync_file_range(Handle, Started, At - Started, SYNC_FILE_RANGE_WRITE);
                Started = At;
            }
        }
        return true;
    });
    return Written;
}

// Writes every byte from the start and makes it durable; false on any failure.
bool WriteAndSync(int Handle, const TDocumentBytes& Bytes, TSaveRecord* Record = nullptr)
{
    return WriteBytes(Handle, Bytes, Record) && FileCalls().Sync(Handle) == 0;
}

// The folder part and the name part of a path.
QByteArray FolderOf(const QByteArray& Path)
{
    const qsizetype Slash = Path.lastIndexOf('/');
    return Slash < 0 ? QByteArray(".") : Slash == 0 ? QByteArray("/") : Path.left(Slash);
}

// The folder that holds a name, opened to create, link and rename in it and to sync it; a
// folder the user may not read is opened for its path only, and is not synced.
int OpenFolder(const QByteArray& Folder)
{
    const int Handle = ::open(Folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return Handle >= 0 || errno != EACCES
               ? Handle
               : ::open(Folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

bool InGroup(gid_t Group)
{
    if (Group == ::getegid()) {
        return true;
    }
    std::vector<gid_t> Groups(std::size_t(std::max(::getgroups(0, nullptr), 0)));
    const int Count = ::getgroups(int(Groups.size()), Groups.data());
    Groups.resize(std::size_t(std::max(Count, 0)));
    return std::find(Groups.begin(), Groups.end(), Group) != Groups.end();
}

// Copies every extended attribute of one file onto another, the access list
// (system.posix_acl_access) among them; false when one cannot be read or set.
bool CopyAttributes(int From, int To)
{
    const ssize_t Size = ::flistxattr(From, nullptr, 0);
    if (Size < 0) {
        return errno == ENOTSUP;
    }
    QByteArray Names(Size, Qt::Uninitialized);
    if (::flistxattr(From, Names.data(), size_t(Size)) != Size) {
        return false;
    }
    for (const QByteArray& Name : Names.split('\0')) {
        if (Name.isEmpty()) {
            continue;
        }
        const ssize_t ValueSize = ::fgetxattr(From, Name.constData(), nullptr, 0);
        if (ValueSize < 0) {
            return false;
        }
        QByteArray Value(ValueSize, Qt::Uninitialized);
        if (::fgetxattr(From, Name.constData(), Value.data(), size_t(ValueSize)) != ValueSize ||
            ::fsetxattr(To, Name.constData(), Value.constData(), size_t(ValueSize), 0) != 0) {
            return false;
        }
    }
    return true;
}

// True when the file has an access list beyond its mode.
bool HasAccessList(int File) { return ::fgetxattr(File, AccessListAttribute, nullptr, 0) >= 0; }

// The file being saved: opened through its name, links followed by the system, and checked
// through what was opened, so that a name swapped after the checks cannot redirect the save.
struct TExisting {
    TDescriptor Found;  // for its path only
    TDescriptor File;   // for reading and writing, or writing only
    bool Readable = false;
    struct stat Status {};
};

// The outcome of an attempt to replace the file atomically.
enum class TReplaced { Done, NotPossible };

// Gives the new file the old one's owner, group, mode and extended attributes; false when
// one of them cannot be kept.
bool TakeOver(int New, const TExisting& Existing)
{
    // The owner first: changing it clears the set-id bits, which the mode then puts back. An
    // access list the new file took from the folder's default goes where the old file had
    // none. The old access list last: setting it sets the group bits to its mask, as the old
    // file had them.
    const bool ListAdded = !HasAccessList(Existing.File.Handle()) && HasAccessList(New);
    return ::fchown(New, Existing.Status.st_uid, Existing.Status.st_gid) == 0 &&
           (!ListAdded || ::fremovexattr(New, AccessListAttribute) == 0) &&
           ::fchmod(New, Existing.Status.st_mode & 07777) == 0 &&
           CopyAttributes(Existing.File.Handle(), New);
}

// Replaces the file by a new one where that keeps it as the user knows it: the name in its
// folder is still this file, the file has no other name, the folder takes a new name, the
// new file can be given the old one's owner, group and attributes, and the name is no mount
// point. Fails only on a write that could not be made, with the file as it was.
TReplaced ReplaceAtomically(const QString& FileName, const TExisting& Existing,
                            const TDocumentBytes& Bytes)
{
    const uid_t User = ::geteuid();
    const bool OwnerKept =
        User == 0 || (Existing.Status.st_uid == User && InGroup(Existing.Status.st_gid));
    if (Existing.Status.st_nlink != 1 || !OwnerKept) {
        return TReplaced::NotPossible;
    }
    // Where the system found the file, links followed.
    const QByteArray Target = ResolvedPath(Existing.Found.Handle());
    if (Target.isEmpty()) {
        return TReplaced::NotPossible;
    }
    TDescriptor Folder(OpenFolder(FolderOf(Target)));
    struct stat Named {};
    if (!TemporaryNameFits(Target) || !Folder.IsOpen() ||
        ::faccessat(Folder.Handle(), ".", W_OK | X_OK, 0) != 0 ||
        ::fstatat(Folder.Handle(), BaseNameOf(Target).constData(), &Named, AT_SYMLINK_NOFOLLOW) !=
            0 ||
        Named.st_dev != Existing.Status.st_dev || Named.st_ino != Existing.Status.st_ino) {
        return TReplaced::NotPossible;
    }
    TNewFile New(Folder.Handle(), 0600);
    if (New.Handle() < 0 && !New.MakeNamed(Target)) {
        return TReplaced::NotPossible;
    }
    if (!TakeOver(New.Handle(), Existing)) {
        return TReplaced::NotPossible;
    }
    // A write by anyone but root clears the set-id bits, which the mode then puts back.
    if (!WriteBytes(New.Handle(), Bytes) ||
        ::fchmod(New.Handle(), Existing.Status.st_mode & 07777) != 0 ||
        FileCalls().Sync(New.Handle()) != 0) {
        FailWrite();
    }
    if (!New.LinkTemporarily(Target)) {
        return TReplaced::NotPossible;
    }
    if (!New.RenameOver(Target)) {
        // A name that is a mount point (a bind-mounted file) cannot be renamed over.
        if (errno == EBUSY) {
            return TReplaced::NotPossible;
        }
        FailCreate(FileName, SystemErrorText(errno));
    }
    if (!SyncFolder(Folder.Handle())) {
        FailWrite();
    }
    return TReplaced::Done;
}

// True when the bytes plainly cannot be written where the file system cannot reserve room:
// more than the disk has free for this user, with the file's own blocks given back.
bool CannotFit(int Handle, const struct stat& Existing, qint64 Size)
{
    struct statvfs Disk {};
    if (::fstatvfs(Handle, &Disk) != 0) {
        return false;
    }
    const qint64 Free =
        qint64(Disk.f_bavail) * qint64(Disk.f_frsize) + qint64(Existing.st_blocks) * 512;
    return Free < Size;
}

// Reserves the room the new bytes need without changing the file; false when there is none.
bool Reserve(int Handle, const struct stat& Existing, qint64 Size)
{
    rlimit Limit{};
    if (::getrlimit(RLIMIT_FSIZE, &Limit) == 0 && Limit.rlim_cur != RLIM_INFINITY &&
        rlim_t(Size) > Limit.rlim_cur) {
        return false;
    }
    if (Size == 0 || ::fallocate(Handle, FALLOC_FL_KEEP_SIZE, 0, off_t(Size)) == 0) {
        return true;
    }
    return errno == EOPNOTSUPP && !CannotFit(Handle, Existing, Size);
}

// Writes the existing file in place: its inode, links, owner, group, mode and attributes
// stay. The old bytes are copied aside first and put back if the write fails.
void WriteInPlace(const TExisting& Existing, const TDocumentBytes& Bytes)
{
    const int File = Existing.File.Handle();
    const off_t OldSize = Existing.Status.st_size;
    const qint64 Size = Bytes.Size();
    if (!Reserve(File, Existing.Status, Size)) {
        FailWrite();
    }
    // A file the user may write but not read has no bytes to copy aside.
    TSaveRecord Record;
    if (Existing.Readable) {
        Record = TSaveRecord::OldBytes(File, OldSize);
        if (!Record.IsMade()) {
            FailWrite();
        }
    }
    const auto Truncate = [&] {
        Record.Truncating(off_t(Size));
        return FileCalls().Truncate(File, off_t(Size)) == 0;
    };
    if (!WriteAndSync(File, Bytes, &Record) || !Truncate() || FileCalls().Sync(File) != 0) {
        // The old bytes go back; where even that fails, their copy stays in the data folder,
        // and the next start tries again.
        if (Record.IsMade() && !Record.PutOldBytesBack(File)) {
            Record.Keep();
        }
        ::fchmod(File, Existing.Status.st_mode & 07777);
        FailWrite();
    }
    // A write by someone other than the owner makes the system clear the set-id bits.
    ::fchmod(File, Existing.Status.st_mode & 07777);
}

// Closes the replaced file on a thread of its own. Its name is gone, so its last close frees
// its blocks, which took 4 ms for 10 MB and 42 ms for 100 MB here (the disk is told of each
// freed block): the saved file is whole and durable by then, and the user need not wait.
void CloseReplaced(TExisting& Existing)
{
    const std::array<int, 2> Handles{Existing.File.Release(), Existing.Found.Release()};
    const auto Close = [Handles] {
        for (const int Handle : Handles) {
            ::close(Handle);
        }
    };
#ifdef TAGSMITH_THREAD_SANITIZER
    // ThreadSanitizer ends a process forked from one with threads as soon as it starts a
    // thread (it takes the new thread for one of the parent's), and the tests save in such
    // children. The close shares nothing with the saving thread, so nothing is lost to it.
    Close();
#else
    try {
        std::thread(Close).detach();
    } catch (const std::system_error&) {
        Close();
    }
#endif
}

// The name a link to nothing leads to, through every link in turn; the name itself where it
// is no link. Empty, errno set, where the links loop.
QByteArray FollowLinks(QByteArray Name)
{
    for (int Hop = 0; Hop < MaximumLinks; ++Hop) {
        struct stat Status {};
        char Target[PATH_MAX];
        if (::lstat(Name.constData(), &Status) != 0 || !S_ISLNK(Status.st_mode)) {
            return Name;
        }
        const ssize_t Length = ::readlink(Name.constData(), Target, sizeof Target);
        if (Length <= 0 || Length >= ssize_t(sizeof Target)) {
            errno = Length < 0 ? errno : ENAMETOOLONG;
            return {};
        }
        const QByteArray Next(Target, Length);
        Name = Next.startsWith('/') ? Next : FolderOf(Name) + '/' + Next;
    }
    errno = ELOOP;
    return {};
}

// Saves to a name where no file is yet (or a link to nothing, which leads to that name): a
// new file, made as any program makes one (the mode through the umask and the folder's
// default access list), unnamed or under a temporary name until it is whole, then given the
// name where it is free still. A file another program made there meanwhile is never replaced.
void CreateDocument(const QString& FileName, const QByteArray& Given, const TDocumentBytes& Bytes)
{
    const QByteArray Name = FollowLinks(Given);
    if (Name.isEmpty()) {
        FailCreate(FileName, SystemErrorText(errno));
    }
    TDescriptor Folder(OpenFolder(FolderOf(Name)));
    if (!Folder.IsOpen()) {
        FailCreate(FileName, SystemErrorText(errno));
    }
    TNewFile New(Folder.Handle(), 0666);
    if (New.Handle() < 0 && !New.MakeNamed(Name)) {
        FailCreate(FileName, SystemErrorText(errno));
    }
    if (!WriteAndSync(New.Handle(), Bytes)) {
        FailWrite();
    }
    if (!New.LinkAs(Name)) {
        FailCreate(FileName, SystemErrorText(errno));
    }
    if (!SyncFolder(Folder.Handle())) {
        FailWrite();
    }
}
}  // namespace

void WriteDocument(const QString& FileName, const TDocumentBytes& Bytes)
{
    const QByteArray Name = QFile::encodeName(FileName);
    TExisting Existing;
    Existing.Found.Reset(::open(Name.constData(), O_PATH | O_CLOEXEC));
    if (!Existing.Found.IsOpen()) {
        if (errno != ENOENT) {
            FailCreate(FileName, SystemErrorText(errno));
        }
        CreateDocument(FileName, Name, Bytes);
        return;
    }
    if (::fstat(Existing.Found.Handle(), &Existing.Status) != 0) {
        FailCreate(FileName, SystemErrorText(errno));
    }
    if (S_ISDIR(Existing.Status.st_mode)) {
        FailCreate(FileName, SystemErrorText(EISDIR));
    }
    if (!S_ISREG(Existing.Status.st_mode)) {
        FailCreate(FileName, NotARegularFile());
    }
    // Root may write anything, so a file with none of its write bits set counts as read-only.
    if ((Existing.Status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        FailCreate(FileName, SystemErrorText(EACCES));
    }
    // Reopened through what was found, never through the name again.
    const QByteArray Found = DescriptorPath(Existing.Found.Handle());
    Existing.File.Reset(::open(Found.constData(), O_RDWR | O_CLOEXEC));
    Existing.Readable = Existing.File.IsOpen();
    if (!Existing.Readable && errno == EACCES) {
        Existing.File.Reset(::open(Found.constData(), O_WRONLY | O_CLOEXEC));
    }
    if (!Existing.File.IsOpen()) {
        FailCreate(FileName, SystemErrorText(errno));
    }
    if (ReplaceAtomically(FileName, Existing, Bytes) == TReplaced::NotPossible) {
        WriteInPlace(Existing, Bytes);
        return;
    }
    CloseReplaced(Existing);
}

void WriteDocument(const QString& FileName, QByteArrayView Bytes)
{
    WriteDocument(FileName, {[Bytes] { return qint64(Bytes.size()); },
                             [Bytes](const TDocumentBytes::TTake& Take) { return Take(Bytes); }});
}
