// The posts the benchmarks open, type into and save: forum text of a given size, and long
// lines with and without spaces.

#pragma once

#include <QByteArray>
#include <QString>

// A generated forum post of about Bytes bytes of UTF-8: Russian and English prose with
// BBCode, in lines of about 200 characters with CR LF breaks, or as one single paragraph.
QByteArray GeneratedPost(qsizetype Bytes, bool SingleParagraph = false);

// A post of about Bytes bytes of Russian prose without markup, in lines of about 200
// characters, with a misspelt word now and then.
QByteArray RussianPost(qsizetype Bytes);

// About Bytes characters of HTML as a browser puts a copied web page on the clipboard:
// paragraphs of spans with the page's computed styles, emphasis, links, a list and a table.
QString WebPageHtml(qsizetype Bytes);

// One line of Bytes letters and digits with nowhere to break it, as a pasted data address.
QByteArray UnbrokenLine(qsizetype Bytes);
