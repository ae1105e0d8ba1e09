// The new file every file the program writes begins as, and the one atomic replace the
// journals and the user's words are written with.

#pragma once

#include <QByteArray>
#include <QList>

#include "InterruptedSaves.h"
#include "Paths.h"

#include <sys/types.h>

// True when a temporary name made from the name fits in a folder entry.
bool TemporaryNameFits(const QByteArray& Name);

// A new file in a folder, unnamed until it is linked into the folder; named (and removed
// again unless kept) where the file system has no unnamed files. A named one takes a
// temporary name of the program's own pattern, "." before the name and "." and six letters
// after, made with O_EXCL: it never opens a file that was there already, and only a name
// it made, still naming the file it made, is ever removed. While it has a temporary name,
// a record of it lets the next start remove it should the program be killed.
class TNewFile {
public:
    TNewFile(int Folder, mode_t Mode);
    ~TNewFile();
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;

    // For a file system without unnamed files: makes the file under a temporary name.
    bool MakeNamed(const QByteArray& Name);

    int Handle() const { return FFile; }

    // Gives the written file a temporary name beside Name; false when that fails.
    bool LinkTemporarily(const QByteArray& Name);

    // Gives the file the name itself where no file has it; false (errno set) when that fails,
    // EEXIST where the name is taken.
    bool LinkAs(const QByteArray& Name);

    // Renames the temporary name over the name; false (errno set) when that fails.
    bool RenameOver(const QByteArray& Name);

private:
    // Removes the temporary name if it still names this file.
    void RemoveTemporary();

    int FFolder;
    int FFile = -1;
    mode_t FMode = 0;
    bool FUnnamed = false;
    QByteArray FName;
    TSaveRecord FRecord;
};

// Makes a file Name in the folder, locked (flock) before it has its name, so that no one
// finds it there unlocked for a moment: a descriptor holding the lock, or -1.
int NewLockedFile(int Folder, const QByteArray& Name);

// Replaces the file Name of the folder atomically by the pieces' bytes, one after another,
// in a new file of that mode: written, synced, renamed over the name, the folder synced.
// False (errno set to the failed call's error) when that fails; the file is then as it was,
// and no temporary file is left.
bool ReplaceFile(int Folder, const QByteArray& Name, const QList<QByteArray>& Pieces, mode_t Mode);
