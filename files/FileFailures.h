// The messages of the document commands' failures, each naming the file.

#pragma once

#include <QString>

// The failures of the document commands, each naming the file by its full name.

// The full name of a file as the messages show it.
QString FullName(const QString& FileName);

// "Cannot open file "name". reason"
[[noreturn]] void FailOpen(const QString& FileName, const QString& Reason);

// "Cannot create file "name". reason"
[[noreturn]] void FailCreate(const QString& FileName, const QString& Reason);

// "Stream write error": not every byte could be written.
[[noreturn]] void FailWrite();

// The reason given for a FIFO, a device or a socket, which the system has no error for.
QString NotARegularFile();
