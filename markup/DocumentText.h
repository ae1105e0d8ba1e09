#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The text of a document file: the bytes up to the first zero byte, read as UTF-8 when
// they are valid UTF-8 (a byte-order mark stays a character) and as Windows-1251 otherwise,
// every byte one character. Line breaks are left as they are.
QString DecodeDocument(QByteArrayView Bytes);

// The bytes of a document file: the text in UTF-8, nothing added. A paragraph separator
// (U+2029), which is how the editor holds a line break, is written as CR LF, so the
// editor's text can be encoded without first making a copy of it with CR LF.
QByteArray EncodeDocument(QStringView Text);
