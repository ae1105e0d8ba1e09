#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QTextBlock>
#include <QTimer>
#include <optional>

#include "Journal.h"

class TBBMemo;

// Keeps the editor's text in a recovery journal, so that a post survives every end the user
// did not choose. After the text has changed, once typing pauses (or at the latest a few
// seconds after the first change), the whole text is copied from the editor in slices short
// enough never to hold a keystroke, then encoded and written on another thread; a huge post
// is written less often. A text equal to the last one written is not written again.
class TRecoveryJournal : public QObject {
    Q_OBJECT

public:
    // Journals the editor's text in Folder; made after the editor and gone before it.
    TRecoveryJournal(TBBMemo& Memo, const QString& Folder);
    ~TRecoveryJournal() override;

    // Brings back the newest journal left by a run that no longer runs: the editor shows its
    // text with the caret at its end, nothing selected, nothing to undo. True when it did.
    bool Restore();

    // Writes the text now if it has changed since it was last written, and waits for it: the
    // program is asked to end by the system.
    void Flush();

    // Removes the journal: the user closed the window.
    void Discard();

    // The journal's file.
    QString Path() const { return FJournal.Path(); }

signals:
    // A text has just been written to the journal.
    void Written();

private:
    void TextChanged();
    void StartCopy();
    void CopySlice();
    // Writes the bytes on another thread, or once the write under way has ended.
    void StartWrite(QList<QByteArray> Pieces);
    void WriteEnded();
    // How much longer than for a small post the journal waits for a post of this size.
    int SizeFactor() const;

    TBBMemo& FMemo;
    TJournal FJournal;
    QTimer FQuiet;    // restarted by every change: typing has paused
    QTimer FLongest;  // started by the first change after a write: typing goes on
    // The copy of the text being made, as a saved document would hold it, in pieces that are
    // never copied again as the copy grows, and the block and the document's revision it is
    // at.
    QList<QByteArray> FCopy;
    QTextBlock FNextBlock;
    int FCopyRevision = -1;
    bool FCopying = false;
    // The write under way, which gives the written text's hash, or none when it failed.
    QFuture<std::optional<size_t>> FWriting;
    std::optional<size_t> FLastWritten;
    // A copy made while a write was under way, written next.
    std::optional<QList<QByteArray>> FPending;
};
