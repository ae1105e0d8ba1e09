// The recorder that keeps the editor's text in the draft journal at quiet moments, and whole
// at every end the user did not choose.

#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

#include "BackgroundWork.h"
#include "Journal.h"

class TBBMemo;

// Keeps the editor's text in a recovery journal, so that a post survives every end the user
// did not choose. After the text has changed, once typing pauses (or at the latest a few
// seconds after the first change), the whole text is copied from the editor in slices short
// enough never to hold a keystroke, then encoded and written on another thread; a huge post
// is written less often. A text equal to the last one written is not written again. A write
// that fails leaves the journal behind the text: it is tried again at quiet moments, waiting
// longer after each failure, and every end the user did not choose writes the whole text.
class TRecoveryJournal : public QObject {
    Q_OBJECT

public:
    // Journals the editor's text in Folder; made after the editor and gone before it.
    TRecoveryJournal(TBBMemo& Memo, const QString& Folder);
    ~TRecoveryJournal() override;

    // Brings back the newest journal left by a run that no longer runs: the editor shows its
    // text with the caret at its end, nothing selected, nothing to undo. Tells whether it
    // did and what is left for later starts.
    TJournal::TTakenOver Restore();

    // Writes the text now if it has changed since it was last written, waiting for it.
    void WriteNow();

    // Writes the text now and keeps the journal when this run ends: the system or the
    // session asks the program to end, and the post must come back at the next start.
    void Keep();

    // At the end of the run: removes the journal unless it is kept (the user closed the
    // window, so the text goes as it always did). True when it was removed.
    bool EndOfRun();

    // The journal's file.
    QString Path() const { return FJournal.Path(); }
    // The folder of another user that keeps the journal off, or none.
    const QString& ForeignFolder() const { return FJournal.ForeignFolder(); }

    // The pause in typing after which the text is written, and the longest it waits while
    // typing goes on, for a small post (tests make them short).
    void SetWaits(int QuietMs, int LongestMs);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

signals:
    // A text has just been written to the journal.
    void Written();
    // The journal could not be written, for the system's reason; told once until it can be
    // again.
    void CannotWrite(const QString& Reason);
    // The journal holds the text again after writes that failed.
    void WritesAgain();

private:
    void TextChanged();
    // Keeps the copy under way in step with a change of the text.
    void FollowChange(int Position, int Removed, int Added);
    void StartCopy();
    void CopySlice();
    // Writes the bytes on another thread, or once the write under way has ended.
    void StartWrite(QList<QByteArray> Pieces);
    void WriteEnded(int Write);
    // Takes the result of the write that has ended.
    void TakeWrite();
    // Takes what a write came to: the hash of the text written, or the error it failed with.
    void Took(std::optional<size_t> Written, int Error);
    void Discard();
    // How much longer than for a small post the journal waits for a post of this size.
    int SizeFactor() const;

    TBBMemo& FMemo;
    TJournal FJournal;
    int FQuietMs;
    int FLongestMs;
    QTimer FQuiet;    // restarted by every change: typing has paused
    QTimer FLongest;  // started by the first change after a write: typing goes on
    // The copy of the text being made, as a saved document would hold it, in pieces that are
    // never copied again as the copy grows; the position it has reached, -1 when no copy is
    // under way; whether a change has hit the text copied already.
    QList<QByteArray> FCopy;
    int FCopiedTo = -1;
    bool FCopyStale = false;
    // The run ends without removing the journal.
    bool FKept = false;
    // What a write came to: the written text's hash, or none and the error it failed with.
    struct TWriteResult {
        std::optional<size_t> Hash;
        int Error = 0;
    };
    // The write under way, its number, and the number of the last one whose result was taken:
    // the end of an earlier one is not this one's.
    TBackgroundWork<TWriteResult> FWriting;
    int FWrite = 0;
    int FTaken = 0;
    std::optional<size_t> FLastWritten;
    // The writes that failed in a row since the journal last held the text.
    int FFailures = 0;
    // A copy made while a write was under way, written next.
    std::optional<QList<QByteArray>> FPending;
};
