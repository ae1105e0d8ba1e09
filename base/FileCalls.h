// The seam for the system calls that put bytes and names on the disk, which tests record,
// refuse or play.

#pragma once

#include <sys/types.h>

// The system calls that read a document's bytes and put a file's bytes and names on the
// disk, in one place: every file the program writes goes through them, so a test can record
// their order (a file synced before it is named, its folder synced after), refuse unnamed
// files as some file systems do, and play a file that grows while it is read. Each returns
// what the system call returns and sets errno as it does.
class TFileCalls {
public:
    virtual ~TFileCalls() = default;
    // openat(Folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, Mode)
    virtual int OpenUnnamed(int Folder, mode_t Mode);
    // openat(Folder, Name, O_CREAT | O_EXCL | O_NOFOLLOW | Flags | O_CLOEXEC, Mode)
    virtual int OpenNew(int Folder, const char* Name, int Flags, mode_t Mode);
    virtual ssize_t ReadAt(int Handle, void* Bytes, size_t Size, off_t At);
    virtual ssize_t WriteAt(int Handle, const void* Bytes, size_t Size, off_t At);
    virtual int Sync(int Handle);
    virtual int Truncate(int Handle, off_t Size);
    virtual int Link(int FromFolder, const char* From, int ToFolder, const char* To, int Flags);
    virtual int Rename(int FromFolder, const char* From, int ToFolder, const char* To,
                       unsigned Flags);
    virtual int Unlink(int Folder, const char* Name);
};

// The calls in use: the system's, unless a test put others in their place.
TFileCalls& FileCalls();

// Puts other calls in place of those in use for as long as it lives (for tests).
class TFileCallsInUse {
public:
    explicit TFileCallsInUse(TFileCalls& Calls);
    ~TFileCallsInUse();
    TFileCallsInUse(const TFileCallsInUse&) = delete;
    TFileCallsInUse& operator=(const TFileCallsInUse&) = delete;

private:
    TFileCalls* FBefore;
};
