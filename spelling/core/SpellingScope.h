// Which words of a post are prose to check: tags, code, addresses, numbers and
// abbreviations left out.

#pragma once

#include <QList>
#include <QStringView>

// Which words of a post are prose to check for spelling. Not checked: tags and anything
// bracketed that looks like one, the contents of the elements that hold code, addresses or
// identifiers, web and e-mail addresses, numbers, words with digits, abbreviations with full
// stops, words in capitals only (WPS, MU-MIMO, TP-Link's TP) and words with a capital after
// a small letter (OpenWrt, iPhone).

// The element, open at some point of a post, whose contents are not prose. Such an element
// may span lines; only its own closing tag ends it.
enum class TRawElement : int { None, Code, Image, Link, EMail, YouTube, Video, Media };

struct TWordSpan {
    qsizetype Start;
    qsizetype Length;
};

// The words of one line to check, when Open is the element open at the line's start; the
// element open at its end goes to OpenAtEnd.
QList<TWordSpan> WordsToCheck(QStringView Line, TRawElement Open, TRawElement& OpenAtEnd);

// Only the element open at the end of the line: the cheap pass over lines that are not shown.
TRawElement RawElementAfter(QStringView Line, TRawElement Open);
