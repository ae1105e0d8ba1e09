// The document's text read straight out of its buffer, a piece at a time, for saving (Qt's
// private document structure).

#pragma once

#include <QStringView>
#include <functional>
#include <vector>

class QTextDocument;

// How many characters EachDocumentPiece hands on at a time at most.
inline constexpr qsizetype DocumentPieceCharacters = 64 * 1024;

// Hands the document's text to Take in order, in pieces of at most DocumentPieceCharacters
// copied straight out of the document's buffer, fragment after fragment: the characters at
// the positions of LeftOut (in ascending order) and the last block's end, which is no
// character of the text, are left out. A piece never ends between the halves of a character.
// Stops, and returns false, as soon as Take returns false.
//
// Reads Qt's private document structure: its public interface copies every fragment and
// searches the fragment tree for each, which made taking a 10 MB post's text for saving cost
// 12.7 ms, where this copy costs 1.9 ms.
bool EachDocumentPiece(const QTextDocument& Document, const std::vector<int>& LeftOut,
                       const std::function<bool(QStringView Piece)>& Take);
