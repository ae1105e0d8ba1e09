// The editor's text form: U+2029 line breaks and stand-ins for the characters Qt's document
// cannot hold, and its UTF-8.

#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The text as the editor holds it. A hard line break is Qt's paragraph separator (U+2029).
// Three characters that Qt's document cannot hold as themselves (U+2029, and U+FDD0 and
// U+FDD1, which it takes for frame marks) stand in the editor as three lone low surrogates,
// which no decoded file holds, and are themselves again whenever text leaves the editor. The
// same units right after a high surrogate are halves of characters of their own and stay.
// Every other character is kept as it is.

inline constexpr char16_t EditorLineBreak = u'\u2029';

// Text as the editor takes it: CR LF, a lone CR and a lone LF each one line break; the three
// characters replaced by their stand-ins.
QString ToEditorText(QString Text);

// The editor's text with LineBreak for each line break and every character as itself.
QString FromEditorText(QStringView Text, QStringView LineBreak = u"\r\n");

// The editor's text as a document file holds it: UTF-8, CR LF for each line break, every
// character as itself (FromEditorText(Text).toUtf8()).
QByteArray Utf8FromEditorText(QStringView Text);

// How many bytes Utf8FromEditorText(Text) has, counted without making them.
qint64 Utf8SizeOfEditorText(QStringView Text);

// How many of the editor's characters make one piece of EachUtf8PieceOfEditorText.
inline constexpr qsizetype Utf8PieceCharacters = 256 * 1024;

// Makes the bytes of Utf8FromEditorText(Text) a piece at a time, in a buffer of at most three
// bytes for each of Utf8PieceCharacters, and hands each piece to Take in order: a huge text is
// written without a copy of it. Stops, and returns false, as soon as Take returns false.
bool EachUtf8PieceOfEditorText(QStringView Text,
                               const std::function<bool(QByteArrayView Piece)>& Take);

// Writes the bytes of Utf8FromEditorText(Text) from Out on and returns the end of what it
// wrote: at most three bytes for each of the text's units. A character whose halves the text
// does not hold both is written as U+FFFD.
char* Utf8OfEditorText(QStringView Text, char* Out);

// The same without the processor's vector instructions, as it runs where they are missing.
char* Utf8OfEditorTextPortably(QStringView Text, char* Out);

// True when the editor's text holds a stand-in.
bool HasStandIns(QStringView Text);
