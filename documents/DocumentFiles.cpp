#include "DocumentFiles.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <new>

#include "Descriptor.h"
#include "DocumentText.h"
#include "EditorOperations.h"
#include "EditorText.h"
#include "FileFailures.h"
#include "FileSaving.h"
#include "MemoryBudget.h"
#include "SystemText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A larger file cannot hold a text the editor can take: UTF-8 spends at most three bytes on
// one of the editor's characters.
constexpr qint64 LargestDocumentFile = 3 * qint64(LargestEditorText);

// What a file the system reports as empty (a pseudo-file) may give at most.
constexpr qsizetype LargestPseudoFile = 64 << 20;

// What is read at a time.
constexpr qsizetype ReadChunk = 1 << 20;

// True when the bytes begin with a UTF-16 or UTF-32 byte-order mark: zero bytes are part of
// such a text.
bool Marked(QByteArrayView Bytes)
{
    return Bytes.startsWith("\xFF\xFE") || Bytes.startsWith("\xFE\xFF") ||
           Bytes.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4));
}

// Reads the file's bytes as far as they can be text: to the end, or, unless a byte-order
// mark makes zero bytes part of the text, to its first zero byte, which is kept. Expected is
// the size the system reports (0 for a pseudo-file, which is read to its end up to a cap).
QByteArray ReadText(int Handle, qint64 Expected, const QString& FileName)
{
    const qint64 Largest = Expected > 0 ? LargestDocumentFile : LargestPseudoFile;
    // Room for every byte and for the last read, which finds the end: never grown by a copy.
    QByteArray Bytes;
    Bytes.reserve(qsizetype(std::min<qint64>(Expected, Largest)) + ReadChunk);
    for (;;) {
        const qsizetype Filled = Bytes.size();
        Bytes.resize(Filled + ReadChunk);
        const ssize_t Read = ::read(Handle, Bytes.data() + Filled, size_t(ReadChunk));
        Bytes.resize(Filled + std::max<ssize_t>(Read, 0));
        if (Read < 0 && errno == EINTR) {
            continue;
        }
        if (Read < 0) {
            FailOpen(FileName, SystemErrorText(errno));
        }
        if (Read == 0) {
            break;
        }
        if (Bytes.size() > Largest) {
            FailOpen(FileName, SystemErrorText(EFBIG));
        }
        // The text ends at the first zero byte: nothing after it is read.
        const qsizetype Zero = Marked(Bytes) ? -1 : Bytes.indexOf('\0', Filled);
        if (Zero >= 0) {
            Bytes.truncate(Zero + 1);
            break;
        }
    }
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
    // Refused before a byte is read when the bytes alone would not fit in the memory left.
    if (Status.st_size > AvailableMemory()) {
        FailOpen(FileName, SystemErrorText(ENOMEM));
    }
    try {
        return DecodeDocument(ReadText(File.Handle(), Status.st_size, FileName));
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
    // Encoded from the text as the editor holds it a piece at a time, as it is written: no copy
    // of the text with CR LF, nor of its bytes, is made.
    const QString Text = Editor.HeldText();
    WriteDocument(FileName,
                  {Utf8SizeOfEditorText(Text), [&Text](const TDocumentBytes::TTake& Take) {
                       return EachUtf8PieceOfEditorText(Text, Take);
                   }});
}
