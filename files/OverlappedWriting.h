// The editor's text encoded into chunks on the editor's thread and written on another, so
// that taking, encoding and writing a large post overlap.

#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <functional>

// Hands a text's pieces, in the editor's form, to the function it is given, in order; stops
// when that function returns false, and says whether it went to the end. No piece ends between
// the halves of a character.
using TGivePieces = std::function<bool(const std::function<bool(QStringView Piece)>& Add)>;

// Encodes the pieces that Give hands over as EachUtf8PieceOfEditorText does and hands the
// bytes to Take in order, in chunks of 256 KiB. The thread that gives the pieces (the
// editor's, the only one that may read it) encodes them; the first megabyte is handed to Take
// as it is made, and the rest on a thread of its own, so that taking the text, encoding it and
// writing it overlap. A few chunks wait at most, in buffers that are used again, so memory
// stays constant however large the text. Where no thread can be had, each chunk is handed to
// Take as it is made. Take runs one call at a time; false when Give or Take returned false.
bool EachUtf8PieceOverlapped(const TGivePieces& Give,
                             const std::function<bool(QByteArrayView Bytes)>& Take);
