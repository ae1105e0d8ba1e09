#pragma once

#include <QString>

// Reads a document file whole and gives its text. Fails with "Cannot open file "name".
// reason" when the file cannot be opened or read: it does not exist, is no regular file,
// access is denied, or it is 2 GiB or more or does not fit in memory.
QString ReadDocument(const QString& FileName);

// Writes the bytes to a document file atomically: the old file stays as it was until every
// byte of the new one is written. A symbolic link keeps pointing at the file it names and
// the file keeps its permissions. Fails with "Cannot create file "name". reason" when the
// file cannot be created (a directory, a read-only file, a missing folder, access denied),
// and with "Stream write error" when not every byte could be written.
void WriteDocument(const QString& FileName, const QByteArray& Bytes);
