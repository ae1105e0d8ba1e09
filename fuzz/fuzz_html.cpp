// The clipboard's HTML as BBCode on any bytes: with every bracket taken out of the input (and
// no numeric reference in it), each bracket of the result is one of the program's tags, and
// they nest properly and all close.

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "HtmlToBBCode.h"

namespace {
// The tag's name: "b" of "[b]", "/b" of "[/b]", "url" of "[url=…]".
QString TagName(QStringView Tag)
{
    const qsizetype Equals = Tag.indexOf(u'=');
    return Tag.mid(1, (Equals < 0 ? Tag.size() - 1 : Equals) - 1).toString();
}

void Fail(const QString& Result, const char* Why)
{
    std::fprintf(stderr, "%s in: %s\n", Why, qPrintable(Result));
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    QString Html = QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size));
    Html.remove(u'[').remove(u']');
    const QString Result = HtmlToBBCode(Html);
    // A numeric reference may stand for a bracket of the text: such input is converted, for
    // the sanitizers, but its brackets prove nothing.
    if (Html.contains(u"&#")) {
        return 0;
    }
    std::vector<QString> Open;
    qsizetype At = 0;
    while ((At = Result.indexOf(u'[', At)) >= 0) {
        const qsizetype End = Result.indexOf(u']', At);
        if (End < 0) {
            Fail(Result, "a tag that does not end");
        }
        const QString Name = TagName(QStringView(Result).mid(At, End - At + 1));
        At = End + 1;
        if (Name == u"img") {
            const qsizetype Close = Result.indexOf(u"[/img]", At);
            const QStringView Address = QStringView(Result).mid(At, Close - At);
            if (Close < 0 || Address.contains(u'[')) {
                Fail(Result, "an image that does not end");
            }
            // A scheme is the same in any case ("HTTPS://").
            if (!Address.startsWith(u"http", Qt::CaseInsensitive) &&
                !Address.startsWith(u"ftp", Qt::CaseInsensitive) && !Address.startsWith(u"//")) {
                Fail(Result, "an image of an address a forum cannot use");
            }
            At = Close + 6;
        } else if (!Name.startsWith(u'/')) {
            Open.push_back(Name);
        } else if (Open.empty() || Open.back() != Name.mid(1)) {
            Fail(Result, "a closing tag of no open tag");
        } else {
            Open.pop_back();
        }
    }
    if (!Open.empty()) {
        Fail(Result, "a tag left open");
    }
    return 0;
}
