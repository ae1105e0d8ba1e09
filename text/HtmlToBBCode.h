// Rich text from the clipboard (a web page's, a word processor's HTML) as the program's BBCode.

#pragma once

#include <QString>
#include <QStringView>

// The text of the HTML with its formatting in the program's own tags only, properly nested:
// bold, italic, underline, strike, a clear colour, centred and right-aligned paragraphs,
// quotations, code, links, addresses and images; paragraphs, list items and table rows as
// lines (line breaks '\n'). Fonts, sizes, backgrounds, scripts, styles and hidden parts are
// dropped. Any input gives a result, in time linear in its length.
QString HtmlToBBCode(QStringView Html);
