// The date and time pattern writer on any pattern and moment, against a second writer kept
// deliberately simple: the pattern is cut into elements first, each element's text is taken
// from the moment's parts, and the real writer's output must hold those texts in order. The
// composed time is checked the same way against the three clock values. The pattern lies in
// a buffer of its own size, so that the sanitizer sees any read past its end.

#include <QCoreApplication>
#include <QDateTime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DateTimePattern.h"
#include "RegionalFormats.h"

namespace {
struct TMoment {
    uint16_t Year;
    uint8_t Month, Day, Hour, Minute, Second, Flags;
};

QString Digits(int Value, int Width) { return QString::number(Value).rightJustified(Width, u'0'); }

bool IsAsciiLetter(QChar Ch) { return Ch.unicode() < 128 && Ch.isLetter(); }

// The text each element of the pattern must write, in order.
class TOracle {
public:
    TOracle(const TRegionalFormats& Formats, const QDateTime& At)
        : F(Formats), D(At.date()), T(At.time())
    {
    }

    std::vector<QString> Elements(const QString& Pattern)
    {
        // The hour is on the 12-hour clock when AMPM stands anywhere outside quotes.
        Twelve = false;
        for (qsizetype I = 0; I < Pattern.size(); ++I) {
            if (Pattern[I] == u'"' || Pattern[I] == u'\'') {
                const qsizetype Close = Pattern.indexOf(Pattern[I], I + 1);
                I = Close < 0 ? Pattern.size() : Close;
            } else if (Pattern.mid(I, 4).toUpper() == QStringLiteral("AMPM")) {
                Twelve = true;
            }
        }
        std::vector<QString> Out;
        QChar Last;  // the last letter written outside quotes, in lower case
        for (qsizetype I = 0; I < Pattern.size();) {
            const QChar Ch = Pattern[I];
            if (Ch == u'"' || Ch == u'\'') {
                qsizetype Close = Pattern.indexOf(Ch, I + 1);
                if (Close < 0) {
                    Close = Pattern.size();
                }
                Out.push_back(Pattern.mid(I + 1, Close - I - 1));
                I = Close + 1;
            } else if (Pattern.mid(I, 4).toUpper() == QStringLiteral("AMPM")) {
                Out.push_back(T.hour() < 12 ? F.AmDesignator : F.PmDesignator);
                Last = u'm';
                I += 4;
            } else if (IsAsciiLetter(Ch)) {
                qsizetype Run = 1;
                while (I + Run < Pattern.size() && Pattern[I + Run] == Ch) {
                    ++Run;
                }
                Out.push_back(Element(Ch.toLower(), int(Run), Last == u'h', Pattern.mid(I, Run)));
                Last = Ch.toLower();
                I += Run;
            } else {
                Out.push_back(Ch == u'/'   ? QString(F.DateSeparator)
                              : Ch == u':' ? QString(F.TimeSeparator)
                                           : QString(Ch));
                ++I;
            }
        }
        return Out;
    }

    // The composed time: hours, minutes, seconds, and the designator where it goes.
    QString Time() const
    {
        int Hour = T.hour();
        if (F.TwelveHourClock) {
            Hour = Hour % 12 == 0 ? 12 : Hour % 12;
        }
        const QString Designator = T.hour() < 12 ? F.AmDesignator : F.PmDesignator;
        QString Text = Digits(Hour, F.HourLeadingZero ? 2 : 1) + F.TimeSeparator +
                       Digits(T.minute(), 2) + F.TimeSeparator + Digits(T.second(), 2);
        if (F.TwelveHourClock) {
            Text = F.DesignatorInFront ? Designator + u' ' + Text : Text + u' ' + Designator;
        }
        return Text;
    }

private:
    QString Element(QChar Letter, int Run, bool AfterHour, const QString& Text) const
    {
        const int Weekday = D.dayOfWeek() % 7;  // Sunday first, as the names are
        switch (Letter.unicode()) {
            case u'd':
                return Run == 1   ? QString::number(D.day())
                       : Run == 2 ? Digits(D.day(), 2)
                       : Run == 3 ? F.ShortDayNames[Weekday]
                                  : F.LongDayNames[Weekday];
            case u'm':
                if (AfterHour) {
                    return Run == 1 ? QString::number(T.minute()) : Digits(T.minute(), 2);
                }
                return Run == 1   ? QString::number(D.month())
                       : Run == 2 ? Digits(D.month(), 2)
                       : Run == 3 ? F.ShortMonthNames[D.month() - 1]
                                  : F.LongMonthNames[D.month() - 1];
            case u'y':
                return Run <= 2 ? Digits(D.year() % 100, 2) : Digits(D.year(), 4);
            case u'h': {
                const int Hour = Twelve ? (T.hour() % 12 == 0 ? 12 : T.hour() % 12) : T.hour();
                return Run == 1 ? QString::number(Hour) : Digits(Hour, 2);
            }
            case u's':
                return Run == 1 ? QString::number(T.second()) : Digits(T.second(), 2);
            default:
                return Text;
        }
    }

    const TRegionalFormats& F;
    QDate D;
    QTime T;
    bool Twelve = false;
};

[[noreturn]] void Fail(const QString& What)
{
    std::fprintf(stderr, "%s\n", qPrintable(What));
    std::abort();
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
    const size_t Characters = (Size - sizeof Moment) / 2;
    auto* Pattern = new char16_t[Characters];
    std::memcpy(Pattern, Data + sizeof Moment, Characters * 2);
    const QStringView View(Pattern, qsizetype(Characters));
    const QString Written = FormatPattern(Formats, View, At);
    const QString Time = FormatLongTime(Formats, At);

    TOracle Oracle(Formats, At);
    const std::vector<QString> Expected = Oracle.Elements(View.toString());
    delete[] Pattern;
    qsizetype At16 = 0;
    for (size_t Element = 0; Element < Expected.size(); ++Element) {
        if (Written.mid(At16, Expected[Element].size()) != Expected[Element]) {
            Fail(QStringLiteral("element %1 should write \"%2\"; the writer wrote \"%3\"")
                     .arg(Element)
                     .arg(Expected[Element], Written));
        }
        At16 += Expected[Element].size();
    }
    if (At16 != Written.size()) {
        Fail(QStringLiteral("the writer wrote more: \"%1\"").arg(Written));
    }
    if (Time != Oracle.Time()) {
        Fail(QStringLiteral("the time should read \"%1\"; it reads \"%2\"")
                 .arg(Oracle.Time(), Time));
    }
    return 0;
}
