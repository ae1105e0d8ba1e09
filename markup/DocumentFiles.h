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

// The open command past its dialog: the file's text becomes the editor's text.
void LoadDocument(TEditorOperations& Editor, const QString& FileName);

// The save command past its dialog: the editor's text is written to the file in UTF-8 with
// CR LF line breaks, nothing added.
void SaveDocument(const TEditorOperations& Editor, const QString& FileName);
