// The date and time pattern writer on any pattern and moment: it must not crash or read past
// the pattern, and it must write nothing but the pattern's own characters, digits, the
// regional names, designators and separators.

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "DateTimePattern.h"
#include "RegionalFormats.h"

namespace {
struct TMoment {
    uint16_t Year;
    uint8_t Month, Day, Hour, Minute, Second, Flags;
};

void Allow(QSet<QChar>& Allowed, const QString& Text)
{
    for (const QChar Ch : Text) {
        Allowed.insert(Ch);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TMoment Moment{};
    if (Size < sizeof Moment) {
        return 0;
    }
    std::memcpy(&Moment, Data, sizeof Moment);
    const QDateTime At(QDate(1 + Moment.Year % 9999, 1 + Moment.Month % 12, 1 + Moment.Day % 28),
                       QTime(Moment.Hour % 24, Moment.Minute % 60, Moment.Second % 60));
    TRegionalFormats Formats;
    Formats.TwelveHourClock = Moment.Flags & 1;
    Formats.HourLeadingZero = Moment.Flags & 2;
    Formats.DesignatorInFront = Moment.Flags & 4;
    Formats.DateSeparator = u'-';
    Formats.TimeSeparator = u'.';
    // The pattern is the rest of the input, two bytes a character, in a buffer of its own
    // size, so that the sanitizer sees any read past its end.
    const size_t Characters = (Size - sizeof Moment) / 2;
    auto* Pattern = new char16_t[Characters];
    std::memcpy(Pattern, Data + sizeof Moment, Characters * 2);
    const QStringView View(Pattern, qsizetype(Characters));

    // The composed time pattern is written too: its own characters count as the pattern's.
    QSet<QChar> Allowed;
    Allow(Allowed, View.toString());
    Allow(Allowed, Formats.TimePattern());
    Allow(Allowed, QStringLiteral("0123456789-."));
    Allow(Allowed, Formats.AmDesignator + Formats.PmDesignator);
    for (const QString& Name : Formats.ShortMonthNames)
        Allow(Allowed, Name);
    for (const QString& Name : Formats.LongMonthNames)
        Allow(Allowed, Name);
    for (const QString& Name : Formats.ShortDayNames)
        Allow(Allowed, Name);
    for (const QString& Name : Formats.LongDayNames)
        Allow(Allowed, Name);

    const QString Written = FormatPattern(Formats, View, At) + FormatLongTime(Formats, At);
    delete[] Pattern;
    for (const QChar Ch : Written) {
        if (!Allowed.contains(Ch)) {
            std::abort();
        }
    }
    return 0;
}
