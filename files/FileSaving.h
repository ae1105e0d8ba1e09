// Saving a document's bytes: atomically beside the file where that keeps all of it, in place
// otherwise, and the checks before either.

#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>

// The bytes a save writes, made a piece at a time as they are written so that a huge
// document is never held whole: how many there are (counted only where the way of writing
// needs it before the first is written), and the bytes themselves. EachPiece hands the
// pieces to Take in order and stops, returning false, as soon as Take does.
struct TDocumentBytes {
    using TTake = std::function<bool(QByteArrayView Piece)>;
    std::function<qint64()> Size;
    std::function<bool(const TTake& Take)> EachPiece;
};

// Writes the bytes to a document file, keeping the file the user knows: the same file
// behind a symbolic link (the system follows the links, as for any program), its mode, owner,
// group, access list and every other extended attribute.
//
// Where that is possible the file is replaced atomically: a new file, unnamed until every
// byte is on the disk, takes the old one's owner, group, mode and attributes and is renamed
// over it, and the folder is synced before the save counts as done; a kill leaves the old
// file and nothing else. Otherwise (a folder the user may not write, several hard links, an
// owner or an attribute that cannot be kept, a name too long for a temporary name beside it,
// a file that is a mount point) it is written in place: its room is reserved first, a copy of
// its old bytes is kept in the user's data folder until the new ones are synced, and a failed
// write puts the old bytes back.
//
// A file-size limit (ulimit -f) fails the write only where the process ignores SIGXFSZ, as
// the program does.
//
// Fails with "Cannot create file "name". reason" when the file cannot be created or opened
// for writing (a directory, a read-only file, a missing folder, access denied, a loop of
// links), and with "Stream write error" when not every byte could be written; either way the
// file is as it was.
void WriteDocument(const QString& FileName, const TDocumentBytes& Bytes);

// The same for bytes already made.
void WriteDocument(const QString& FileName, QByteArrayView Bytes);
