// The recorder that keeps the editor's text in the draft journal at quiet moments, and whole
// at every end the user did not choose.

#include "RecoveryJournal.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextDocument>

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
// After a write that failed, the next is tried after a quiet wait doubled for each failure
// in a row, and never less often than once a minute.
constexpr int MostDoublings = 6;
constexpr int LongestRetryMs = 60'000;

// The longest the event loop spends copying the text at a time, and the size of the pieces
// the copy is made of.
constexpr qint64 SliceMs = 5;
constexpr qsizetype PieceBytes = 1 << 20;
// The characters taken at a time between two looks at the clock: a long paragraph is copied
// in as many slices as a text of short ones.
constexpr int SliceCharacters = 64 * 1024;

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
    : FMemo(Memo), FJournal(Folder), FQuietMs(QuietMs), FLongestMs(LongestMs)
{
    FQuiet.setSingleShot(true);
    FLongest.setSingleShot(true);
    connect(&FQuiet, &QTimer::timeout, this, &TRecoveryJournal::StartCopy);
    connect(&FLongest, &QTimer::timeout, this, &TRecoveryJournal::StartCopy);
    connect(Memo.document(), &QTextDocument::contentsChanged, this, &TRecoveryJournal::TextChanged);
    connect(Memo.document(), &QTextDocument::contentsChange, this, &TRecoveryJournal::FollowChange);
    // The session manager's request to save its clients (a log-out, or a checkpoint) writes
    // the post at once; if the session then ends the program, the journal is kept for the
    // next log-in (eventFilter), and if the log-out is cancelled, the user's close still
    // removes it.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TRecoveryJournal::WriteNow);
    connect(qApp, &QGuiApplication::saveStateRequest, this, &TRecoveryJournal::WriteNow);
    qApp->installEventFilter(this);
}

bool TRecoveryJournal::eventFilter(QObject* Watched, QEvent* Event)
{
    // The session manager ends its clients with a request to quit while their windows are
    // open; the user's own close quits only once the window has closed.
    if (Watched == qApp && Event->type() == QEvent::Quit && FMemo.window()->isVisible()) {
        Keep();
    }
    return false;
}

TRecoveryJournal::~TRecoveryJournal() { FWriting.Wait(); }

void TRecoveryJournal::SetWaits(int Quiet, int Longest)
{
    FQuietMs = Quiet;
    FLongestMs = Longest;
}

int TRecoveryJournal::SizeFactor() const
{
    return int(std::max<qsizetype>(1, FMemo.document()->characterCount() / SmallPost));
}

void TRecoveryJournal::TextChanged()
{
    if (!FJournal.IsActive()) {
        return;
    }
    FQuiet.start(FQuietMs * SizeFactor());
    if (!FLongest.isActive()) {
        FLongest.start(FLongestMs * SizeFactor());
    }
}

void TRecoveryJournal::FollowChange(int Position, int Removed, int Added)
{
    if (FCopiedTo < 0 || Position >= FCopiedTo) {
        // No copy under way, or the change is in the text still to copy, which it takes.
        return;
    }
    // The text copied already misses the change: the copy goes on after it and is copied
    // again once it is written.
    FCopiedTo = Position + Removed <= FCopiedTo ? FCopiedTo + Added - Removed : Position + Added;
    FCopyStale = true;
}

void TRecoveryJournal::StartCopy()
{
    if (FCopiedTo >= 0) {
        // A copy under way is finished, never thrown away: typing cannot starve the journal.
        return;
    }
    FQuiet.stop();
    FLongest.stop();
    FCopy.clear();
    FCopiedTo = 0;
    FCopyStale = false;
    QMetaObject::invokeMethod(this, &TRecoveryJournal::CopySlice, Qt::QueuedConnection);
}

void TRecoveryJournal::CopySlice()
{
    if (FCopiedTo < 0) {
        return;
    }
    // The document counts one more character than its text: the last block's end.
    const int End = FMemo.document()->characterCount() - 1;
    QElapsedTimer Slice;
    Slice.start();
    while (FCopiedTo < End) {
        Append(FCopy, Utf8FromEditorText(FMemo.HeldPiece(FCopiedTo, SliceCharacters)));
        if (FCopiedTo < End && Slice.elapsed() >= SliceMs) {
            // A timer, not a posted call: the loop handles its other timers and input first.
            QTimer::singleShot(0, this, &TRecoveryJournal::CopySlice);
            return;
        }
    }
    FCopiedTo = -1;
    if (FCopyStale) {
        // Copied again once typing pauses, or at the latest after the longest wait.
        TextChanged();
    } else {
        // The copy is the text as it is now.
        FQuiet.stop();
        FLongest.stop();
    }
    StartWrite(std::exchange(FCopy, {}));
}

void TRecoveryJournal::StartWrite(QList<QByteArray> Pieces)
{
    if (FWriting.IsRunning()) {
        FPending = std::move(Pieces);
        return;
    }
    const std::optional<size_t> Last = FLastWritten;
    FWriting = TBackgroundWork<TWriteResult>([this, Pieces = std::move(Pieces), Last] {
        const size_t Hash = HashOf(Pieces);
        if (Last == Hash) {
            return TWriteResult{Hash};
        }
        return FJournal.Write(Pieces) ? TWriteResult{Hash} : TWriteResult{std::nullopt, errno};
    });
    FWriting.OnEnd(this, [this, Write = ++FWrite] { WriteEnded(Write); });
}

void TRecoveryJournal::TakeWrite()
{
    FTaken = FWrite;
    const TWriteResult Result = FWriting.Result();
    Took(Result.Hash, Result.Error);
}

void TRecoveryJournal::WriteEnded(int Write)
{
    // A write started since this one ended tells of its own end, and one that WriteNow
    // waited for was taken there.
    if (Write != FWrite || Write == FTaken || FWriting.IsRunning()) {
        return;
    }
    TakeWrite();
    if (FPending) {
        StartWrite(*std::exchange(FPending, std::nullopt));
    }
}

void TRecoveryJournal::Took(std::optional<size_t> Written, int Error)
{
    if (Written) {
        FLastWritten = Written;
        if (std::exchange(FFailures, 0) > 0) {
            emit WritesAgain();
        }
        emit this->Written();
        return;
    }
    // The journal holds an older text, whole: the whole text is tried again at the next
    // quiet moment, unless typing brings one sooner.
    if (FFailures++ == 0) {
        emit CannotWrite(SystemErrorText(Error));
    }
    if (!FQuiet.isActive() && FCopiedTo < 0 && !FPending) {
        FQuiet.start(std::min(LongestRetryMs, FQuietMs * SizeFactor()
                                                  << std::min(FFailures, MostDoublings)));
    }
}

TJournal::TTakenOver TRecoveryJournal::Restore()
{
    const TJournal::TTakenOver Restored =
        FJournal.TakeOverLeftOne([this](int Handle, const QString& Path) {
            // A journal that opened but fails to load is too large for the memory now, and
            // kept for a later start.
            try {
                FMemo.RestoreWholeText(ReadJournal(Handle, Path));
            } catch (const EFailure&) {
                return TJournal::TRestored::TooLarge;
            }
            return TJournal::TRestored::Done;
        });
    if (Restored.Restored) {
        FMemo.moveCursor(QTextCursor::End);
        FMemo.document()->clearUndoRedoStacks();
        // The restored text is this run's journal already.
        FQuiet.stop();
        FLongest.stop();
    }
    return Restored;
}

void TRecoveryJournal::Keep()
{
    FKept = true;
    WriteNow();
}

void TRecoveryJournal::WriteNow()
{
    if (!FJournal.IsActive()) {
        return;
    }
    FWriting.Wait();
    // The write waited for is taken here, its end ignored when it is told.
    if (FTaken != FWrite) {
        TakeWrite();
    }
    // A journal behind the text always has a timer, a copy or a write under way: a failed
    // write leaves a retry's timer.
    if (FQuiet.isActive() || FLongest.isActive() || FCopiedTo >= 0 || FPending) {
        FQuiet.stop();
        FLongest.stop();
        FCopiedTo = -1;
        FPending.reset();
        const QList<QByteArray> Whole{Utf8FromEditorText(FMemo.HeldText())};
        const bool Done = FJournal.Write(Whole);
        Took(Done ? std::optional(HashOf(Whole)) : std::nullopt, errno);
    }
}

bool TRecoveryJournal::EndOfRun()
{
    if (FKept) {
        return false;
    }
    Discard();
    return true;
}

void TRecoveryJournal::Discard()
{
    FQuiet.stop();
    FLongest.stop();
    FCopiedTo = -1;
    FPending.reset();
    FWriting.Wait();
    FJournal.Discard();
}
