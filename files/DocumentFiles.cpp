// The open and save commands past their dialogs: a document file read and decoded a chunk at a
// time, and the editor's text saved without a whole copy of it.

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
#include "FileCalls.h"
#include "FileFailures.h"
#include "FileSaving.h"
#include "MemoryBudget.h"
#include "OverlappedWriting.h"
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

// An opened file to read: its descriptor, the size the system reports (0 for a pseudo-file)
// and the memory left when it was opened, which what its text will take never passes while
// it is read, even where it grows meanwhile.
struct TReading {
    int Handle = -1;
    qint64 Expected = 0;
    qint64 Budget = 0;
    QString FileName;
};

// The most bytes a marked file's encoding spends on a character (UTF-32), and an unmarked
// one's (UTF-8, within the editor's characters).
constexpr int MostMarkedBytes = 4;
constexpr int MostUnmarkedBytes = 3;

// Fails with the memory message when the text would not fit in the memory left.
void CheckNeed(const TReading& File, const TReadingNeed& Need)
{
    if (Need.Need() > File.Budget) {
        FailOpen(File.FileName, SystemErrorText(ENOMEM));
    }
}

// The file's first bytes, as many as a byte-order mark has at most.
QByteArray FirstBytes(const TReading& File)
{
    QByteArray Head(4, Qt::Uninitialized);
    ssize_t Read = 0;
    do {
        Read = FileCalls().ReadAt(File.Handle, Head.data(), size_t(Head.size()), 0);
    } while (Read < 0 && errno == EINTR);
    if (Read < 0) {
        FailOpen(File.FileName, SystemErrorText(errno));
    }
    Head.truncate(Read);
    return Head;
}

// Reads the file from its start a chunk at a time and hands each chunk to Take, until Take
// returns false or the file ends; with ToFirstZero, the chunk with the first zero byte ends
// with it and nothing after it is read. A pseudo-file is read to its end up to a cap. After
// each chunk, the text so far (Characters) and what is left must fit (Need).
void EachChunk(const TReading& File, bool ToFirstZero, TReadingNeed& Need,
               const std::function<qint64()>& Characters,
               const std::function<bool(QByteArrayView Chunk)>& Take)
{
    const qint64 Largest = File.Expected > 0 ? LargestDocumentFile : LargestPseudoFile;
    QByteArray Buffer(DocumentReadChunk, Qt::Uninitialized);
    for (off_t At = 0;;) {
        const ssize_t Read =
            FileCalls().ReadAt(File.Handle, Buffer.data(), size_t(DocumentReadChunk), At);
        if (Read < 0 && errno == EINTR) {
            continue;
        }
        if (Read < 0) {
            FailOpen(File.FileName, SystemErrorText(errno));
        }
        if (Read == 0) {
            return;
        }
        At += Read;
        if (At > Largest) {
            FailOpen(File.FileName, SystemErrorText(EFBIG));
        }
        if (At > File.Budget) {
            FailOpen(File.FileName, SystemErrorText(ENOMEM));
        }
        const QByteArrayView Chunk(Buffer.constData(), Read);
        const qsizetype Zero = ToFirstZero ? Chunk.indexOf('\0') : -1;
        const QByteArrayView Text = Zero >= 0 ? Chunk.first(Zero + 1) : Chunk;
        const bool GoesOn = Take(Text) && Zero < 0;
        Need.Add(Text, Characters());
        CheckNeed(File, Need);
        if (!GoesOn) {
            return;
        }
    }
}

// The text of a file that begins with a byte-order mark, whose zero bytes are part of it:
// all of its bytes, decoded whole.
QString ReadMarked(const TReading& File)
{
    TReadingNeed Need(File.Expected, MostMarkedBytes, true);
    CheckNeed(File, Need);
    QByteArray Bytes;
    Bytes.reserve(qsizetype(std::min<qint64>(File.Expected, LargestDocumentFile)));
    EachChunk(
        File, false, Need, [] { return 0; },
        [&Bytes](QByteArrayView Chunk) {
            Bytes.append(Chunk);
            return true;
        });
    return DecodeDocument(Bytes);
}

// The text of the bytes up to and including the first zero as UTF-8, decoded as they are read;
// nothing where they prove to be no UTF-8. The text grows as it is decoded, never reserved
// from the file's size: zero bytes may pad a short text, and a large block grows without a
// copy.
std::optional<QString> ReadUtf8(const TReading& File)
{
    TUtf8Reading Utf8;
    TReadingNeed Need(File.Expected, MostUnmarkedBytes, false);
    EachChunk(
        File, true, Need, [&Utf8] { return Utf8.Characters(); },
        [&Utf8](QByteArrayView Chunk) { return Utf8.Add(Chunk); });
    return Utf8.Finish() ? std::optional(Utf8.TakeText()) : std::nullopt;
}

// The same bytes as Windows-1251, each byte one character.
QString ReadWindows1251(const TReading& File)
{
    QString Text;
    TReadingNeed Need(File.Expected, MostUnmarkedBytes, false);
    EachChunk(
        File, true, Need, [&Text] { return qint64(Text.size()); },
        [&Text](QByteArrayView Chunk) {
            AppendWindows1251(Text, Chunk);
            return true;
        });
    return Text;
}

// The file's text as DecodeDocument gives it for the bytes that can be text, never holding
// unmarked bytes whole.
QString ReadText(const TReading& File)
{
    if (HasEncodingMark(FirstBytes(File))) {
        return ReadMarked(File);
    }
    if (std::optional<QString> Utf8 = ReadUtf8(File)) {
        return *std::move(Utf8);
    }
    return ReadWindows1251(File);
}

// The text of the program's own UTF-8: every character, with one replacement character for
// each byte that is no UTF-8.
QString ReadOwnUtf8(const TReading& File)
{
    TUtf8Reading Utf8(TUtf8Reading::TBadBytes::Replace);
    TReadingNeed Need(File.Expected, MostUnmarkedBytes, false);
    EachChunk(
        File, false, Need, [&Utf8] { return Utf8.Characters(); },
        [&Utf8](QByteArrayView Chunk) { return Utf8.Add(Chunk); });
    Utf8.Finish();
    return Utf8.TakeText();
}
}  // namespace

namespace {
// Checks an opened file before its text is read: a regular file that is not larger than any
// text the editor can hold and whose bytes fit in the memory left.
TReading CheckedToRead(int Handle, const QString& FileName)
{
    struct stat Status {};
    if (::fstat(Handle, &Status) != 0) {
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
    const qint64 Budget = AvailableMemory();
    // Refused before a byte is read when the bytes alone would not fit in the memory left.
    if (Status.st_size > Budget) {
        FailOpen(FileName, SystemErrorText(ENOMEM));
    }
    return {Handle, qint64(Status.st_size), Budget, FileName};
}

// Reads the checked file's text with Read; running out of memory fails as the memory left.
template <typename TRead>
QString ReadChecked(int Handle, const QString& FileName, TRead&& Read)
{
    const TReading File = CheckedToRead(Handle, FileName);
    try {
        return Read(File);
    } catch (const std::bad_alloc&) {
        FailOpen(FileName, SystemErrorText(ENOMEM));
    }
}
}  // namespace

QString ReadDocument(const QString& FileName)
{
    // Opened without blocking, so that a FIFO or a device fails at once instead of waiting.
    const QByteArray Name = QFile::encodeName(FileName);
    const TDescriptor File(::open(Name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!File.IsOpen()) {
        FailOpen(FileName, SystemErrorText(errno));
    }
    return ReadChecked(File.Handle(), FileName, ReadText);
}

QString ReadJournal(int Handle, const QString& FileName)
{
    return ReadChecked(Handle, FileName, ReadOwnUtf8);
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
    // Taken from the editor and encoded on this thread while the bytes before are written on
    // another.
    const auto EachPiece = [&Editor](const TDocumentBytes::TTake& Take) {
        return EachUtf8PieceOverlapped(
            [&Editor](const auto& Add) { return Editor.EachHeldPiece(Add); }, Take);
    };
    WriteDocument(FileName, {Size, EachPiece});
}
