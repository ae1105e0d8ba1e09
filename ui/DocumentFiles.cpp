#include "DocumentFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <new>

#include "DocumentText.h"
#include "Failure.h"
#include "SystemText.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Files of 2 GiB or more cannot be held by the editor, whose positions are 32-bit.
constexpr qint64 TooLargeDocument = qint64(1) << 31;

// The reason given for a FIFO, a device or a socket, which the system has no error for.
const QString NotARegularFile = QStringLiteral("Not a regular file");

QString FullName(const QString& FileName)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(FileName).absoluteFilePath()));
}

[[noreturn]] void FailOpen(const QString& FileName, const QString& Reason)
{
    throw EFailure(QStringLiteral("Cannot open file \"%1\". %2")
                       .arg(FullName(FileName), TrimmedSystemText(Reason)));
}

[[noreturn]] void FailCreate(const QString& FileName, const QString& Reason)
{
    throw EFailure(QStringLiteral("Cannot create file \"%1\". %2")
                       .arg(FullName(FileName), TrimmedSystemText(Reason)));
}

// Opens an existing regular file for reading. A directory, a FIFO or a device fails at
// once: the file is opened without blocking and checked before anything is read.
void OpenForReading(QFile& File, const QString& FileName)
{
#ifdef Q_OS_UNIX
    const int Handle =
        ::open(QFile::encodeName(FileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Handle < 0) {
        FailOpen(FileName, SystemErrorText(errno));
    }
    struct stat Status {};
    if (::fstat(Handle, &Status) != 0 || !S_ISREG(Status.st_mode)) {
        const bool Directory = S_ISDIR(Status.st_mode);
        ::close(Handle);
        FailOpen(FileName, Directory ? SystemErrorText(EISDIR) : NotARegularFile);
    }
    if (!File.open(Handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(Handle);
        FailOpen(FileName, File.errorString());
    }
#else
    File.setFileName(FileName);
    if (!QFileInfo(FileName).isFile() || !File.open(QIODevice::ReadOnly)) {
        FailOpen(FileName, File.errorString());
    }
#endif
}

// A target that must not be replaced: no regular file, or a read-only one. Root may write
// anything, so a file with none of its write permissions set counts as read-only as well.
void RefuseUnwritableTarget(const QString& FileName)
{
    const QFileInfo Target(FileName);
    if (!Target.exists()) {
        return;
    }
    if (Target.isDir()) {
        FailCreate(FileName, SystemErrorText(EISDIR));
    }
    if (!Target.isFile()) {
        FailCreate(FileName, NotARegularFile);
    }
    const auto WriteBits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (!Target.isWritable() || !(Target.permissions() & WriteBits)) {
        FailCreate(FileName, SystemErrorText(EACCES));
    }
}
}  // namespace

QString ReadDocument(const QString& FileName)
{
    QFile File;
    OpenForReading(File, FileName);
    const qint64 Size = File.size();
    if (Size >= TooLargeDocument) {
        FailOpen(FileName, SystemErrorText(EFBIG));
    }
    try {
        const QByteArray Bytes = File.read(Size);
        if (File.error() != QFileDevice::NoError) {
            FailOpen(FileName, File.errorString());
        }
        return DecodeDocument(Bytes);
    } catch (const std::bad_alloc&) {
        FailOpen(FileName, SystemErrorText(ENOMEM));
    }
}

void WriteDocument(const QString& FileName, const QByteArray& Bytes)
{
    RefuseUnwritableTarget(FileName);
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly)) {
        FailCreate(FileName, File.errorString());
    }
    if (File.write(Bytes) != Bytes.size()) {
        File.cancelWriting();
        throw EFailure(QStringLiteral("Stream write error"));
    }
    if (!File.commit()) {
        if (File.error() == QFileDevice::WriteError) {
            throw EFailure(QStringLiteral("Stream write error"));
        }
        FailCreate(FileName, File.errorString());
    }
}
