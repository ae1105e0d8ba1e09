// The quotation that carries the date and time, in the user's regional formats.

#include "DatedQuote.h"

#include "DateTimePattern.h"

namespace {
constexpr QStringView StampOpening = u"[color=purple][size=1][sub][u]";
// Closes the stamp's tags in reverse order of opening, then leaves the quote tag open for
// QuoteClosing to match.
constexpr QStringView StampClosing = u"[/u][/sub][/size][/color][quote]";
constexpr QStringView QuoteClosing = u"[/quote]";

// The stamp and the quotation's opening tag: the date, then the time, from two readings.
QString StampedOpening(const TRegionalFormats& Formats, const TClock& Clock)
{
    QString Text = StampOpening.toString();
    Text += FormatShortDate(Formats, Clock());
    Text += u' ';
    Text += FormatLongTime(Formats, Clock());
    Text += StampClosing;
    return Text;
}
}  // namespace

void RunDatedQuote(TEditorOperations& Editor, const TFrameString& Frame,
                   const TRegionalFormats& Formats, const TClock& Clock)
{
    if (!Editor.SelectedText().isEmpty()) {
        Frame(StampedOpening(Formats, Clock), QuoteClosing.toString());
        return;
    }
    const int Line = Editor.CaretLine();
    QString LineText = StampedOpening(Formats, Clock);
    LineText += QuoteClosing;
    Editor.InsertLine(Line, LineText);
}
