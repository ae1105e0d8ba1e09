// Decoding a document file's bytes: a byte-order mark's encoding, UTF-8, or Windows-1251,
// whole or a chunk at a time.

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <limits>

// The most characters the editor can hold: its positions are 32-bit, and its document counts
// one character more than its text.
inline constexpr qsizetype LargestEditorText = std::numeric_limits<int>::max() - 1;

// The text of a document file's bytes, every byte accounted for. A file that starts with a
// UTF-32 or UTF-16 byte-order mark is read in that encoding, without the mark, when it is
// whole and valid (no lone surrogate). Otherwise the
// bytes before the first zero byte choose: valid UTF-8 is read as UTF-8 (a byte-order mark
// stays a character, so that it saves back unchanged), anything else as Windows-1251, every
// byte one character. Zero bytes and line breaks are left as they are.
QString DecodeDocument(QByteArrayView Bytes);

// True when the bytes begin with a UTF-16 or UTF-32 byte-order mark: zero bytes are part of
// such a text, which is decoded whole.
bool HasEncodingMark(QByteArrayView Bytes);

// Decodes unmarked bytes as they are read, a chunk at a time, into the text that
// DecodeDocument gives for all of them where they are valid UTF-8: no copy of the bytes is
// held. Where they are not, the text is Windows-1251, which AppendWindows1251 decodes the
// same way.
class TUtf8Reading {
public:
    // What a byte that is no UTF-8 does: stop the reading, or become one replacement
    // character (U+FFFD) in a reading that goes on.
    enum class TBadBytes { Stop, Replace };
    explicit TUtf8Reading(TBadBytes BadBytes = TBadBytes::Stop) : FBadBytes(BadBytes) {}

    // Decodes the chunk, except for a character it leaves unfinished; false, from the first
    // invalid byte on, when the bytes are no UTF-8 and bad bytes stop the reading.
    bool Add(QByteArrayView Chunk);
    // The text, once every chunk is added; false when the last character is unfinished and
    // bad bytes stop the reading.
    bool Finish();
    QString TakeText() { return std::move(FText); }
    // The characters decoded so far.
    qint64 Characters() const { return FText.size(); }

private:
    bool Decode(QByteArrayView Bytes);
    bool GoesOn() const { return FValid || FBadBytes == TBadBytes::Replace; }
    TBadBytes FBadBytes;
    QString FText;
    QByteArray FUnfinished;
    bool FValid = true;
};

// Appends the characters of Windows-1251 bytes, each byte one character.
void AppendWindows1251(QString& Text, QByteArrayView Bytes);

// The bytes before the first zero, where a document's text ends; all of them without one.
QByteArrayView BeforeFirstZero(QByteArrayView Bytes);
QStringView BeforeFirstZero(QStringView Text);
