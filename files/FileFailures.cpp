// The messages of the document commands' failures, each naming the file.

#include "FileFailures.h"

#include <QDir>
#include <QFileInfo>

#include "Failure.h"

QString FullName(const QString& FileName)
{
    // Worked out from the path's text alone, with links left unresolved, so a missing file gets a
    // name too: "a/../b.txt" in /tmp gives /tmp/b.txt.
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(FileName).absoluteFilePath()));
}

void FailOpen(const QString& FileName, const QString& Reason)
{
    // Both values go into one arg call: chained calls would replace a "%2" inside the file's own
    // name with the reason.
    throw EFailure(QStringLiteral("Cannot open file \"%1\". %2").arg(FullName(FileName), Reason));
}

void FailCreate(const QString& FileName, const QString& Reason)
{
    throw EFailure(QStringLiteral("Cannot create file \"%1\". %2").arg(FullName(FileName), Reason));
}

void FailWrite() { throw EFailure(QStringLiteral("Stream write error")); }

QString NotARegularFile() { return QStringLiteral("Not a regular file"); }
