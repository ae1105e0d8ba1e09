#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <functional>

// Hands a text's pieces, in the editor's form, to the function it is given, in order; stops
// when that function returns false, and says whether it went to the end.
using TGivePieces = std::function<bool(const std::function<bool(QStringView Piece)>& Add)>;

// Encodes the pieces that Give hands over as EachUtf8PieceOfEditorText does, on a thread of
// its own, and hands their bytes to Take in order: the thread that gives the pieces (the
// editor's, the only one that may read it) takes the next piece while the ones before are
// encoded and written, so that the three overlap. At most a few pieces wait between the two
// threads, so memory stays constant however large the text. Take runs on the encoding thread,
// one call at a time; false when Give or Take returned false.
bool EachUtf8PieceOverlapped(const TGivePieces& Give,
                             const std::function<bool(QByteArrayView Bytes)>& Take);
