#include "Posts.h"

#include <QString>
#include <array>

namespace {
const std::array<QString, 6> Sentences{
    QStringLiteral("Съешь же ещё этих мягких [b]французских[/b] булок, да выпей чаю. "),
    QStringLiteral("The quick brown fox jumps over the [i]lazy[/i] dog once again. "),
    QStringLiteral(
        "[quote=Vestrel]В чащах юга жил бы цитрус? Да, но фальшивый экземпляр![/quote] "),
    QStringLiteral("Pack my box with [color=red]five dozen[/color] liquor jugs, said the clerk. "),
    QStringLiteral("Широкая электрификация южных губерний даст мощный толчок подъёму хозяйства. "),
    QStringLiteral("[url=http://www.quorvi.ru/]How vexingly quick daft zebras jump[/url] today. "),
};
constexpr qsizetype LineLength = 200;
}  // namespace

QByteArray GeneratedPost(qsizetype Bytes, bool SingleParagraph)
{
    QByteArray Post;
    Post.reserve(Bytes + LineLength * 4);
    QString Line;
    for (std::size_t Next = 0; Post.size() < Bytes; Next = (Next + 1) % Sentences.size()) {
        Line += Sentences[Next];
        if (Line.size() >= LineLength) {
            Post += Line.trimmed().toUtf8();
            Post += SingleParagraph ? " " : "\r\n";
            Line.clear();
        }
    }
    return Post;
}

QByteArray UnbrokenLine(qsizetype Bytes)
{
    static constexpr char Alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray Line(Bytes, Qt::Uninitialized);
    for (qsizetype At = 0; At < Bytes; ++At) {
        Line[At] = Alphabet[(At * 7 + At / 61) % (sizeof Alphabet - 1)];
    }
    return Line;
}
