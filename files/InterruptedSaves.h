// The records a save under way keeps in the data folder, and the start's finishing of the
// saves a kill interrupted.

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "Descriptor.h"

#include <sys/types.h>

// What a save under way leaves in the data folder's "saving" folder, so that the next start
// finishes what a kill interrupted. A record is locked by its saver from before it has its
// name until the save ends; a record nobody holds belongs to a save that was killed.
class TSaveRecord {
public:
    // No record: where the data folder cannot be used, a save goes on without one.
    TSaveRecord() = default;
    TSaveRecord(TSaveRecord&&) = default;
    TSaveRecord& operator=(TSaveRecord&& Other) noexcept;
    ~TSaveRecord();

    // Records a temporary file of a save (its folder's descriptor, its name and descriptor),
    // which the next start removes if the save did not.
    static TSaveRecord Temporary(int Folder, const QByteArray& Name, int Handle);

    // Copies the first Size bytes of the file about to be written in place aside and records
    // them, synced, as the bytes to put back if the write is killed. No record when that
    // fails.
    static TSaveRecord OldBytes(int File, off_t Size);

    bool IsMade() const { return FRecord.IsOpen(); }
    // Copies the old bytes back into the file, cut to their size and synced; false when that
    // fails.
    bool PutOldBytesBack(int File) const;
    // Says what the save is about to do to the file: write the chunk at At, or cut the file
    // to Size. The record holds the file's status change time and size as they are before
    // it, and a hash of the chunk: a next start puts the old bytes back only into a file
    // that is as the save left it, which no other program can make it seem (none can set a
    // status change time).
    void Writing(off_t At, QByteArrayView Chunk);
    void Truncating(off_t Size);
    // Leaves the record and the copy of the old bytes for the next start: the old bytes could
    // not be put back.
    void Keep() { FKept = true; }

private:
    void Remove();
    // Records the file's status now and what the save does next.
    void Note(char Step, off_t At, off_t Length, size_t Hash);

    TDescriptor FFolder;
    TDescriptor FRecord;
    TDescriptor FOldBytes;
    // The file written in place (not owned).
    int FFile = -1;
    QByteArray FName;
    bool FKept = false;
};

// What the start made of the saves an earlier run left unfinished.
struct TInterruptedSaves {
    // Files whose in-place save was killed, given back their old bytes.
    QStringList Healed;
    // Files changed since the kill, or that could not be written: their old bytes stay in
    // these copies.
    QStringList CopiesKept;
};

// Finishes the saves that no running instance holds: removes their temporary files, and puts
// the old bytes back into a file whose in-place write was killed when the file is certainly
// as the kill left it; where that is in doubt, the file is left alone and the copy kept.
TInterruptedSaves FinishInterruptedSaves();
