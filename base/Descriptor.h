// A file descriptor that closes itself, and the helpers that read, write and sync through
// one.

#pragma once

#include <QByteArrayView>
#include <cerrno>
#include <utility>

#include "FileCalls.h"

#include <unistd.h>

// A file descriptor, closed when it goes out of scope.
class TDescriptor {
public:
    explicit TDescriptor(int Handle = -1) : FHandle(Handle) {}
    ~TDescriptor()
    {
        if (FHandle >= 0) {
            ::close(FHandle);
        }
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    TDescriptor(TDescriptor&& Other) noexcept : FHandle(std::exchange(Other.FHandle, -1)) {}
    int Handle() const { return FHandle; }
    bool IsOpen() const { return FHandle >= 0; }
    // Closes what it held and holds that descriptor instead.
    void Reset(int Handle)
    {
        if (FHandle >= 0) {
            ::close(FHandle);
        }
        FHandle = Handle;
    }
    // Gives the descriptor up without closing it.
    int Release() { return std::exchange(FHandle, -1); }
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

// Writes every byte at the offset and on, through interruptions; false on any failure (a full
// disk, a file-size limit, an I/O error).
inline bool WriteAllAt(int Handle, QByteArrayView Bytes, off_t At)
{
    const char* Data = Bytes.data();
    qsizetype Left = Bytes.size();
    while (Left > 0) {
        const ssize_t Written = FileCalls().WriteAt(Handle, Data, size_t(Left), At);
        if (Written < 0 && errno == EINTR) {
            continue;
        }
        if (Written <= 0) {
            return false;
        }
        Data += Written;
        Left -= Written;
        At += Written;
    }
    return true;
}

// Makes a rename or a link in the folder durable. A folder opened for its path only, or a
// file system that does not sync folders, is left as it is.
inline bool SyncFolder(int Folder)
{
    return FileCalls().Sync(Folder) == 0 || errno == EBADF || errno == EINVAL;
}
