// Rich text from the clipboard as BBCode: HTML as browsers, LibreOffice and Word put it there.

#include <QElapsedTimer>
#include <QTest>

#include "HtmlToBBCode.h"
#include "TestMain.h"

namespace {
// What Chromium puts around a copied fragment: computed styles on every span.
QString Chromium(const QString& Fragment)
{
    // The markers are plain comments to an HTML parser. The line breaks around them lie outside
    // the fragment and must add none to the BBCode, as the rows built with this wrapper expect.
    return "<html>\r\n<body>\r\n<!--StartFragment-->" + Fragment +
           "<!--EndFragment-->\r\n</body>\r\n</html>";
}

// A span as Chromium writes it, with the page's text colour, font and size.
QString ChromiumSpan(const QString& Text, const QString& More = {})
{
    // More goes after the computed styles because the last declaration of a CSS property wins:
    // "font-weight: 700;" in More overrides the 400 written earlier. The text colour rgb(36, 41,
    // 47) is on every such span, and the rows expect no colour tag for it.
    return "<span style=\"color: rgb(36, 41, 47); font-family: -apple-system, "
           "BlinkMacSystemFont, &quot;Segoe UI&quot;, sans-serif; font-size: 14px; font-style: "
           "normal; font-variant-ligatures: normal; font-weight: 400; letter-spacing: normal; "
           "text-align: start; text-indent: 0px; text-transform: none; white-space: normal; "
           "background-color: rgb(255, 255, 255); text-decoration-thickness: initial; "
           "text-decoration-style: initial; text-decoration-color: initial; display: inline "
           "!important; float: none;" +
           More + "\">" + Text + "</span>";
}

// LibreOffice Writer's document around its paragraphs.
QString LibreOffice(const QString& Body)
{
    // The head carries an empty title and a style sheet, and the body has its own link colours.
    // None of these may leave text or tags in the result, so rows state only what Body should
    // give.
    return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n<html><head>"
           "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/><title>"
           "</title><meta name=\"generator\" content=\"LibreOffice 7.4.7.2 (Linux)\"/>"
           "<style type=\"text/css\">@page { size: 21cm 29.7cm; margin: 2cm }\n p { "
           "line-height: 115%; margin-bottom: 0.25cm; background: transparent }</style></head>"
           "<body lang=\"ru-RU\" link=\"#000080\" vlink=\"#800000\" dir=\"ltr\">" +
           Body + "</body></html>";
}

// Word's document around its paragraphs: namespaces, conditional comments, its own XML.
QString Word(const QString& Body)
{
    // Gathers syntax that a strict reader would trip over: unquoted and single-quoted attribute
    // values, a style sheet inside a comment, and a conditional comment with XML elements in it.
    // Only Body should reach the result.
    return "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
           "xmlns:w=\"urn:schemas-microsoft-com:office:word\">\r\n<head>\r\n<meta "
           "http-equiv=Content-Type content=\"text/html; charset=utf-8\">\r\n<meta "
           "name=Generator content=\"Microsoft Word 15\">\r\n<style>\r\n<!--\r\n /* Font "
           "Definitions */\r\n@font-face {font-family:\"Cambria Math\";}\r\np.MsoNormal "
           "{margin:0cm; font-size:11.0pt;}\r\n-->\r\n</style>\r\n<!--[if gte mso 9]><xml>"
           "\r\n <o:shapedefaults v:ext=\"edit\" spidmax=\"1026\"/>\r\n</xml><![endif]-->"
           "\r\n</head>\r\n\r\n<body lang=RU style='tab-interval:35.4pt'>\r\n"
           "<!--StartFragment-->" +
           Body + "<!--EndFragment-->\r\n</body>\r\n\r\n</html>";
}

// A paragraph of a Word list: its marker in a span Word's own reader ignores.
QString WordItem(int Level, const QString& Marker, const QString& Text)
{
    // Level sets both the margin and the list level: level 2 gives margin-left:72pt and "level2".
    // Marker and Text go in through one two-argument arg() call, so a percent sign with a digit in
    // the marker is not taken for a place to put the text.
    return QString(
               "<p class=MsoListParagraphCxSpMiddle style='margin-left:%1pt;mso-add-space:"
               "auto;text-indent:-18.0pt;mso-list:l0 level%2 lfo1'><![if !supportLists]>"
               "<span style='font-family:Symbol;mso-fareast-font-family:Symbol'><span "
               "style='mso-list:Ignore'>%3<span style='font:7.0pt \"Times New Roman\"'>"
               "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; </span></span></span>"
               "<![endif]>%4<o:p></o:p></p>\r\n")
        .arg(36 * Level)
        .arg(Level)
        .arg(Marker, Text);
}
}  // namespace

class THtmlToBBCodeTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs markup with the exact BBCode expected from it, and converted() runs once per
    // row, so a failing row does not stop the ones after it.
    void converted_data()
    {
        QTest::addColumn<QString>("Html");
        QTest::addColumn<QString>("BBCode");
        // Emphasis, as each program writes it.
        QTest::newRow("browser: strong among computed styles")
            << Chromium(ChromiumSpan("Привет, ") +
                        "<strong style=\"font-weight: 600; color: rgb(36, 41, 47);\">мир</strong>" +
                        ChromiumSpan("!"))
            << "Привет, [b]мир[/b]!";
        // Weight 500 gives no tag while 700 gives bold. The blank at the start of " наклонный"
        // lies inside the span but comes out before the [i], so tags hug the words.
        QTest::newRow("browser: weights and styles in spans")
            << Chromium(ChromiumSpan("полу", "font-weight: 500;") +
                        ChromiumSpan("жирный", "font-weight: 700;") +
                        ChromiumSpan(" наклонный", "font-style: italic;") +
                        ChromiumSpan(" черта", "text-decoration-line: line-through;"))
            << "полу[b]жирный[/b] [i]наклонный[/i] [s]черта[/s]";
        // The element's own style overrides what its tag name implies: the outer b is set to
        // normal weight, and only the inner span with 700 becomes bold.
        QTest::newRow("Google Docs: a bold element that is not bold")
            << "<meta charset=\"utf-8\"><b style=\"font-weight:normal;\" "
               "id=\"docs-internal-guid-1\"><span style=\"font-weight:700\">Да</span> "
               "нет</b>"
            << "[b]Да[/b] нет";
        // Tags open in the order of the markup, so b around i gives [b][i] and i around b gives
        // [i][b]. The italic of the second part stays open past the end of the bold.
        QTest::newRow("bold and italic together, nested as written")
            << "<b><i>оба</i></b> <i><b>оба</b> курсив</i>"
            << "[b][i]оба[/i][/b] [i][b]оба[/b] курсив[/i]";
        // Alignment comes from the align attribute here, and justified text gets no tag. The
        // newlines between the paragraphs in the source add no blank lines to the single break
        // each paragraph makes.
        QTest::newRow("LibreOffice: tags, a font colour, aligned paragraphs")
            << LibreOffice(
                   "<p style=\"line-height: 100%; margin-bottom: 0cm\"><font "
                   "color=\"#ff0000\">Красный</font> и <b>жирный</b> <u>снизу</u> "
                   "<strike>зачёркнут</strike></p>\n<p align=\"center\" style=\"line-height: "
                   "100%; margin-bottom: 0cm\">Центр</p>\n<p align=\"right\" "
                   "style=\"margin-bottom: 0cm\">Справа</p>\n<p align=\"justify\">По "
                   "ширине</p>")
            << "[color=red]Красный[/color] и [b]жирный[/b] [u]снизу[/u] [s]зачёркнут[/s]\n"
               "[center]Центр[/center]\n[right]Справа[/right]\nПо ширине";
        // Both #C00000 and red map to the name red, so the two neighbouring spans and the blank
        // between them share one [color=red] pair. The two blanks of the spacerun shrink to one.
        QTest::newRow("Word: mso styles, spacerun, emphasis and a colour")
            << Word(
                   "<p class=MsoNormal><b><span style='mso-bidi-font-weight:normal'>Жирный"
                   "</span></b><span style='mso-spacerun:yes'>  </span><i>курсив</i> <span "
                   "style='color:#C00000'>тёмно-красный</span> <span style='color:red;"
                   "mso-themecolor:accent2'>красный</span><o:p></o:p></p>\r\n<p "
                   "class=MsoNormal align=center style='text-align:center'>Центр<o:p></o:p>"
                   "</p>\r\n")
            << "[b]Жирный[/b] [i]курсив[/i] [color=red]тёмно-красный красный[/color]\n"
               "[center]Центр[/center]";
        // Three different marker characters all become the same bullet, while "1." is kept as a
        // number. The padding of no-break spaces after a marker becomes one blank, and level 2 is
        // indented by two blanks.
        QTest::newRow("Word: a list of its own paragraphs")
            << Word(WordItem(1, "·", "Первый") + WordItem(2, "o", "Вложенный") +
                    WordItem(1, "§", "Второй") + WordItem(1, "1.", "Номер"))
            << "• Первый\n  • Вложенный\n• Второй\n1. Номер";
        // Blocks.
        QTest::newRow("lists: bullets, numbers from start, nesting")
            << "<ul><li>один</li><li>два<ul><li>вложен</li></ul></li></ul><ol start=\"3\">"
               "<li>три<li>четыре</ol>"
            << "• один\n• два\n  • вложен\n3. три\n4. четыре";
        QTest::newRow("a table: a row a line, cells parted by a tab")
            << "<table><thead><tr><th>Модель</th><th>Цена</th></tr></thead><tbody><tr><td>"
               "<p>A-1</p></td><td>10&nbsp;000 ₽</td></tr><tr><td>B</td><td align=center>"
               "—</td></tr></tbody></table>"
            << QString::fromUtf16(
                   u"[b]Модель[/b]\t[b]Цена[/b]\nA-1\t10\u00A0000 ₽\nB\t—");
        // With an aligned heading the bold pair goes inside the [center] pair, the order in which
        // the expected string fixes it.
        QTest::newRow("headings: lines of their own in bold")
            << "<h2>Заголовок</h2><p>текст</p><h3 style=\"text-align:center\">Ещё</h3>"
            << "[b]Заголовок[/b]\nтекст\n[center][b]Ещё[/b][/center]";
        // Breaks separate the quotation from the text around it, but none is left just inside
        // [quote] or [/quote], where the first and last paragraphs begin and end.
        QTest::newRow("a quotation, and paragraphs in it")
            << "<p>до</p><blockquote><p>один</p><p><b>два</b></p></blockquote><p>после</p>"
            << "до\n[quote]один\n[b]два[/b][/quote]\nпосле";
        // HTML ignores a newline directly after the opening pre tag, so the code starts with its
        // two blanks. The other newlines, the empty line and the tab stay; entities are decoded
        // and the b tags vanish, leaving x.
        QTest::newRow("pre: its text byte for byte, no tags inside")
            << "<p>код:</p><pre>\n  if (a &lt; b) {\n\n      <b>x</b>\t= 1;\n  }</pre>дальше"
            << "код:\n[code]  if (a < b) {\n\n      x\t= 1;\n  }[/code]\nдальше";
        // The same [code] pair serves inline and block use: the code element stays in its line,
        // the monospace div gets its own. The italic inside the code leaves only its text.
        QTest::newRow("inline code and a monospace block")
            << "<p>вызов <code>f(<i>x</i>)</code></p><div style=\"font-family: "
               "monospace\">моно</div>"
            << "вызов [code]f(x)[/code]\n[code]моно[/code]";
        // A br just before the end of a paragraph adds nothing to the paragraph's own break, and
        // the empty paragraph leaves no line. Four breaks between c and d are cut to two newlines,
        // that is one blank line.
        QTest::newRow("paragraphs and breaks: no blank line doubled")
            << "<p>a</p>\n\n<p></p><div><p>b<br></p></div><p>c<br><br><br><br>d</p>"
            << "a\nb\nc\n\nd";
        // Links and images.
        QTest::newRow("links: with text, as their address, mail")
            << "<a href=\"https://example.com/a?b=1&amp;c=2\">пример</a> <a "
               "href=\"https://example.com/\">https://example.com/</a> <a "
               "href=\"mailto:me@example.com\">me@example.com</a> <a "
               "href=\"mailto:you@example.org\">напишите</a>"
            << "[url=https://example.com/a?b=1&c=2]пример[/url] [url]https://example.com/[/url] "
               "[email]me@example.com[/email] [email=you@example.org]напишите[/email]";
        // A bare closing bracket in the address would end the [url=...] tag early, so [ and ] are
        // written as %5B and %5D. Bold is allowed inside the link, its colour is not.
        QTest::newRow("links: bold inside, a colour dropped, a bracket escaped")
            << "<a href=\"http://x.org/[1]\" style=\"color:blue\"><b>жирная</b> ссылка</a>"
            << "[url=http://x.org/%5B1%5D][b]жирная[/b] ссылка[/url]";
        // The four cases are a script address, an anchor within the page, a relative path, which
        // means nothing away from its site, and an anchor with no href. The words stay in all of
        // them.
        QTest::newRow("links a forum cannot use keep their text only")
            << "<a href=\"javascript:alert(1)\">скрипт</a> <a href=\"#top\">наверх</a> <a "
               "href=\"/relative\">путь</a> <a name=\"x\">якорь</a>"
            << "скрипт наверх путь якорь";
        // The alt text appears nowhere in the result, neither for the kept image nor for the
        // dropped ones. The blank before the dropped images goes too, so the line ends at [/img].
        // An image inside a link keeps both pairs, the image innermost.
        QTest::newRow("images: addresses kept, data and local files dropped with their text")
            << "<p>фото: <img src=\"https://i.example.org/a.png\" alt=\"альт\"> <img "
               "src=\"data:image/png;base64,iVBORw0KGgo=\" alt=\"нет\"><img "
               "src=\"file:///C:/Users/me/AppData/Local/Temp/msohtmlclip1/01/clip_image001.png\">"
               "</p><a href=\"https://x.org\"><img src=\"https://x.org/i.png\"></a>"
            << "фото: [img]https://i.example.org/a.png[/img]\n"
               "[url=https://x.org][img]https://x.org/i.png[/img][/url]";
        // Colours.
        QTest::newRow("colours: clear ones named, the page's and unclear ones dropped")
            << "<span style=\"color:#000\">чёрный</span> <span style=\"color: rgb(36, 41, "
               "47)\">почти</span> <span style=\"color:rgb(0, 128, 0)\">зелёный</span> <span "
               "style=\"color:#7cfc00\">салатовый</span> <font color=\"orange\">оранж</font> "
               "<span style=\"color:teal\">бирюза</span> <span "
               "style=\"color:rgba(255,0,0,0.1)\">прозрачный</span> <span "
               "style=\"color:#800080\">фиолет</span> <span "
               "style=\"color:#a52a2a\">коричн</span>"
            << "чёрный почти [color=green]зелёный[/color] [color=Lawngreen]салатовый[/color] "
               "[color=orange]оранж[/color] бирюза прозрачный [color=purple]фиолет[/color] "
               "[color=brown]коричн[/color]";
        // Read together with the next row: white set on the div that holds all the text gives no
        // tag, while white on a single word does. The colour value alone therefore does not
        // decide.
        QTest::newRow("a dark page's white body text is the page's, its red the writer's")
            << "<div style=\"color:#ffffff\">весь текст страницы <span "
               "style=\"color:#ff0000\">красный</span> и ещё</div>"
            << "весь текст страницы [color=red]красный[/color] и ещё";
        // The comparison is case-sensitive, so the spelling of colour names matters: White and
        // Lawngreen take a capital, red and green do not.
        QTest::newRow("a white word among the page's own is kept")
            << "<p>обычный текст и <span style=\"color:white\">белое</span></p>"
            << "обычный текст и [color=White]белое[/color]";
        // Characters and whitespace.
        QTest::newRow("entities, no-break spaces, every character")
            << "&lt;&gt;&amp;&quot;&#39;&#x1F600;&mdash;&#150;&unknown; &amp x&nbsp;&nbsp;y "
               "\u0438\u0306 😀"
            << QString::fromUtf16(u"<>&\"'😀—\u2013&unknown; &amp x\u00A0\u00A0y и\u0306 😀");
        // A run of blanks, tabs and newlines counts as one blank, and it disappears at the start
        // or end of a line. The blank in "<span> c" follows the paragraph's break, so the second
        // line starts with c.
        QTest::newRow("whitespace collapsed as a page shows it")
            << "<p>\n   a  \t b\r\n  </p><span> c</span> <span>d </span>"
            << "a b\nc d";
        // Covers several ways of hiding: display:none, the hidden attribute, Word's mso-hide:all,
        // and elements left out by name, such as button and noscript. The b tags inside the script
        // string and the comment must not count as markup.
        QTest::newRow("scripts, styles, comments and hidden parts never reach the text")
            << "<style>p{color:red}</style><script>var a = '<b>x</b>';</script><!-- "
               "<b>comment</b> --><div style=\"display:none\">скрыто</div><span "
               "hidden>нет</span><p>видно<span style='mso-hide:all'>не</span></p>"
               "<button>Copy</button><noscript>js</noscript>"
            << "видно";
        // Malformed input.
        QTest::newRow("wrong nesting and unclosed tags stay balanced")
            << "<b>жирный <i>оба</b> курсив?</i> <p>открыт <a href=\"http://x.org\">ссылка"
            << "[b]жирный [i]оба[/i][/b] курсив?\nоткрыт [url=http://x.org]ссылка[/url]";
        // A "<" opens a tag only when what follows can start one, so "< b", "<>" and "<3" stay as
        // text. The last tag has no end before the input stops and is dropped together with the
        // blank before it.
        QTest::newRow("stray angle brackets and a cut tag")
            << "a < b and c <> d <3 <b>e</b> <a href=\"http://x"
            << "a < b and c <> d <3 [b]e[/b]";
        QTest::newRow("an empty fragment gives nothing")
            << Chromium("<span style=\"color:red\"> </span><img src=\"data:x\">") << "";
    }

    // Each rule of the conversion, on what each program puts on the clipboard.
    void converted()
    {
        QFETCH(QString, Html);
        QFETCH(QString, BBCode);
        // Compares the whole string, so a stray blank, line break or doubled tag fails the row
        // just as a wrong word does.
        QCOMPARE(HtmlToBBCode(Html), BBCode);
    }

    // Starts gives only the beginning of the result, since the full output for these inputs is
    // awkward to write out. The balance, size and time checks in hostileInputBounded() cover the
    // rest.
    void hostileInputBounded_data()
    {
        QTest::addColumn<QString>("Html");
        QTest::addColumn<QString>("Starts");
        // A bold element inside bold adds nothing, so a million nested ones come out as a single
        // [b] directly before the x.
        QTest::newRow("a million bold tags never closed")
            << QString("<b>").repeated(1'000'000) + "x"
            << "[b]x";
        // Four elements repeated 50,000 times make 200,000 open levels, none of them closed. A
        // converter that recurses once per level could run out of stack here.
        QTest::newRow("deep nesting of every kind")
            << QString("<div><blockquote><span style='color:red'><i>").repeated(50'000) + "y"
            << "[quote]";
        // No end tag here has a start tag to match, so none may produce a closing tag or a blank
        // line before the z.
        QTest::newRow("a million end tags of nothing")
            << QString("</p></b>").repeated(1'000'000) + "z"
            << "z";
        // The quoted address runs to the end of the input. Four million characters returned as
        // text would break the size limit, and a rescan from each position would break the time
        // limit.
        QTest::newRow("one tag that never ends")
            << "<a href='" + QString("h").repeated(4'000'000) << "";
    }

    // Hostile or huge markup converts in time linear in its length, balanced.
    void hostileInputBounded()
    {
        QFETCH(QString, Html);
        QFETCH(QString, Starts);
        QElapsedTimer Timer;
        Timer.start();
        const QString BBCode = HtmlToBBCode(Html);
        // The limit is loose enough for slow machines but still catches quadratic work: a million
        // tags would then cost about 10^12 steps. The input was built before the timer started, so
        // only the conversion counts.
        QVERIFY2(Timer.elapsed() < 20'000, qPrintable(QString::number(Timer.elapsed())));
        QVERIFY(BBCode.startsWith(Starts));
        // The inputs leave their elements open, so equal counts show that the converter closed
        // what it opened.
        QCOMPARE(BBCode.count(u"[quote]"), BBCode.count(u"[/quote]"));
        QCOMPARE(BBCode.count(u"[b]"), BBCode.count(u"[/b]"));
        // Bounds the nesting that is written out: one [quote][/quote] pair is 15 characters, so
        // 50,000 of them would already take 750,000.
        QVERIFY(BBCode.size() < 100'000);
    }
};

TAGSMITH_TEST_MAIN(THtmlToBBCodeTest)
#include "tst_HtmlToBBCode.moc"
