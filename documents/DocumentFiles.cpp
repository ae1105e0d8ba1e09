#include "DocumentFiles.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <new>
#include <optional>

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

// The file's first bytes, as many as a byte-order mark has at most.
QByteArray FirstBytes(int Handle, const QString& FileName)
{
    QByteArray Head(4, Qt::Uninitialized);
    ssize_t Read = 0;
    do {
        Read = ::pread(Handle, Head.data(), size_t(Head.size()), 0);
    } while (Read < 0 && errno == EINTR);
    if (Read < 0) {
        FailOpen(FileName, SystemErrorText(errno));
    }
    Head.truncate(Read);
    return Head;
}

// Reads the file from its start a chunk at a time and hands each chunk to Take, until Take
// returns false or the file ends; with ToFirstZero, the chunk with the first zero byte ends
// with it and nothing after it is read. Expected is the size the system reports (0 for a
// pseudo-file, which is read to its end up to a cap).
void EachChunk(int Handle, qint64 Expected, const QString& FileName, bool ToFirstZero,
               const std::function<bool(QByteArrayView Chunk)>& Take)
{
    const qint64 Largest = Expected > 0 ? LargestDocumentFile : LargestPseudoFile;
    QByteArray Buffer(DocumentReadChunk, Qt::Uninitialized);
    for (off_t At = 0;;) {
        const ssize_t Read = ::pread(Handle, Buffer.data(), size_t(DocumentReadChunk), At);
        if (Read < 0 && errno == EINTR) {
            continue;
        }
        if (Read < 0) {
            FailOpen(FileName, SystemErrorText(errno));
        }
        if (Read == 0) {
            return;
        }
        At += Read;
        if (At > Largest) {
            FailOpen(FileName, SystemErrorText(EFBIG));
        }
        const QByteArrayView Chunk(Buffer.constData(), Read);
        const qsizetype Zero = ToFirstZero ? Chunk.indexOf('\0') : -1;
        if (Zero >= 0) {
            Take(Chunk.first(Zero + 1));
            return;
        }
        if (!Take(Chunk)) {
            return;
        }
    }
}

// The text of a file that begins with a byte-order mark, whose zero bytes are part of it:
// all of its bytes, decoded whole.
QString ReadMarked(int Handle, qint64 Expected, const QString& FileName)
{
    QByteArray Bytes;
    Bytes.reserve(qsizetype(std::min<qint64>(Expected, LargestDocumentFile)));
    EachChunk(Handle, Expected, FileName, false, [&Bytes](QByteArrayView Chunk) {
        Bytes.append(Chunk);
        return true;
    });
    return DecodeDocument(Bytes);
}

// The text of the bytes up to and including the first zero as UTF-8, decoded as they are read;
// nothing where they prove to be no UTF-8. The text grows as it is decoded, never reserved
// from the file's size: zero bytes may pad a short text, and a large block grows without a
// copy.
std::optional<QString> ReadUtf8(int Handle, qint64 Expected, const QString& FileName)
{
    TUtf8Reading Utf8;
    EachChunk(Handle, Expected, FileName, true,
              [&Utf8](QByteArrayView Chunk) { return Utf8.Add(Chunk); });
    return Utf8.Finish() ? std::optional(Utf8.TakeText()) : std::nullopt;
}

// The same bytes as Windows-1251, each byte one character.
QString ReadWindows1251(int Handle, qint64 Expected, const QString& FileName)
{
    QString Text;
    EachChunk(Handle, Expected, FileName, true, [&Text](QByteArrayView Chunk) {
        AppendWindows1251(Text, Chunk);
        return true;
    });
    return Text;
}

// The file's text as DecodeDocument gives it for the bytes that can be text, never holding
// unmarked bytes whole.
QString ReadText(int Handle, qint64 Expected, const QString& FileName)
{
    if (HasEncodingMark(FirstBytes(Handle, FileName))) {
        return ReadMarked(Handle, Expected, FileName);
    }
    if (std::optional<QString> Utf8 = ReadUtf8(Handle, Expected, FileName)) {
        return *std::move(Utf8);
    }
    return ReadWindows1251(Handle, Expected, FileName);
}
}  // namespace

namespace {
// Opens a file to read its text: a regular file that is not larger than any text the editor
// can hold and whose bytes fit in the memory left. Opened without blocking, so that a FIFO or
// a device fails at once instead of waiting.
TDescriptor OpenToRead(const QString& FileName, struct stat& Status)
{
    const QByteArray Name = QFile::encodeName(FileName);
    TDescriptor File(::open(Name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (File.Handle() < 0) {
        FailOpen(FileName, SystemErrorText(errno));
    }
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
    return File;
}

// Reads the opened file's text with Read; running out of memory fails as the memory left.
template <typename TRead>
QString ReadOpened(const QString& FileName, TRead&& Read)
{
    struct stat Status {};
    const TDescriptor File = OpenToRead(FileName, Status);
    try {
        return Read(File.Handle(), qint64(Status.st_size));
    } catch (const std::bad_alloc&) {
        FailOpen(FileName, SystemErrorText(ENOMEM));
    }
}
}  // namespace

QString ReadDocument(const QString& FileName)
{
    return ReadOpened(FileName, [&FileName](int Handle, qint64 Size) {
        return ReadText(Handle, Size, FileName);
    });
}

QString ReadJournal(const QString& FileName)
{
    return ReadOpened(FileName, [&FileName](int Handle, qint64 Size) {
        TUtf8Reading Utf8(TUtf8Reading::TBadBytes::Replace);
        EachChunk(Handle, Size, FileName, false,
                  [&Utf8](QByteArrayView Chunk) { return Utf8.Add(Chunk); });
        Utf8.Finish();
        return Utf8.TakeText();
    });
}

void LoadDocument(TEditorOperations& Editor, const QString& FileName)
{
    Editor.ReplaceWholeText(ReadDocument(FileName));
}

void SaveDocument(const TEditorOperations& Editor, const QString& FileName)
{
    // Encoded from the text as the editor holds it, a piece at a time as it is written: no
    // copy of the text, with CR LF or without, nor of its bytes, is made.
    const auto Size = [&Editor] {
        qint64 Bytes = 0;
        Editor.EachHeldPiece([&Bytes](QStringView Piece) {
            Bytes += Utf8SizeOfEditorText(Piece);
            return true;
        });
        return Bytes;
    };
    const auto EachPiece = [&Editor](const TDocumentBytes::TTake& Take) {
        return Editor.EachHeldPiece(
            [&Take](QStringView Piece) { return EachUtf8PieceOfEditorText(Piece, Take); });
    };
    WriteDocument(FileName, {Size, EachPiece});
}
