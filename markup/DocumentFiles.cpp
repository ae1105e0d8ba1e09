#include "DocumentFiles.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <new>

#include "Descriptor.h"
#include "DocumentText.h"
#include "EditorOperations.h"
#include "EditorText.h"
#include "FileFailures.h"
#include "FileSaving.h"
#include "SystemText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A larger file cannot hold a text the editor can take: UTF-8 spends at most three bytes on
// one of the editor's characters.
constexpr qint64 LargestDocumentFile = 3 * qint64(LargestEditorText);

// Reads from the descriptor to the end of the file; Expected is the size the system reports.
// The buffer grows only when more arrives than expected (a pseudo-file reports 0), so a
// regular file is read into a buffer of exactly its size.
QByteArray ReadToEnd(int Handle, qint64 Expected, const QString& FileName)
{
    QByteArray Bytes(qsizetype(Expected), Qt::Uninitialized);
    qsizetype Filled = 0;
    for (;;) {
        char Probe[4096];
        const bool Full = Filled == Bytes.size();
        char* Into = Full ? Probe : Bytes.data() + Filled;
        const size_t Room = Full ? sizeof Probe : size_t(Bytes.size() - Filled);
        const ssize_t Read = ::read(Handle, Into, Room);
        if (Read < 0 && errno == EINTR) {
            continue;
        }
        if (Read < 0) {
            FailOpen(FileName, SystemErrorText(errno));
        }
        if (Read == 0) {
            break;
        }
        if (Full) {
            if (Filled + Read > LargestDocumentFile) {
                FailOpen(FileName, SystemErrorText(EFBIG));
            }
            Bytes.append(Probe, Read);
        }
        Filled += Read;
    }
    Bytes.truncate(Filled);
    return Bytes;
}
}  // namespace

QString ReadDocument(const QString& FileName)
{
    const QByteArray Name = QFile::encodeName(FileName);
    // Opened without blocking, so that a FIFO or a device fails at once instead of waiting.
    TDescriptor File(::open(Name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (File.Handle() < 0) {
        FailOpen(FileName, SystemErrorText(errno));
    }
    struct stat Status {};
    if (::fstat(File.Handle(), &Status) != 0) {
        FailOpen(FileName, SystemErrorText(errno));
    }
    if (S_ISDIR(Status.st_mode)) {
        FailOpen(FileName, SystemErrorText(EISDIR));
    }
    if (!S_ISREG(Status.st_mode)) {
        FailOpen(FileName, NotARegularFile());
    }
    if (Status.st_size > LargestDocumentFile) {
        FailOpen(FileName, SystemErrorText(EFBIG));
    }
    try {
        return DecodeDocument(ReadToEnd(File.Handle(), Status.st_size, FileName));
    } catch (const std::bad_alloc&) {
        FailOpen(FileName, SystemErrorText(ENOMEM));
    }
}

void LoadDocument(TEditorOperations& Editor, const QString& FileName)
{
    Editor.ReplaceWholeText(ReadDocument(FileName));
}

void SaveDocument(const TEditorOperations& Editor, const QString& FileName)
{
    // Encoded from the text as the editor holds it: for a huge post this spares a copy of it
    // with CR LF, and writes the same bytes.
    WriteDocument(FileName, Utf8FromEditorText(Editor.HeldText()));
}
