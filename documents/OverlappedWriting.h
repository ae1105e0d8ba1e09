#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <functional>

// Hands a text's pieces, in the editor's form, to the function it is given, in order; stops
// when that function returns false, and says whether it went to the end. No piece ends between
// the halves of a character.
using TGivePieces = std::function<bool(const std::function<bool(QStringView Piece)>& Add)>;

// Encodes the pieces that Give hands over as EachUtf8PieceOfEditorText does and hands the
// bytes to Take in order, on a thread of its own, so that taking the text, encoding it and
// writing it overlap. The thread that gives the pieces (the editor's, the only one that may
// read it) encodes them, and passes a copy of a piece to the writing thread to encode instead
// whenever that would otherwise wait: the two share the encoding however the disk and the
// machine's other work weigh on each. Pieces and bytes go between
// the threads in a few buffers that are used again, so memory stays constant however large
// the text. Take runs one call at a time; false when Give or Take returned false.
bool EachUtf8PieceOverlapped(const TGivePieces& Give,
                             const std::function<bool(QByteArrayView Bytes)>& Take);
