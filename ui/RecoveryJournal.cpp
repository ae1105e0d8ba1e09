#include "RecoveryJournal.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QTextDocument>
#include <QtConcurrent/QtConcurrentRun>

#include "BBMemo.h"
#include "DocumentFiles.h"
#include "EditorText.h"
#include "Failure.h"

namespace {
// The pause in typing after which the text is written, and the longest it waits while
// typing goes on, for a post of up to SmallPost characters; a larger post waits as many
// times longer as it is larger, so that writing it never takes a large share of the time.
constexpr int QuietMs = 1000;
constexpr int LongestMs = 3000;
constexpr qsizetype SmallPost = 10'000'000;

// The longest the event loop spends copying the text at a time, and the size of the pieces
// the copy is made of.
constexpr qint64 SliceMs = 5;
constexpr qsizetype PieceBytes = 1 << 20;

// The hash of the text's bytes, which tells a text equal to the last one written.
size_t HashOf(const QList<QByteArray>& Pieces)
{
    size_t Hash = 0x7a67;
    for (const QByteArray& Piece : Pieces) {
        Hash = qHash(Piece, Hash);
    }
    return Hash;
}

// Adds the bytes to the copy: to its last piece while that has room, else as a new piece.
void Append(QList<QByteArray>& Pieces, QByteArrayView Bytes)
{
    if (Pieces.isEmpty() || Pieces.last().size() + Bytes.size() > PieceBytes) {
        Pieces.append(QByteArray());
        Pieces.last().reserve(std::max(PieceBytes, Bytes.size()));
    }
    Pieces.last().append(Bytes);
}
}  // namespace

TRecoveryJournal::TRecoveryJournal(TBBMemo& Memo, const QString& Folder)
    : FMemo(Memo), FJournal(Folder)
{
    FQuiet.setSingleShot(true);
    FLongest.setSingleShot(true);
    connect(&FQuiet, &QTimer::timeout, this, &TRecoveryJournal::StartCopy);
    connect(&FLongest, &QTimer::timeout, this, &TRecoveryJournal::StartCopy);
    connect(Memo.document(), &QTextDocument::contentsChanged, this, &TRecoveryJournal::TextChanged);
}

TRecoveryJournal::~TRecoveryJournal() { FWriting.waitForFinished(); }

int TRecoveryJournal::SizeFactor() const
{
    return int(std::max<qsizetype>(1, FMemo.document()->characterCount() / SmallPost));
}

void TRecoveryJournal::TextChanged()
{
    if (!FJournal.IsActive()) {
        return;
    }
    FQuiet.start(QuietMs * SizeFactor());
    if (!FLongest.isActive()) {
        FLongest.start(LongestMs * SizeFactor());
    }
}

void TRecoveryJournal::StartCopy()
{
    FQuiet.stop();
    FLongest.stop();
    FCopy.clear();
    FNextBlock = FMemo.document()->firstBlock();
    FCopyRevision = FMemo.document()->revision();
    if (!FCopying) {
        FCopying = true;
        QMetaObject::invokeMethod(this, &TRecoveryJournal::CopySlice, Qt::QueuedConnection);
    }
}

void TRecoveryJournal::CopySlice()
{
    QTextDocument* Document = FMemo.document();
    if (Document->revision() != FCopyRevision) {
        // The text changed under the copy: it is copied again once typing pauses.
        FCopying = false;
        TextChanged();
        return;
    }
    QElapsedTimer Slice;
    Slice.start();
    while (FNextBlock.isValid()) {
        Append(FCopy, Utf8FromEditorText(FNextBlock.text()));
        FNextBlock = FNextBlock.next();
        if (FNextBlock.isValid()) {
            Append(FCopy, "\r\n");
        }
        if (Slice.elapsed() >= SliceMs) {
            // A timer, not a posted call: the loop handles its other timers and input first.
            QTimer::singleShot(0, this, &TRecoveryJournal::CopySlice);
            return;
        }
    }
    FCopying = false;
    StartWrite(std::exchange(FCopy, {}));
}

void TRecoveryJournal::StartWrite(QList<QByteArray> Pieces)
{
    if (FWriting.isRunning()) {
        FPending = std::move(Pieces);
        return;
    }
    const std::optional<size_t> Last = FLastWritten;
    FWriting =
        QtConcurrent::run([this, Pieces = std::move(Pieces), Last]() -> std::optional<size_t> {
            const size_t Hash = HashOf(Pieces);
            if (Last == Hash) {
                return Hash;
            }
            return FJournal.Write(Pieces) ? std::optional(Hash) : std::nullopt;
        });
    auto* Watcher = new QFutureWatcher<std::optional<size_t>>(this);
    connect(Watcher, &QFutureWatcherBase::finished, this, [this, Watcher] {
        Watcher->deleteLater();
        WriteEnded();
    });
    Watcher->setFuture(FWriting);
}

void TRecoveryJournal::WriteEnded()
{
    if (const std::optional<size_t> Written = FWriting.result()) {
        FLastWritten = Written;
        emit this->Written();
    }
    if (FPending) {
        StartWrite(*std::exchange(FPending, std::nullopt));
    }
}

bool TRecoveryJournal::Restore()
{
    const bool Restored = FJournal.TakeOverLeftOne([this](const QString& Path) {
        // A journal that is no readable file never will be; one that fails to load from a
        // readable file is too large for the memory now, and kept for a later start.
        const QFileInfo Journal(Path);
        if (!Journal.isFile() || !Journal.isReadable()) {
            return TJournal::TRestored::Damaged;
        }
        try {
            FMemo.ReplaceWholeText(ReadDocument(Path));
        } catch (const EFailure&) {
            return TJournal::TRestored::TooLarge;
        }
        return TJournal::TRestored::Done;
    });
    if (Restored) {
        FMemo.moveCursor(QTextCursor::End);
        FMemo.document()->clearUndoRedoStacks();
        // The restored text is this run's journal already.
        FQuiet.stop();
        FLongest.stop();
    }
    return Restored;
}

void TRecoveryJournal::Flush()
{
    if (!FJournal.IsActive()) {
        return;
    }
    FWriting.waitForFinished();
    if (FQuiet.isActive() || FLongest.isActive() || FCopying || FPending) {
        FQuiet.stop();
        FLongest.stop();
        FCopying = false;
        FPending.reset();
        FJournal.Write({Utf8FromEditorText(FMemo.HeldText())});
    }
}

void TRecoveryJournal::Discard()
{
    FQuiet.stop();
    FLongest.stop();
    FCopying = false;
    FPending.reset();
    FWriting.waitForFinished();
    FJournal.Discard();
}
