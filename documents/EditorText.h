#pragma once

#include <QByteArray>
#include <QString>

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

// FromEditorText(Text).toUtf8(), made in one pass without the copy of the text with CR LF:
// what a huge text is saved with.
QByteArray Utf8FromEditorText(QStringView Text);

// True when the editor's text holds a stand-in.
bool HasStandIns(QStringView Text);
