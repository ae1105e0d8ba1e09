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

// The bytes before the first zero, where a document's text ends; all of them without one.
QByteArrayView BeforeFirstZero(QByteArrayView Bytes);
QStringView BeforeFirstZero(QStringView Text);
