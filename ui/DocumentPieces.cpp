#include "DocumentPieces.h"

#include <QtGui/private/qtextdocument_p.h>
#include <QString>
#include <QTextDocument>
#include <algorithm>
#include <cstring>

namespace {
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
    TPiece Piece(Take);
    auto Next = LeftOut.begin();
    int Position = 0;
    for (auto Fragment = Private->begin(); Fragment != Private->end() && Position < End;
         ++Fragment) {
        const QChar* Characters = Buffer.constData() + Fragment.value()->stringPosition;
        const int FragmentEnd = std::min(Position + int(Fragment.value()->size_array[0]), End);
        while (Position < FragmentEnd) {
            const bool Leaving = Next != LeftOut.end() && *Next < FragmentEnd;
            const int Until = Leaving ? *Next : FragmentEnd;
            if (!Piece.Add(Characters, Until - Position)) {
                return false;
            }
            Characters += Until - Position + int(Leaving);
            Position = Until + int(Leaving);
            Next += int(Leaving);
        }
    }
    return Piece.Finish();
}
