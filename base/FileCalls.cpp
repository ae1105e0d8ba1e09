// The seam for the system calls that put bytes and names on the disk, which tests record,
// refuse or play.

#include "FileCalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace {
// The default calls pass straight to the system, and CallsInUse points at whichever object
// FileCalls() hands out. Callers reach the system through that pointer, so a TFileCallsInUse
// redirects them all while it lives.
TFileCalls SystemCalls;
TFileCalls* CallsInUse = &SystemCalls;
}  // namespace

int TFileCalls::OpenUnnamed(int Folder, mode_t Mode)
{
    // The file has no name in the folder until it is linked to one.
    return ::openat(Folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, Mode);
}

int TFileCalls::OpenNew(int Folder, const char* Name, int Flags, mode_t Mode)
{
    // O_EXCL makes a name already taken fail with EEXIST; Flags has to bring the access mode, such
    // as O_WRONLY.
    return ::openat(Folder, Name, O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | Flags, Mode);
}

ssize_t TFileCalls::ReadAt(int Handle, void* Bytes, size_t Size, off_t At)
{
    return ::pread(Handle, Bytes, Size, At);
}

ssize_t TFileCalls::WriteAt(int Handle, const void* Bytes, size_t Size, off_t At)
{
    return ::pwrite(Handle, Bytes, Size, At);
}

int TFileCalls::Sync(int Handle) { return ::fsync(Handle); }

int TFileCalls::Truncate(int Handle, off_t Size) { return ::ftruncate(Handle, Size); }

int TFileCalls::Link(int FromFolder, const char* From, int ToFolder, const char* To, int Flags)
{
    return ::linkat(FromFolder, From, ToFolder, To, Flags);
}

int TFileCalls::Rename(int FromFolder, const char* From, int ToFolder, const char* To,
                       unsigned Flags)
{
    return ::renameat2(FromFolder, From, ToFolder, To, Flags);
}

int TFileCalls::Unlink(int Folder, const char* Name) { return ::unlinkat(Folder, Name, 0); }

TFileCalls& FileCalls() { return *CallsInUse; }

// FBefore takes the old pointer before the body replaces it, so replacements nest and must end in
// reverse order.
TFileCallsInUse::TFileCallsInUse(TFileCalls& Calls) : FBefore(CallsInUse) { CallsInUse = &Calls; }

TFileCallsInUse::~TFileCallsInUse() { CallsInUse = FBefore; }
