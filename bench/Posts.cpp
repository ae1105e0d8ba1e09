// The posts the benchmarks open, type into and save: forum text of a given size, long lines
// with and without spaces, and a web page's HTML to paste.

#include "Posts.h"

#include <QString>
#include <array>
#include <span>

namespace {
// Builds benchmark texts by cycling through fixed sentences or HTML blocks until the requested
// size is reached. The forum posts share one loop that differs only in its sentence table and line
// separator, while the web page wraps the Russian sentences in styled markup. The unbroken line is
// computed character by character instead. Nothing is random, so equal arguments give equal text
// from run to run.
const std::array<QString, 6> MixedSentences{
    QStringLiteral("Съешь же ещё этих мягких [b]французских[/b] булок, да выпей чаю. "),
    QStringLiteral("The quick brown fox jumps over the [i]lazy[/i] dog once again. "),
    QStringLiteral(
        "[quote=Vestrel]В чащах юга жил бы цитрус? Да, но фальшивый экземпляр![/quote] "),
    QStringLiteral("Pack my box with [color=red]five dozen[/color] liquor jugs, said the clerk. "),
    QStringLiteral("Широкая электрификация южных губерний даст мощный толчок подъёму хозяйства. "),
    QStringLiteral("[url=http://www.quorvi.ru/]How vexingly quick daft zebras jump[/url] today. "),
};
// Russian prose only, with a misspelt word in two of its sentences.
const std::array<QString, 4> RussianSentences{
    QStringLiteral(
        "Вчера вечером мы долго обсуждали, как лучше настроить домашний маршрутизатор. "),
    QStringLiteral("Оказалось, что старая прошивка не поддерживает новые стандарты шифрования. "),
    QStringLiteral("После обновления скорость выросла, но появились странные ашибки в журнале. "),
    QStringLiteral("Если у кого-нибудь была такая же проблема, напишите, пожалуйста, как решили. "),
};
// A minimum counted in UTF-16 units, not bytes: a line ends with the sentence that reaches it.
constexpr qsizetype LineLength = 200;

// Adds whole lines only, so the result may exceed Bytes by part of a line, and it ends with a
// separator. A Bytes of zero gives an empty post.
QByteArray PostOf(std::span<const QString> Sentences, qsizetype Bytes, bool SingleParagraph)
{
    QByteArray Post;
    // Room for the last line's overshoot: Cyrillic letters take two bytes each in UTF-8, and a
    // line runs past LineLength by less than one sentence.
    Post.reserve(Bytes + LineLength * 4);
    QString Line;
    for (std::size_t Next = 0; Post.size() < Bytes; Next = (Next + 1) % Sentences.size()) {
        Line += Sentences[Next];
        // The first three mixed sentences have 65, 63 and 78 characters; their sum, 206, closes
        // the first line. Post grows only here, so the loop cannot stop with a partial line
        // pending.
        if (Line.size() >= LineLength) {
            Post += Line.trimmed().toUtf8();
            Post += SingleParagraph ? " " : "\r\n";
            Line.clear();
        }
    }
    return Post;
}
}  // namespace

QByteArray GeneratedPost(qsizetype Bytes, bool SingleParagraph)
{
    return PostOf(MixedSentences, Bytes, SingleParagraph);
}

QByteArray RussianPost(qsizetype Bytes) { return PostOf(RussianSentences, Bytes, false); }

QByteArray UnbrokenLine(qsizetype Bytes)
{
    static constexpr char Alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray Line(Bytes, Qt::Uninitialized);
    for (qsizetype At = 0; At < Bytes; ++At) {
        // Subtracting 1 leaves out the terminating zero, giving 62 characters. Steps of 7 start A,
        // H, O; At / 61 shifts the sequence so that it repeats after 1891 characters instead of
        // 62.
        Line[At] = Alphabet[(At * 7 + At / 61) % (sizeof Alphabet - 1)];
    }
    return Line;
}

// Bytes is compared with UTF-16 units here, so the UTF-8 form is larger. Whole blocks keep the
// tags balanced, and the closing marker comes on top of the requested size.
QString WebPageHtml(qsizetype Bytes)
{
    const QString Span = QStringLiteral(
        "<span style=\"color: rgb(36, 41, 47); font-family: -apple-system, BlinkMacSystemFont, "
        "&quot;Segoe UI&quot;, sans-serif; font-size: 14px; font-weight: 400; white-space: "
        "normal; background-color: rgb(255, 255, 255); display: inline !important;\">");
    const std::array<QString, 4> Blocks{
        QStringLiteral("<p>") + Span + RussianSentences[0] +
            QStringLiteral("</span><strong>жирное слово</strong>") + Span + RussianSentences[1] +
            QStringLiteral("</span></p>\n"),
        QStringLiteral("<p style=\"text-align: center;\">") + Span +
            QStringLiteral("Ссылка: </span><a href=\"https://example.org/page?a=1&amp;b=2\">"
                           "страница</a>") +
            Span + RussianSentences[2] + QStringLiteral("</span></p>\n"),
        QStringLiteral("<ul><li>") + Span + RussianSentences[3] +
            QStringLiteral("</span></li><li><em>второй</em> пункт&nbsp;списка</li></ul>\n"),
        QStringLiteral("<table><tr><td>Модель</td><td>Цена</td></tr><tr><td>A-1</td><td>10 "
                       "000&nbsp;₽</td></tr></table>\n"),
    };
    QString Html = QStringLiteral("<html><body><!--StartFragment-->");
    for (std::size_t Next = 0; Html.size() < Bytes; Next = (Next + 1) % Blocks.size()) {
        Html += Blocks[Next];
    }
    return Html + QStringLiteral("<!--EndFragment--></body></html>");
}
