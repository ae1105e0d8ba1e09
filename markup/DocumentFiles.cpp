#include "DocumentFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <new>
#include <vector>

#include "DocumentText.h"
#include "EditorOperations.h"
#include "EditorText.h"
#include "Failure.h"
#include "SystemText.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
// A larger file cannot hold a text the editor can take: UTF-8 spends at most three bytes on
// one of the editor's characters.
constexpr qint64 LargestDocumentFile = 3 * qint64(LargestEditorText);

// The reason given for a FIFO, a device or a socket, which the system has no error for.
const QString NotARegularFile = QStringLiteral("Not a regular file");

// The temporary file of an atomic save: "." before the name, "." and six letters after.
constexpr qsizetype TemporaryNameExtra = 8;

QString FullName(const QString& FileName)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(FileName).absoluteFilePath()));
}

[[noreturn]] void FailOpen(const QString& FileName, const QString& Reason)
{
    throw EFailure(QStringLiteral("Cannot open file \"%1\". %2").arg(FullName(FileName), Reason));
}

[[noreturn]] void FailCreate(const QString& FileName, const QString& Reason)
{
    throw EFailure(QStringLiteral("Cannot create file \"%1\". %2").arg(FullName(FileName), Reason));
}

[[noreturn]] void FailWrite() { throw EFailure(QStringLiteral("Stream write error")); }

// Closes a file descriptor when it goes out of scope.
class TDescriptor {
public:
    explicit TDescriptor(int Handle) : FHandle(Handle) {}
    ~TDescriptor()
    {
        if (FHandle >= 0) {
            ::close(FHandle);
        }
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Handle() const { return FHandle; }
    // Closes now; false when closing reports an error (a write that failed late).
    bool Close()
    {
        const int Handle = FHandle;
        FHandle = -1;
        return ::close(Handle) == 0;
    }

private:
    int FHandle;
};

// Reads from the descriptor to the end of the file; Expected is the size the system reports.
// The buffer grows only when more arrives than expected (a pseudo-file reports 0), so a
// regular file is read into a buffer of exactly its size.
QByteArray ReadToEnd(int Handle, qint64 Expected, const QString& FileName)
{
    QByteArray Bytes(qsizetype(Expected), Qt::Uninitialized);
    qsizetype Filled = 0;
    for (;;) {
        char Probe[4096];
        const bool Full = Filled == Bytes.size();
        char* Into = Full ? Probe : Bytes.data() + Filled;
        const size_t Room = Full ? sizeof Probe : size_t(Bytes.size() - Filled);
        const ssize_t Read = ::read(Handle, Into, Room);
        if (Read < 0 && errno == EINTR) {
            continue;
        }
        if (Read < 0) {
            FailOpen(FileName, SystemErrorText(errno));
        }
        if (Read == 0) {
            break;
        }
        if (Full) {
            if (Filled + Read > LargestDocumentFile) {
                FailOpen(FileName, SystemErrorText(EFBIG));
            }
            Bytes.append(Probe, Read);
        }
        Filled += Read;
    }
    Bytes.truncate(Filled);
    return Bytes;
}

// A file-size limit (ulimit -f) must make a write fail, not end the program with SIGXFSZ.
void IgnoreFileSizeSignal()
{
    static const bool Ignored = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    Q_UNUSED(Ignored);
}

bool WriteAll(int Handle, QByteArrayView Bytes)
{
    const char* Data = Bytes.data();
    qsizetype Left = Bytes.size();
    while (Left > 0) {
        const ssize_t Written = ::write(Handle, Data, size_t(Left));
        if (Written < 0 && errno == EINTR) {
            continue;
        }
        if (Written <= 0) {
            return false;
        }
        Data += Written;
        Left -= Written;
    }
    return true;
}

// Writes every byte and makes it durable; false on any failure.
bool WriteAndSync(int Handle, QByteArrayView Bytes)
{
    return WriteAll(Handle, Bytes) && ::fsync(Handle) == 0;
}

// The file a save must change: the target of a symbolic link, followed to its end. A link to
// a file that does not exist yet is kept as the name, so that writing through it creates the
// file it names.
QByteArray SaveTarget(const QString& FileName)
{
    const QByteArray Name = QFile::encodeName(FileName);
    struct stat Link {};
    if (::lstat(Name.constData(), &Link) != 0 || !S_ISLNK(Link.st_mode)) {
        return Name;
    }
    char Resolved[PATH_MAX];
    if (::realpath(Name.constData(), Resolved) != nullptr) {
        return QByteArray(Resolved);
    }
    if (errno == ENOENT) {
        return Name;
    }
    FailCreate(FileName, SystemErrorText(errno));
}

// The folder that holds the file, and the file's own name in it.
QByteArray FolderOf(const QByteArray& Path)
{
    const qsizetype Slash = Path.lastIndexOf('/');
    return Slash < 0 ? QByteArray(".") : Slash == 0 ? QByteArray("/") : Path.left(Slash);
}

QByteArray BaseNameOf(const QByteArray& Path) { return Path.mid(Path.lastIndexOf('/') + 1); }

bool TemporaryNameFits(const QByteArray& Target)
{
    return BaseNameOf(Target).size() + TemporaryNameExtra <= NAME_MAX;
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

// True when a new file renamed over the existing one keeps it as the user knows it: the
// folder takes a new name, the file has no other name, the new file can be given the old
// one's owner and group, and a temporary name fits beside it.
bool CanReplaceAtomically(const QByteArray& Target, const struct stat& Existing)
{
    const uid_t User = ::geteuid();
    const bool OwnerKept = User == 0 || (Existing.st_uid == User && InGroup(Existing.st_gid));
    return Existing.st_nlink == 1 && OwnerKept && TemporaryNameFits(Target) &&
           ::access(FolderOf(Target).constData(), W_OK | X_OK) == 0;
}

// The mode a new file gets from the process's umask.
mode_t NewFileMode()
{
    const mode_t Mask = ::umask(0);
    ::umask(Mask);
    return 0666 & ~Mask;
}

// Writes a temporary file beside the target and renames it over the target once every byte
// is on the disk; the old file stays as it was until then.
void ReplaceAtomically(const QString& FileName, const QByteArray& Target,
                       const struct stat* Existing, QByteArrayView Bytes)
{
    QByteArray Temporary = FolderOf(Target) + "/." + BaseNameOf(Target) + ".XXXXXX";
    TDescriptor File(::mkostemp(Temporary.data(), O_CLOEXEC));
    if (File.Handle() < 0) {
        FailCreate(FileName, SystemErrorText(errno));
    }
    bool Renamed = false;
    const auto RemoveTemporary = qScopeGuard([&] {
        if (!Renamed) {
            ::unlink(Temporary.constData());
        }
    });
    // The owner first: changing it clears the set-id bits, which the mode then puts back.
    if (Existing != nullptr && ::fchown(File.Handle(), Existing->st_uid, Existing->st_gid) != 0) {
        FailCreate(FileName, SystemErrorText(errno));
    }
    if (::fchmod(File.Handle(), Existing != nullptr ? Existing->st_mode & 07777 : NewFileMode()) !=
        0) {
        FailCreate(FileName, SystemErrorText(errno));
    }
    if (!WriteAndSync(File.Handle(), Bytes) || !File.Close()) {
        FailWrite();
    }
    if (::rename(Temporary.constData(), Target.constData()) != 0) {
        FailCreate(FileName, SystemErrorText(errno));
    }
    Renamed = true;
}

// True when the bytes plainly cannot be written: more than the disk has free with the
// file's own blocks given back, or more than the process's file-size limit allows.
bool CannotFit(int Handle, const struct stat& Existing, QByteArrayView Bytes)
{
    rlimit Limit{};
    if (::getrlimit(RLIMIT_FSIZE, &Limit) == 0 && Limit.rlim_cur != RLIM_INFINITY &&
        qint64(Limit.rlim_cur) < Bytes.size()) {
        return true;
    }
    struct statvfs Disk {};
    if (::fstatvfs(Handle, &Disk) != 0) {
        return false;
    }
    const auto FreeBlocks = ::geteuid() == 0 ? Disk.f_bfree : Disk.f_bavail;
    const qint64 Free =
        qint64(FreeBlocks) * qint64(Disk.f_frsize) + qint64(Existing.st_blocks) * 512;
    return Free < Bytes.size();
}

// Writes the existing file in place, as a plain write does: cut to nothing, written, synced.
// Its inode, links, owner, group and mode stay.
void WriteInPlace(const QString& FileName, const QByteArray& Target, const struct stat* Existing,
                  QByteArrayView Bytes)
{
    TDescriptor File(::open(Target.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (File.Handle() < 0) {
        FailCreate(FileName, SystemErrorText(errno));
    }
    if (Existing != nullptr && CannotFit(File.Handle(), *Existing, Bytes)) {
        FailWrite();
    }
    if (::ftruncate(File.Handle(), 0) != 0) {
        FailCreate(FileName, SystemErrorText(errno));
    }
    if (!WriteAndSync(File.Handle(), Bytes)) {
        FailWrite();
    }
    // A write by someone other than the owner makes the system clear the set-id bits.
    if (Existing != nullptr) {
        ::fchmod(File.Handle(), Existing->st_mode & 07777);
    }
    if (!File.Close()) {
        FailWrite();
    }
}
}  // namespace

QString ReadDocument(const QString& FileName)
{
    const QByteArray Name = QFile::encodeName(FileName);
    // Opened without blocking, so that a FIFO or a device fails at once instead of waiting.
    TDescriptor File(::open(Name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (File.Handle() < 0) {
        FailOpen(FileName, SystemErrorText(errno));
    }
    struct stat Status {};
    if (::fstat(File.Handle(), &Status) != 0) {
        FailOpen(FileName, SystemErrorText(errno));
    }
    if (S_ISDIR(Status.st_mode)) {
        FailOpen(FileName, SystemErrorText(EISDIR));
    }
    if (!S_ISREG(Status.st_mode)) {
        FailOpen(FileName, NotARegularFile);
    }
    if (Status.st_size > LargestDocumentFile) {
        FailOpen(FileName, SystemErrorText(EFBIG));
    }
    try {
        return DecodeDocument(ReadToEnd(File.Handle(), Status.st_size, FileName));
    } catch (const std::bad_alloc&) {
        FailOpen(FileName, SystemErrorText(ENOMEM));
    }
}

void WriteDocument(const QString& FileName, QByteArrayView Bytes)
{
    IgnoreFileSizeSignal();
    const QByteArray Target = SaveTarget(FileName);
    struct stat Existing {};
    if (::stat(Target.constData(), &Existing) != 0) {
        if (errno != ENOENT) {
            FailCreate(FileName, SystemErrorText(errno));
        }
        // A new file, or one behind a link to nothing: made where the name leads.
        if (!QFileInfo(FileName).isSymLink() && TemporaryNameFits(Target)) {
            ReplaceAtomically(FileName, Target, nullptr, Bytes);
        } else {
            WriteInPlace(FileName, Target, nullptr, Bytes);
        }
        return;
    }
    if (S_ISDIR(Existing.st_mode)) {
        FailCreate(FileName, SystemErrorText(EISDIR));
    }
    if (!S_ISREG(Existing.st_mode)) {
        FailCreate(FileName, NotARegularFile);
    }
    // Root may write anything, so a file with none of its write bits set counts as
    // read-only as well.
    if (::access(Target.constData(), W_OK) != 0) {
        FailCreate(FileName, SystemErrorText(errno));
    }
    if ((Existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        FailCreate(FileName, SystemErrorText(EACCES));
    }
    if (CanReplaceAtomically(Target, Existing)) {
        ReplaceAtomically(FileName, Target, &Existing, Bytes);
    } else {
        WriteInPlace(FileName, Target, &Existing, Bytes);
    }
}

void LoadDocument(TEditorOperations& Editor, const QString& FileName)
{
    Editor.ReplaceWholeText(ReadDocument(FileName));
}

void SaveDocument(const TEditorOperations& Editor, const QString& FileName)
{
    // Encoded from the text as the editor holds it: for a huge post this spares a copy of it
    // with CR LF, and writes the same bytes.
    WriteDocument(FileName, Utf8FromEditorText(Editor.HeldText()));
}
