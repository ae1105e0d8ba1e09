// The writer of dates and times in the user's regional patterns, element by element.

#include "DateTimePattern.h"

#include "AsciiCharacters.h"

namespace {
// Writes a moment by walking a regional pattern once from left to right. FormatPattern builds a
// writer that first scans the whole pattern for AMPM, because the hour, usually written earlier,
// depends on it. Write then calls WriteAt, which takes one quoted text, AMPM, separator, letter
// run or other character, appends its text and returns where to go on. The last letter element is
// remembered between steps, since it decides whether m means minutes or month.
constexpr QStringView Ampm = u"AMPM";

bool IsQuote(QChar Ch) { return Ch == u'"' || Ch == u'\''; }

bool IsAmpmAt(QStringView Pattern, qsizetype At)
{
    // Near the pattern's end mid gives fewer than four characters, which cannot compare equal, so
    // no bounds check is needed.
    return Pattern.mid(At, Ampm.size()).compare(Ampm, Qt::CaseInsensitive) == 0;
}

// Where the quote that opens quoted text at At closes; an unclosed quote runs to the end.
qsizetype ClosingQuote(QStringView Pattern, qsizetype At)
{
    // Only the same kind of quote closes, so an apostrophe inside double quotes is plain text.
    const qsizetype Close = Pattern.indexOf(Pattern[At], At + 1);
    return Close < 0 ? Pattern.size() : Close;
}

// True when the pattern holds an AMPM element outside quoted text.
bool HasAmpm(QStringView Pattern)
{
    for (qsizetype I = 0; I < Pattern.size();) {
        if (IsQuote(Pattern[I])) {
            I = ClosingQuote(Pattern, I) + 1;
        } else if (IsAmpmAt(Pattern, I)) {
            return true;
        } else {
            ++I;
        }
    }
    return false;
}

// Digits is a minimum width: 7 in two digits gives "07", while 12 in one digit stays "12".
QString Number(int Value, qsizetype Digits)
{
    return QStringLiteral("%1").arg(Value, int(Digits), 10, QLatin1Char('0'));
}

class TPatternWriter {
public:
    TPatternWriter(const TRegionalFormats& Formats, QStringView Pattern, const QDateTime& Moment)
        : FFormats(Formats),
          FPattern(Pattern),
          FDate(Moment.date()),
          FTime(Moment.time()),
          FTwelveHour(HasAmpm(Pattern))
    {
    }

    QString Write()
    {
        qsizetype I = 0;
        while (I < FPattern.size()) {
            I = WriteAt(I);
        }
        return FResult;
    }

private:
    // Writes the element or character at I; returns where the next one starts.
    qsizetype WriteAt(qsizetype I)
    {
        const QChar Ch = FPattern[I];
        if (IsQuote(Ch)) {
            const qsizetype Close = ClosingQuote(FPattern, I);
            FResult += FPattern.mid(I + 1, Close - I - 1);
            return Close + 1;
        }
        // Must come before the letter runs, or the M's of AMPM would be written as months.
        if (IsAmpmAt(FPattern, I)) {
            FResult += FTime.hour() < 12 ? FFormats.AmDesignator : FFormats.PmDesignator;
            // An m after AMPM is a month again, even if an hour came earlier.
            FLastLetter = u'm';
            return I + Ampm.size();
        }
        if (Ch == u'/') {
            FResult += FFormats.DateSeparator;
            return I + 1;
        }
        if (Ch == u':') {
            FResult += FFormats.TimeSeparator;
            return I + 1;
        }
        if (!IsAsciiLetter(Ch)) {
            FResult += Ch;
            return I + 1;
        }
        qsizetype End = I + 1;
        while (End < FPattern.size() && FPattern[End] == Ch) {
            ++End;
        }
        WriteElement(FPattern.mid(I, End - I));
        // Separators, quoted text and other characters leave this alone, so in "h:mm" the m still
        // follows h. In "h:mm m" the second run follows m and gives the month.
        FLastLetter = Ch.toLower();
        return End;
    }

    // Writes one run of a letter: its length chooses the form.
    void WriteElement(QStringView Run)
    {
        const qsizetype Count = Run.size();
        switch (Run[0].toLower().unicode()) {
            case u'd':
                WriteDay(Count);
                break;
            case u'm':
                if (FLastLetter == u'h') {
                    FResult += Number(FTime.minute(), Count >= 2 ? 2 : 1);
                } else {
                    WriteMonth(Count);
                }
                break;
            case u'y':
                // For 2005, "yy" gives "05" and "yyy" gives "2005".
                FResult += Count <= 2 ? Number(FDate.year() % 100, 2) : Number(FDate.year(), 4);
                break;
            case u'h':
                FResult += Number(Hour(), Count >= 2 ? 2 : 1);
                break;
            case u's':
                FResult += Number(FTime.second(), Count >= 2 ? 2 : 1);
                break;
            default:
                FResult += Run;
        }
    }

    void WriteDay(qsizetype Count)
    {
        const std::size_t Weekday = DayNameIndex(FDate.dayOfWeek());
        if (Count <= 2) {
            FResult += Number(FDate.day(), Count);
        } else {
            FResult +=
                Count == 3 ? FFormats.ShortDayNames[Weekday] : FFormats.LongDayNames[Weekday];
        }
    }

    void WriteMonth(qsizetype Count)
    {
        // QDate counts months from 1, the name lists are indexed from 0.
        const auto Month = std::size_t(FDate.month() - 1);
        if (Count <= 2) {
            FResult += Number(FDate.month(), Count);
        } else {
            FResult +=
                Count == 3 ? FFormats.ShortMonthNames[Month] : FFormats.LongMonthNames[Month];
        }
    }

    int Hour() const
    {
        const int Hour24 = FTime.hour();
        if (!FTwelveHour) {
            return Hour24;
        }
        // Hours 0 and 12 both give 12, and 13 gives 1.
        const int Hour12 = Hour24 % 12;
        return Hour12 == 0 ? 12 : Hour12;
    }

    // Held by reference, like the viewed pattern: both must outlive the writer.
    const TRegionalFormats& FFormats;
    QStringView FPattern;
    QDate FDate;
    QTime FTime;
    bool FTwelveHour;
    // In lower case; null until the first letter element, so a leading m is a month.
    QChar FLastLetter;
    QString FResult;
};
}  // namespace

QString FormatPattern(const TRegionalFormats& Formats, QStringView Pattern, const QDateTime& Moment)
{
    // The writer lives only for this expression, so a temporary pattern from the caller lasts long
    // enough.
    return TPatternWriter(Formats, Pattern, Moment).Write();
}

QString FormatShortDate(const TRegionalFormats& Formats, const QDateTime& Moment)
{
    return FormatPattern(Formats, Formats.ShortDatePattern, Moment);
}

QString FormatLongTime(const TRegionalFormats& Formats, const QDateTime& Moment)
{
    return FormatPattern(Formats, Formats.TimePattern(), Moment);
}
