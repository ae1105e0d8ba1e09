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
    // Says that the file was written up to now; a file changed later is someone else's
    // change, which the next start does not undo.
    void Written();
    // Leaves the record and the copy of the old bytes for the next start: the old bytes could
    // not be put back.
    void Keep() { FKept = true; }

private:
    void Remove();

    TDescriptor FFolder;
    TDescriptor FRecord;
    TDescriptor FOldBytes;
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
// the old bytes back into a file whose in-place write was killed when the file is still as
// the kill left it.
TInterruptedSaves FinishInterruptedSaves();
