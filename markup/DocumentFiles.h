#pragma once

#include <QByteArrayView>
#include <QString>

class TEditorOperations;

// Reads a document file whole and gives its text as DecodeDocument reads it, zero bytes and
// all. A file the system reports as empty (a pseudo-file) is read to its end. Fails with
// "Cannot open file "name". reason" when the file cannot be opened or read: it does not
// exist, is no regular file, access is denied, it is larger than any text the editor can
// hold, or it does not fit in memory.
QString ReadDocument(const QString& FileName);

// Writes the bytes to a document file, keeping the file the user knows: the same file
// behind a symbolic link, and its mode, owner and group. Where that is possible the file is
// replaced atomically, so that it stays as it was until every byte is on the disk; otherwise
// (a folder the user may not write, several hard links, an owner that cannot be kept, a name
// too long for a temporary name beside it) it is written in place, after checking that the
// bytes fit on the disk. Fails with "Cannot create file "name". reason" when the file cannot
// be created or cut (a directory, a read-only file, a missing folder, access denied, a loop
// of links), and with "Stream write error" when not every byte could be written.
void WriteDocument(const QString& FileName, QByteArrayView Bytes);

// The open command past its dialog: the file's text becomes the editor's text.
void LoadDocument(TEditorOperations& Editor, const QString& FileName);

// The save command past its dialog: the editor's text is written to the file in UTF-8 with
// CR LF line breaks, nothing added.
void SaveDocument(const TEditorOperations& Editor, const QString& FileName);
