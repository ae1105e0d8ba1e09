// The user's regional date and time formats, read from the system's locale.

#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <array>
#include <cstddef>

// The user's regional date and time values that the dated quotation writes with.
// Default-constructed, every value holds its fallback.
struct TRegionalFormats {
    // In the pattern language of FormatPattern: d m y letters, "/" for the date separator.
    QString ShortDatePattern = QStringLiteral("m/d/yy");
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QString AmDesignator = QStringLiteral("am");
    QString PmDesignator = QStringLiteral("pm");
    bool HourLeadingZero = false;
    bool TwelveHourClock = true;
    bool DesignatorInFront = false;
    std::array<QString, 12> ShortMonthNames{
        QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
        QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
        QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    std::array<QString, 12> LongMonthNames{
        QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
        QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
        QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    // Sunday first.
    std::array<QString, 7> ShortDayNames{
        QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
        QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")};
    std::array<QString, 7> LongDayNames{QStringLiteral("Sunday"),   QStringLiteral("Monday"),
                                        QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"),
                                        QStringLiteral("Thursday"), QStringLiteral("Friday"),
                                        QStringLiteral("Saturday")};

    // The time pattern composed from the clock values: hours, minutes and seconds, with
    // the designator in front or behind on the 12-hour clock.
    QString TimePattern() const;

    bool operator==(const TRegionalFormats&) const = default;
};

// A date pattern of Qt's (QLocale::dateFormat) in the pattern language of FormatPattern:
// M becomes m, d and y stay, literal text is quoted. Empty for an empty pattern.
QString DatePatternOfQt(QStringView QtPattern);

// The values as a locale gives them; any value the locale cannot give keeps its fallback.
TRegionalFormats RegionalFormatsOf(const QLocale& Locale);

// Where Qt's day of the week (Monday 1 to Sunday 7) stands in the day names, which start
// with Sunday.
constexpr std::size_t DayNameIndex(int QtDayOfWeek) { return std::size_t(QtDayOfWeek % 7); }
