#include "RecoveryJournal.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QTextDocument>
#include <QtConcurrent/QtConcurrentRun>

#include "BBMemo.h"
#include "DocumentFiles.h"
#include "EditorText.h"
#include "Failure.h"
#include "SystemText.h"

namespace {
// The pause in typing after which the text is written, and the longest it waits while
// typing goes on, for a post of up to SmallPost characters; a larger post waits as many
// times longer as it is larger, so that writing it never takes a large share of the time.
constexpr int QuietMs = 1000;
constexpr int LongestMs = 3000;
constexpr qsizetype SmallPost = 10'000'000;

// The longest the event loop spends copying the text at a time.
constexpr qint64 SliceMs = 8;
constexpr int BlocksBetweenClockReadings = 256;

// The hash of the bytes, which tells a text equal to the last one written.
size_t HashOf(QByteArrayView Bytes) { return qHash(Bytes, 0x7a67); }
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
    for (int Blocks = 1; FNextBlock.isValid(); ++Blocks) {
        FCopy += Utf8FromEditorText(FNextBlock.text());
        FNextBlock = FNextBlock.next();
        if (FNextBlock.isValid()) {
            FCopy += "\r\n";
        }
        if (Blocks % BlocksBetweenClockReadings == 0 && Slice.elapsed() >= SliceMs) {
            QMetaObject::invokeMethod(this, &TRecoveryJournal::CopySlice, Qt::QueuedConnection);
            return;
        }
    }
    FCopying = false;
    StartWrite(std::exchange(FCopy, QByteArray()));
}

void TRecoveryJournal::StartWrite(QByteArray Bytes)
{
    if (FWriting.isRunning()) {
        FPending = std::move(Bytes);
        return;
    }
    const std::optional<size_t> Last = FLastWritten;
    FWriting = QtConcurrent::run([this, Bytes = std::move(Bytes), Last]() -> std::optional<size_t> {
        const size_t Hash = HashOf(Bytes);
        if (Last == Hash) {
            return Hash;
        }
        return FJournal.Write(Bytes) ? std::optional(Hash) : std::nullopt;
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
        try {
            FMemo.ReplaceWholeText(ReadDocument(Path));
        } catch (const EFailure& Failure) {
            // Not enough memory for it now: kept for a later start; anything else: damaged.
            const bool TooLarge = Failure.Message().endsWith(SystemErrorText(ENOMEM)) ||
                                  Failure.Message().endsWith(SystemErrorText(EFBIG)) ||
                                  !Failure.Message().startsWith(QStringLiteral("Cannot open"));
            return TooLarge ? TJournal::TRestored::TooLarge : TJournal::TRestored::Damaged;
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
        FJournal.Write(Utf8FromEditorText(FMemo.HeldText()));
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
