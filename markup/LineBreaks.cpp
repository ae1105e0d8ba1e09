#include "LineBreaks.h"

namespace {
constexpr char16_t Cr = u'\r';
constexpr char16_t Lf = u'\n';
constexpr char16_t ParagraphSeparator = u'\u2029';
}  // namespace

QString ToParagraphSeparators(QStringView Text)
{
    QString Result;
    Result.reserve(Text.size());
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const char16_t Ch = Text[I].unicode();
        if (Ch == Cr) {
            if (I + 1 < Text.size() && Text[I + 1] == Lf) {
                ++I;
            }
            Result.append(QChar(ParagraphSeparator));
        } else if (Ch == Lf) {
            Result.append(QChar(ParagraphSeparator));
        } else {
            Result.append(QChar(Ch));
        }
    }
    return Result;
}

QString ToCrLf(QStringView Text)
{
    const qsizetype Breaks = Text.count(QChar(ParagraphSeparator));
    if (Breaks == 0) {
        return Text.toString();
    }
    QString Result;
    Result.reserve(Text.size() + Breaks);
    qsizetype From = 0;
    for (qsizetype At = Text.indexOf(QChar(ParagraphSeparator)); At >= 0;
         At = Text.indexOf(QChar(ParagraphSeparator), From)) {
        Result.append(Text.mid(From, At - From));
        Result.append(u"\r\n");
        From = At + 1;
    }
    Result.append(Text.mid(From));
    return Result;
}
