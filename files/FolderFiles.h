// The files of a program's own folder, reached through the folder's descriptor and never
// through a link: opening, status, renaming, removing, locking, and reading a small file.
// The journal, the user's words and the instance windows use these, not the system's calls.

#pragma once

#include <QByteArray>
#include <optional>

#include <sys/stat.h>

// What a file of the folder is opened for: reading without blocking (a FIFO or a device
// never holds the call), reading and writing, or that with the file made where it is missing
// (mode 0600).
enum class TOpenFor { Reading, Writing, Making };

// Opens the folder's file, never through a link; -1 (errno set) where it cannot be.
int OpenInFolder(int Folder, const QByteArray& Name, TOpenFor For);

// The status of the folder's file, not following a link; none where it has none.
std::optional<struct stat> StatusInFolder(int Folder, const QByteArray& Name);
// The status of an open file; none where the system cannot tell.
std::optional<struct stat> StatusOf(int Handle);

// Renames or removes a file of the folder; false where that fails.
bool RenameInFolder(int Folder, const QByteArray& From, const QByteArray& To);
bool RemoveFromFolder(int Folder, const QByteArray& Name);

// Takes the lock of an open file without waiting, exclusive or shared; false while another
// holds it.
bool TryLock(int Handle, bool Shared = false);

// Cuts an open file to nothing; false where that fails.
bool EmptyFile(int Handle);

// Holds a folder's lock while in scope, if it can be had within half a second: one instance
// at a time changes what the folder holds. The wait is short and never one a signal cannot
// end, since it is the window's.
class TFolderLock {
public:
    explicit TFolderLock(int Folder);
    ~TFolderLock();
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;
    bool Held() const { return FHeld; }

private:
    int FFolder;
    bool FHeld = false;
};

// The bytes of a small regular file of the folder, at most Most of them, and whether the file
// holds more: empty where there is none, nothing where it is no regular file or cannot be
// read.
struct TSmallFile {
    QByteArray Bytes;
    bool Larger = false;
};
std::optional<TSmallFile> ReadSmallFile(int Folder, const QByteArray& Name, qsizetype Most);
