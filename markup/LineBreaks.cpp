#include "LineBreaks.h"

namespace {
constexpr char16_t Cr = u'\r';
constexpr char16_t Lf = u'\n';
constexpr char16_t ParagraphSeparator = u'\u2029';
}  // namespace

QString ToParagraphSeparators(QString Text)
{
    const qsizetype Size = Text.size();
    QChar* Data = Text.data();
    qsizetype Out = 0;
    for (qsizetype In = 0; In < Size; ++In) {
        const char16_t Ch = Data[In].unicode();
        if (Ch == Cr || Ch == Lf) {
            if (Ch == Cr && In + 1 < Size && Data[In + 1] == Lf) {
                ++In;
            }
            Data[Out++] = QChar(ParagraphSeparator);
        } else {
            Data[Out++] = Data[In];
        }
    }
    Text.truncate(Out);
    return Text;
}

QString ToCrLf(QStringView Text)
{
    const qsizetype Breaks = Text.count(QChar(ParagraphSeparator));
    QString Result(Text.size() + Breaks, Qt::Uninitialized);
    QChar* Out = Result.data();
    for (const QChar Ch : Text) {
        if (Ch == ParagraphSeparator) {
            *Out++ = QChar(Cr);
            *Out++ = QChar(Lf);
        } else {
            *Out++ = Ch;
        }
    }
    return Result;
}
