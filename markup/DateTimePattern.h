// The writer of dates and times in the user's regional patterns, element by element.

#pragma once

#include <QDateTime>
#include <QString>

#include "RegionalFormats.h"

// Writes the moment in the pattern, read left to right. Runs of one letter (either case)
// form elements: d dd ddd dddd (day, names), m mm mmm mmmm (month, names; minutes after h),
// y yy (two-digit year), yyy and longer (four digits), h hh, s ss, AMPM; "/" and ":" write
// the separators; quoted text is copied without its quotes; anything else stands as itself.
QString FormatPattern(const TRegionalFormats& Formats, QStringView Pattern,
                      const QDateTime& Moment);

// The moment's date in the short date pattern.
QString FormatShortDate(const TRegionalFormats& Formats, const QDateTime& Moment);

// The moment's time of day in the composed time pattern.
QString FormatLongTime(const TRegionalFormats& Formats, const QDateTime& Moment);
