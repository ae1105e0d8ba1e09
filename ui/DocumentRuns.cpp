/*
 * Walks a document's text as views of its buffer, joining fragments that touch there into longer
 * runs, and re-cuts a series of views so that no surrogate pair is split between two. A false from
 * Take ends the work at once.
 */
#include "DocumentRuns.h"

#include <QtGui/private/qtextdocument_p.h>
#include <QTextDocument>

bool EachDocumentRun(const QTextDocument& Document,
                     const std::function<bool(QStringView Run, int Position)>& Take)
{
    const QTextDocumentPrivate* const Private = QTextDocumentPrivate::get(&Document);
    // A copy that shares the buffer: nothing is copied while the document does not change.
    const QString Buffer = Private->buffer();
    // The document counts one more character than its text: the last block's end.
    const int End = Private->length() - 1;
    int RunStart = 0;
    int RunPosition = 0;
    int RunLength = 0;
    int Position = 0;
    for (auto Fragment = Private->begin(); Fragment != Private->end() && Position < End;
         ++Fragment) {
        const int Start = Fragment.value()->stringPosition;
        const int Length = std::min(int(Fragment.value()->size_array[0]), End - Position);
        // Fragments at 0 with 5 characters and at 5 with 3 make one run of 8; one at 20 then
        // starts a new run at position 8.
        if (Start != RunStart + RunLength) {
            if (RunLength > 0 &&
                !Take(QStringView(Buffer).sliced(RunStart, RunLength), RunPosition)) {
                return false;
            }
            RunStart = Start;
            RunPosition = Position;
            RunLength = 0;
        }
        RunLength += Length;
        Position += Length;
    }
    return RunLength == 0 || Take(QStringView(Buffer).sliced(RunStart, RunLength), RunPosition);
}

bool TWholeCharacters::Add(QStringView View)
{
    if (View.isEmpty()) {
        return true;
    }
    // For "a" + high, then low + "b", Take gets "a", the pair out of FPair, then "b". A high half
    // with no low half after it goes on alone.
    if (FHolding) {
        FHolding = false;
        const bool Paired = View.front().isLowSurrogate();
        if (Paired) {
            FPair[1] = View.front();
            View = View.sliced(1);
        }
        if (!FTake(QStringView(FPair.data(), Paired ? 2 : 1))) {
            return false;
        }
        if (View.isEmpty()) {
            return true;
        }
    }
    if (View.back().isHighSurrogate()) {
        FPair[0] = View.back();
        FHolding = true;
        View.chop(1);
    }
    return View.isEmpty() || FTake(View);
}

bool TWholeCharacters::Finish()
{
    // The flag is cleared first, so a second call hands on nothing.
    return !std::exchange(FHolding, false) || FTake(QStringView(FPair.data(), 1));
}
