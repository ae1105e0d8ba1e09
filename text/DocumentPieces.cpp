// The document's text read straight out of its buffer, a piece at a time, for saving (Qt's
// private document structure).

#include "DocumentPieces.h"

#include <QtGui/private/qtextdocument_p.h>
#include <QString>
#include <QTextDocument>
#include <algorithm>
#include <cstring>

namespace {
// How many fragments ahead of the one read the walk asks the processor to load. A document
// opened or typed in order keeps its fragments in that order in the fragment map's array, but
// the walk from one to the next waits for each load in turn: asking for the ones ahead made
// walking a 10 MB post's 68,000 fragments take 0.5 ms instead of 2.7 ms once they had left
// the cache (0.35 ms instead of 0.7 ms while they were in it).
constexpr uint FragmentsAhead = 16;

// Asks the processor to load what Address points at, where the compiler can say so.
void Prefetch(const void* Address)
{
#if defined(__GNUC__)
    __builtin_prefetch(Address);
#else
    (void)Address;
#endif
}

// A piece filled from the document's fragments and handed on whenever full.
class TPiece {
public:
    explicit TPiece(const std::function<bool(QStringView Piece)>& Take)
        : FTake(Take), FUnits(DocumentPieceCharacters, Qt::Uninitialized)
    {
    }

    bool Add(const QChar* From, qsizetype Count)
    {
        while (Count > 0) {
            const qsizetype Copied = std::min(Count, FUnits.size() - FFilled);
            std::memcpy(FUnits.data() + FFilled, From, size_t(Copied) * sizeof(QChar));
            FFilled += Copied;
            From += Copied;
            Count -= Copied;
            if (FFilled == FUnits.size() && !HandOn()) {
                return false;
            }
        }
        return true;
    }

    // Hands on what is left.
    bool Finish() { return FFilled == 0 || FTake(QStringView(FUnits).first(FFilled)); }

private:
    // Hands on the full piece; a high half of a character at its end waits for its low half
    // at the start of the next.
    bool HandOn()
    {
        const bool Holding = FUnits[FFilled - 1].isHighSurrogate();
        if (!FTake(QStringView(FUnits).first(FFilled - qsizetype(Holding)))) {
            return false;
        }
        FUnits[0] = FUnits[FFilled - 1];
        FFilled = qsizetype(Holding);
        return true;
    }

    const std::function<bool(QStringView Piece)>& FTake;
    QString FUnits;
    qsizetype FFilled = 0;
};
}  // namespace

bool EachDocumentPiece(const QTextDocument& Document, const std::vector<int>& LeftOut,
                       const std::function<bool(QStringView Piece)>& Take)
{
    const QTextDocumentPrivate* const Private = QTextDocumentPrivate::get(&Document);
    // A copy that shares the buffer: nothing is copied while the document does not change.
    const QString Buffer = Private->buffer();
    // The document counts one more character than its text: the last block's end.
    const int End = Private->length() - 1;
    const auto& Fragments = Private->fragmentMap();
    // Every index below the count of fragments lies in the map's array.
    const uint Indices = uint(Fragments.numNodes());
    TPiece Piece(Take);
    auto Next = LeftOut.begin();
    int Position = 0;
    for (auto Fragment = Private->begin(); Fragment != Private->end() && Position < End;
         ++Fragment) {
        if (Fragment.n + FragmentsAhead < Indices) {
            Prefetch(Fragments.fragment(Fragment.n + FragmentsAhead));
        }
        const int Size = std::min(int(Fragment.value()->size_array[0]), End - Position);
        // Qt keeps each block separator in a fragment of its own (it never unites one with
        // its neighbours): a separator left out is a whole fragment.
        if (Next != LeftOut.end() && *Next == Position) {
            ++Next;
        } else if (!Piece.Add(Buffer.constData() + Fragment.value()->stringPosition, Size)) {
            return false;
        }
        Position += Size;
    }
    return Piece.Finish();
}
