/*
 * Converts line breaks between the editor's paragraph separators and CR LF. The first direction
 * works in place, since its result is never longer than its input; the second counts the breaks
 * first and fills a buffer of exactly the final size.
 */
#include "LineBreaks.h"

#include <cstring>

namespace {
constexpr char16_t Cr = u'\r';
constexpr char16_t Lf = u'\n';
constexpr char16_t ParagraphSeparator = u'\u2029';

// The first CR or LF from Begin on, or End.
const QChar* NextBreak(const QChar* Begin, const QChar* End)
{
    // LF is below CR, so one comparison dismisses every character above CR.
    while (Begin < End &&
           (Begin->unicode() > Cr || (Begin->unicode() != Cr && Begin->unicode() != Lf))) {
        ++Begin;
    }
    return Begin;
}

void Copy(QChar* To, const QChar* From, qsizetype Count)
{
    // An empty text may have no buffer at all, and memmove must not be given a null pointer.
    if (Count > 0) {
        std::memmove(To, From, size_t(Count) * sizeof(QChar));
    }
}
}  // namespace

QString ToParagraphSeparators(QString Text)
{
    QChar* const Data = Text.data();
    const QChar* const End = Data + Text.size();
    QChar* Out = Data;
    const QChar* In = Data;
    while (In < End) {
        const QChar* Break = NextBreak(In, End);
        // Out falls behind In only once a CR LF has shrunk to one character; until then each piece
        // already lies in place.
        if (Out != In) {
            Copy(Out, In, Break - In);
        }
        Out += Break - In;
        if (Break == End) {
            break;
        }
        In = Break + ((Break->unicode() == Cr && Break + 1 < End && Break[1] == Lf) ? 2 : 1);
        *Out++ = QChar(ParagraphSeparator);
    }
    Text.truncate(Out - Data);
    return Text;
}

QString ToCrLf(QStringView Text)
{
    // Each separator grows by one character: five characters with two breaks need seven.
    const qsizetype Breaks = Text.count(QChar(ParagraphSeparator));
    QString Result(Text.size() + Breaks, Qt::Uninitialized);
    QChar* Out = Result.data();
    qsizetype From = 0;
    for (qsizetype At = Text.indexOf(QChar(ParagraphSeparator)); At >= 0;
         At = Text.indexOf(QChar(ParagraphSeparator), From)) {
        Copy(Out, Text.data() + From, At - From);
        Out += At - From;
        *Out++ = QChar(Cr);
        *Out++ = QChar(Lf);
        From = At + 1;
    }
    // The tail after the last separator, or the whole text when there is none.
    Copy(Out, Text.data() + From, Text.size() - From);
    return Result;
}
