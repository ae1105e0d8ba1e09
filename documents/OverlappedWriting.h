#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <functional>

// Hands a text's pieces, in the editor's form, to the function it is given, in order; stops
// when that function returns false, and says whether it went to the end. No piece ends between
// the halves of a character.
using TGivePieces = std::function<bool(const std::function<bool(QStringView Piece)>& Add)>;

// Encodes the pieces that Give hands over as EachUtf8PieceOfEditorText does, on the thread
// that gives them (the editor's, the only one that may read it), and hands the bytes to Take
// in order on a thread of its own, so that encoding the next bytes and writing the last
// overlap. The bytes go between the threads in a few buffers that are used again, filled with
// as many pieces as they hold: memory stays constant however large the text or its pieces,
// and however many small pieces there are. Take runs one call at a time; false when Give or
// Take returned false.
bool EachUtf8PieceOverlapped(const TGivePieces& Give,
                             const std::function<bool(QByteArrayView Bytes)>& Take);
