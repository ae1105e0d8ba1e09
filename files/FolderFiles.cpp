// The files of a program's own folder, through the folder's descriptor and never a link.

#include "FolderFiles.h"

#include <algorithm>
#include <cerrno>

#include "Descriptor.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

namespace {
// The lock's tries and the pause between them: half a second in all.
constexpr int LockTries = 50;
constexpr long LockTryNs = 10'000'000;
}  // namespace

int OpenInFolder(int Folder, const QByteArray& Name, TOpenFor For)
{
    const int Flags = For == TOpenFor::Reading   ? O_RDONLY | O_NONBLOCK
                      : For == TOpenFor::Writing ? O_RDWR
                                                 : O_RDWR | O_CREAT;
    return ::openat(Folder, Name.constData(), Flags | O_NOFOLLOW | O_CLOEXEC, 0600);
}

std::optional<struct stat> StatusInFolder(int Folder, const QByteArray& Name)
{
    struct stat Status {};
    if (::fstatat(Folder, Name.constData(), &Status, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return Status;
}

std::optional<struct stat> StatusOf(int Handle)
{
    struct stat Status {};
    if (::fstat(Handle, &Status) != 0) {
        return std::nullopt;
    }
    return Status;
}

bool RenameInFolder(int Folder, const QByteArray& From, const QByteArray& To)
{
    return ::renameat(Folder, From.constData(), Folder, To.constData()) == 0;
}

bool RemoveFromFolder(int Folder, const QByteArray& Name)
{
    return ::unlinkat(Folder, Name.constData(), 0) == 0;
}

bool TryLock(int Handle, bool Shared)
{
    return ::flock(Handle, (Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0;
}

bool EmptyFile(int Handle) { return ::ftruncate(Handle, 0) == 0; }

TFolderLock::TFolderLock(int Folder) : FFolder(Folder)
{
    for (int Try = 0; Try < LockTries; ++Try) {
        if (TryLock(FFolder)) {
            FHeld = true;
            return;
        }
        const timespec Pause{0, LockTryNs};
        ::nanosleep(&Pause, nullptr);
    }
}

TFolderLock::~TFolderLock()
{
    if (FHeld) {
        ::flock(FFolder, LOCK_UN);
    }
}

std::optional<TSmallFile> ReadSmallFile(int Folder, const QByteArray& Name, qsizetype Most)
{
    const TDescriptor File(OpenInFolder(Folder, Name, TOpenFor::Reading));
    if (!File.IsOpen()) {
        return errno == ENOENT ? std::optional(TSmallFile()) : std::nullopt;
    }
    const std::optional<struct stat> Status = StatusOf(File.Handle());
    if (!Status || !S_ISREG(Status->st_mode)) {
        return std::nullopt;
    }
    // One byte more than the most tells a file larger than it, or one that grew past it while
    // it was read.
    TSmallFile Small{QByteArray(Most + 1, Qt::Uninitialized)};
    qsizetype Size = 0;
    while (Size < Small.Bytes.size()) {
        const ssize_t Read =
            ::read(File.Handle(), Small.Bytes.data() + Size, size_t(Small.Bytes.size() - Size));
        if (Read < 0 && errno == EINTR) {
            continue;
        }
        if (Read < 0) {
            return std::nullopt;
        }
        if (Read == 0) {
            break;
        }
        Size += Read;
    }
    Small.Larger = Size > Most;
    Small.Bytes.truncate(std::min(Size, Most));
    return Small;
}
