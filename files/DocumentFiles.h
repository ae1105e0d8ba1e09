// The open and save commands past their dialogs: a document file read and decoded a chunk at a
// time, and the editor's text saved without a whole copy of it.

#pragma once

#include <QByteArrayView>
#include <QString>

class TEditorOperations;

// How many bytes a document file is read at a time.
inline constexpr qsizetype DocumentReadChunk = 1 << 20;

// Reads a document file and gives its text as DecodeDocument reads it. The text ends at the
// first zero byte (unless a UTF-16 or UTF-32 byte-order mark makes zeros part of it): the
// zero is kept, so that such a text never equals the editor's, and nothing after it is
// read. A file the system reports as empty (a pseudo-file) is read to its end, up to 64 MiB.
// Fails with "Cannot open file "name". reason" when the file cannot be opened or read: it
// does not exist, is no regular file, access is denied, it is larger than any text the
// editor can hold, or its bytes would not fit in the memory left (known before a byte is
// read, and checked again as the bytes come in, since a file may grow while it is read).
QString ReadDocument(const QString& FileName);

// Reads a recovery journal opened as Handle, the program's own UTF-8: every character, zero
// characters included, with one replacement character for each byte that is no UTF-8. Fails
// as ReadDocument does, FileName in the message.
QString ReadJournal(int Handle, const QString& FileName);

// The open command past its dialog: the file's text becomes the editor's text.
void LoadDocument(TEditorOperations& Editor, const QString& FileName);

// The save command past its dialog: the editor's text is written to the file in UTF-8 with
// CR LF line breaks, nothing added.
void SaveDocument(const TEditorOperations& Editor, const QString& FileName);
