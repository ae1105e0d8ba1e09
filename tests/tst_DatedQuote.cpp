// The dated quotation: regional values read from a locale, the date and time pattern
// writer, and the command in the editor with a fixed clock.

#include <QAction>
#include <QCoreApplication>
#include <QTest>

#include "BBMemo.h"
#include "DateTimePattern.h"
#include "EditorState.h"
#include "MainFormDriver.h"
#include "MainUnit.h"
#include "RegionalFormats.h"
#include "RegionalSettingsWatcher.h"
#include "TestMain.h"

using EditorState::Get;
using EditorState::Set;

namespace {
// The moment is in local time. Impossible values give an invalid QDateTime rather than an error,
// so rows must pass real dates and times.
QDateTime At(int Year, int Month, int Day, int Hour, int Minute, int Second)
{
    return QDateTime(QDate(Year, Month, Day), QTime(Hour, Minute, Second));
}

// The usual settings of Russian-speaking users: dd.mm.yyyy, 24-hour clock, no leading zero.
TRegionalFormats Russian()
{
    // Fields not set here keep the struct's defaults, and the tables rely on them: the rows using
    // these formats expect ':' between hours and minutes and the names Mar and Thursday.
    TRegionalFormats Formats;
    Formats.ShortDatePattern = "dd.mm.yyyy";
    Formats.DateSeparator = '.';
    Formats.TwelveHourClock = false;
    Formats.HourLeadingZero = false;
    return Formats;
}

// Sets only the two designators. The 12-hour clock, the missing leading zero and the designator
// behind the time come from the struct's defaults, so changing a default changes what the rows
// below expect.
TRegionalFormats English()
{
    TRegionalFormats Formats;
    Formats.AmDesignator = "AM";
    Formats.PmDesignator = "PM";
    return Formats;
}
}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot named before the suffix, which then runs once per row. The two names must stay in step.
class TDatedQuoteTest : public QObject {
    Q_OBJECT

private slots:
    void timePattern_data()
    {
        QTest::addColumn<bool>("LeadingZero");
        QTest::addColumn<bool>("TwelveHour");
        QTest::addColumn<bool>("InFront");
        QTest::addColumn<QString>("Pattern");
        QTest::newRow("24h") << false << false << false << "h:mm:ss";
        QTest::newRow("24h, zero") << true << false << false << "hh:mm:ss";
        // The designator's place has meaning on the 12-hour clock only, so here the flag must not
        // bring AMPM into the pattern.
        QTest::newRow("24h ignores the designator's place") << false << false << true << "h:mm:ss";
        QTest::newRow("12h behind") << false << true << false << "h:mm:ss AMPM";
        QTest::newRow("12h behind, zero") << true << true << false << "hh:mm:ss AMPM";
        QTest::newRow("12h in front") << false << true << true << "AMPM h:mm:ss";
        QTest::newRow("12h in front, zero") << true << true << true << "AMPM hh:mm:ss";
    }

    void timePattern()
    {
        QFETCH(bool, LeadingZero);
        QFETCH(bool, TwelveHour);
        QFETCH(bool, InFront);
        QFETCH(QString, Pattern);
        // Only the three flags vary; the pattern is compared as text, before any moment is written
        // with it.
        TRegionalFormats Formats;
        Formats.HourLeadingZero = LeadingZero;
        Formats.TwelveHourClock = TwelveHour;
        Formats.DesignatorInFront = InFront;
        QCOMPARE(Formats.TimePattern(), Pattern);
    }

    void writePattern_data()
    {
        QTest::addColumn<TRegionalFormats>("Formats");
        QTest::addColumn<QString>("Pattern");
        QTest::addColumn<QDateTime>("Moment");
        QTest::addColumn<QString>("Written");
        // Month, day, hour, minute and second are all different single digits (3, 5, 9, 7, 4), so
        // a swapped element or a missing leading zero shows in the result.
        const QDateTime Example = At(2009, 3, 5, 9, 7, 4);  // a Thursday
        TRegionalFormats Zero = Russian();
        Zero.HourLeadingZero = true;
        TRegionalFormats Front = English();
        Front.DesignatorInFront = true;
        // Neither separator is the usual one, so a '/' or ':' copied straight from the pattern
        // would be noticed.
        TRegionalFormats Separators;
        Separators.DateSeparator = '-';
        Separators.TimeSeparator = '.';
        TRegionalFormats RussianNames = Russian();
        // Both name lists count from zero, with January and Monday first: index 2 is March, and
        // index 4 below is Thursday.
        RussianNames.LongMonthNames[2] = "марта";
        RussianNames.ShortDayNames[4] = "чт";

        QTest::newRow("worked example, date")
            << Russian() << "dd.mm.yyyy" << Example << "05.03.2009";
        QTest::newRow("worked example, time")
            << Russian() << Russian().TimePattern() << Example << "9:07:04";
        QTest::newRow("worked example, evening")
            << Russian() << Russian().TimePattern() << At(2009, 3, 5, 23, 15, 0) << "23:15:00";
        QTest::newRow("leading zero") << Zero << Zero.TimePattern() << Example << "09:07:04";
        // Hour 0 is written as 12 with AM, and the next row's hour 12 stays 12 but takes PM. Only
        // from 13 on is 12 taken away: 13:05:09 becomes 1:05:09 PM.
        QTest::newRow("12h, just after midnight")
            << English() << English().TimePattern() << At(2009, 3, 5, 0, 30, 0) << "12:30:00 AM";
        QTest::newRow("12h, noon")
            << English() << English().TimePattern() << At(2009, 3, 5, 12, 0, 0) << "12:00:00 PM";
        QTest::newRow("12h, afternoon")
            << English() << English().TimePattern() << At(2009, 3, 5, 13, 5, 9) << "1:05:09 PM";
        QTest::newRow("12h, before noon")
            << English() << English().TimePattern() << At(2009, 3, 5, 11, 59, 59) << "11:59:59 AM";
        QTest::newRow("designator in front")
            << Front << Front.TimePattern() << At(2009, 3, 5, 13, 5, 9) << "PM 1:05:09";
        // One or two letters give the year's last two digits, three or four the whole year. The
        // bars are plain characters that keep the runs apart.
        QTest::newRow("years") << Russian() << "y|yy|yyy|yyyy" << Example << "09|09|2009|2009";
        // A run of more than four letters still gives the full month name.
        QTest::newRow("months") << Russian() << "m|mm|mmm|mmmm|mmmmm" << Example
                                << "3|03|Mar|March|March";
        QTest::newRow("days") << Russian() << "d|dd|ddd|dddd" << Example << "5|05|Thu|Thursday";
        QTest::newRow("regional names")
            << RussianNames << "ddd, d mmmm" << Example << "чт, 5 марта";
        QTest::newRow("either case")
            << Russian() << "DD.MM.YYYY H:MM:SS" << Example << "05.03.2009 9:07:04";
        // The two letters are separate runs of one, each writing 5. Taken as one run they would
        // give 05.
        QTest::newRow("a run changes at a change of case") << Russian() << "dD" << Example << "55";
        // The same letter has two meanings: after h it writes the minute, 7, and after the d that
        // follows it is the month again, 3.
        QTest::newRow("m after h is minutes") << Russian() << "h m|d m" << Example << "9 7|5 3";
        // AMPM must be taken as a whole, or its last letter would be read as a month. It also ends
        // the effect of h, so the m behind it writes 3, not the minute 7.
        QTest::newRow("m after AMPM is the month, AMPM ends in a letter m")
            << English() << "h AMPM m|hh ampm mm" << Example << "9 AM 3|09 AM 03";
        // Quoted text does not come between h and m: the result is the minute 07, not the month
        // 03.
        QTest::newRow("quoted text between h and m")
            << Russian() << "h 'x' mm" << Example << "9 x 07";
        QTest::newRow("quoted text")
            << Russian() << "d \"of\" mmmm 'at' h" << Example << "5 of March at 9";
        QTest::newRow("unbalanced quote runs to the end")
            << Russian() << "dd \"mm yy" << Example << "05 mm yy";
        // An empty pair of quotes writes nothing, but the elements around it are still written: 5,
        // then 3.
        QTest::newRow("empty quotes") << Russian() << "d''m\"\"" << Example << "53";
        // In a pattern '/' and ':' stand for the regional separators, here '-' and '.'.
        QTest::newRow("separators") << Separators << "d/m/yy h:mm" << Example << "5-3-09 9.07";
        QTest::newRow("other characters stand") << Russian() << "[d] é x!" << Example << "[5] é x!";
        QTest::newRow("AMPM in either case, hour on the 12-hour clock")
            << English() << "h ampm" << At(2009, 3, 5, 0, 0, 0) << "12 AM";
        QTest::newRow("empty pattern") << Russian() << "" << Example << "";
    }

    void writePattern()
    {
        QFETCH(TRegionalFormats, Formats);
        QFETCH(QString, Pattern);
        QFETCH(QDateTime, Moment);
        QFETCH(QString, Written);
        QCOMPARE(FormatPattern(Formats, Pattern, Moment), Written);
    }

    void datePatternOfQt_data()
    {
        QTest::addColumn<QString>("QtPattern");
        QTest::addColumn<QString>("Pattern");
        QTest::addColumn<QString>("Written");
        QTest::newRow("elements and separators") << "dd.MM.yyyy"
                                                 << "dd.mm.yyyy"
                                                 << "05.03.2009";
        // Unquoted, the d of "de" would be written as the day. The blanks on either side join the
        // quoted run.
        QTest::newRow("quoted letters") << "d 'de' MMMM"
                                        << "d\" de \"mmmm"
                                        << "5 de March";
        // The h is literal in Qt's date pattern but means the hour in this language, so it gains
        // quotes. The Cyrillic letter and its point mean nothing here and stay bare.
        QTest::newRow("letters that are no date element") << "d.M.yy 'г.' h"
                                                          << "d.m.yy г. \"h\""
                                                          << "5.3.09 г. h";
        QTest::newRow("a quote mark among the literal text") << "dd\"MM\"yy"
                                                             << "dd'\"'mm'\"'yy"
                                                             << "05\"03\"09";
        // Literal text goes into double quotes, but a double quote itself needs single ones. The
        // text therefore splits into three quoted pieces: blank and x, the quote mark, y and
        // blank.
        QTest::newRow("a quote mark inside quoted letters") << "d 'x\"y' M"
                                                            << "d\" x\"'\"'\"y \"m"
                                                            << "5 x\"y 3";
    }

    // A locale's date pattern keeps its literal text literal in the pattern language, quote
    // marks included.
    void datePatternOfQt()
    {
        QFETCH(QString, QtPattern);
        QFETCH(QString, Pattern);
        QFETCH(QString, Written);
        QCOMPARE(DatePatternOfQt(QtPattern), Pattern);
        // Writing a date with the converted pattern shows that the literal text survives, beyond
        // the pattern merely having the expected spelling.
        QCOMPARE(FormatPattern(English(), Pattern, At(2009, 3, 5, 9, 7, 4)), Written);
    }

    // The expected values follow Qt's own locale data, so a different Qt may need other rows. The
    // Separators column holds the date separator, then the time separator.
    void readFromLocale_data()
    {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<QString>("DatePattern");
        QTest::addColumn<QString>("Separators");
        QTest::addColumn<QString>("TimePattern");
        QTest::addColumn<QString>("Stamp");
        QTest::newRow("ru_RU") << "ru_RU"
                               << "dd.mm.yyyy"
                               << ".:"
                               << "hh:mm:ss"
                               << "05.03.2009 13:05:09";
        QTest::newRow("en_US") << "en_US"
                               << "m/d/yy"
                               << "/:"
                               << "h:mm:ss AMPM"
                               << "3/5/09 1:05:09 PM";
        // The points and blanks belong to the pattern and are written as they stand; the '/'
        // expected as date separator never appears in the stamp.
        QTest::newRow("ko_KR designator in front") << "ko_KR"
                                                   << "yy. m. d."
                                                   << "/:"
                                                   << "AMPM h:mm:ss"
                                                   << "09. 3. 5. 오후 1:05:09";
        // The time pattern keeps ':' whatever the locale uses; the point comes in only when the
        // time is written.
        QTest::newRow("fi_FI point as time separator") << "fi_FI"
                                                       << "d.m.yyyy"
                                                       << ".."
                                                       << "h:mm:ss"
                                                       << "5.3.2009 13.05.09";
        QTest::newRow("bg_BG quoted letters") << "bg_BG"
                                              << "d.mm.yy г."
                                              << ".:"
                                              << "h:mm:ss"
                                              << "5.03.09 г. 13:05:09";
        QTest::newRow("C, a blank between the elements") << "C"
                                                         << "d mmm yyyy"
                                                         << " :"
                                                         << "hh:mm:ss"
                                                         << "5 Mar 2009 13:05:09";
    }

    void readFromLocale()
    {
        QFETCH(QString, Locale);
        QFETCH(QString, DatePattern);
        QFETCH(QString, Separators);
        QFETCH(QString, TimePattern);
        QFETCH(QString, Stamp);
        const TRegionalFormats Formats = RegionalFormatsOf(QLocale(Locale));
        QCOMPARE(Formats.ShortDatePattern, DatePattern);
        // Making the first separator a QString turns + into joining text rather than adding two
        // characters.
        QCOMPARE(QString(Formats.DateSeparator) + Formats.TimeSeparator, Separators);
        QCOMPARE(Formats.TimePattern(), TimePattern);
        const QDateTime Moment = At(2009, 3, 5, 13, 5, 9);
        QCOMPARE(FormatShortDate(Formats, Moment) + ' ' + FormatLongTime(Formats, Moment), Stamp);
    }

    // Both modes in the editor; the date and the time come from two readings of the clock,
    // the date first, so a stamp taken as midnight passes keeps the earlier day.
    void command_data()
    {
        QTest::addColumn<QString>("Before");
        QTest::addColumn<QString>("After");
        // The day of the first clock reading stands with the time of the second, so this stamp
        // names a moment that neither reading gave.
        const QString Stamp =
            "[color=purple][size=1][sub][u]05.03.2009 0:00:00[/u][/sub][/size][/color]";
        // The bar marks the caret and '^' the other end of a selection. Without a selection the
        // quotation goes in as a line above the caret's line, and the caret ends at the start of
        // the line pushed down.
        QTest::newRow("line mode") << "one\r\nt|wo"
                                   << "one\r\n" + Stamp + "[quote][/quote]\r\n|two";
        QTest::newRow("empty editor") << "|" << Stamp + "[quote][/quote]\r\n|";
        QTest::newRow("framing mode") << "one ^two|"
                                      << "one " + Stamp + "[quote]two[/quote]|";
        // The caret stands before the other end here, yet the text is framed in document order,
        // its line break is kept, and the caret ends behind the closing tag.
        QTest::newRow("framing a backward selection")
            << "|a\r\nb^" << Stamp + "[quote]a\r\nb[/quote]|";
    }

    void command()
    {
        QFETCH(QString, Before);
        QFETCH(QString, After);
        // Each call of the clock takes one entry. A third would take from an empty list, which
        // QList does not allow, and the final check catches a command that reads the clock only
        // once. The list is captured by reference, so it must outlive the form.
        QList<QDateTime> Readings{At(2009, 3, 5, 23, 59, 59), At(2009, 3, 6, 0, 0, 0)};
        const TRegionalFormats Formats = Russian();
        TMainForm Form(Formats, [&Readings] { return Readings.takeFirst(); });
        Form.show();
        Set(Form.Memo(), Before);
        MainFormDriver::Action(&Form, "QuoteDate")->trigger();
        QCOMPARE(Get(Form.Memo()), After);
        QVERIFY(Readings.isEmpty());
    }

    // When the application is told the regional settings changed, the next stamp uses them.
    void localeChangeRereads()
    {
        TRegionalFormats Formats;
        // Creating the watcher already fills Formats from the system's locale, as the next line
        // checks.
        const TRegionalSettingsWatcher Watcher(Formats);
        QCOMPARE(Formats, RegionalFormatsOf(QLocale::system()));
        const QDateTime Now = At(2009, 3, 5, 13, 5, 9);
        TMainForm Form(Formats, [Now] { return Now; });
        // Puts known other values in place, so that the check after the event can tell a fresh
        // reading from values left over.
        Formats = Russian();
        Set(Form.Memo(), "|");
        QEvent Change(QEvent::LocaleChange);
        // sendEvent delivers before it returns, so the formats can be checked at once without
        // running an event loop.
        QCoreApplication::sendEvent(QCoreApplication::instance(), &Change);
        QCOMPARE(Formats, RegionalFormatsOf(QLocale::system()));
        MainFormDriver::Action(&Form, "QuoteDate")->trigger();
        // Built from the formats as they are after the event, since the system's locale differs
        // from machine to machine.
        const QString Expected = FormatShortDate(Formats, Now) + ' ' + FormatLongTime(Formats, Now);
        QVERIFY2(Form.Memo().WholeText().contains(Expected), qPrintable(Form.Memo().WholeText()));
        // Were the system's own values equal to Russian(), the checks above would pass without any
        // rereading, so the test fails there instead of proving nothing.
        QVERIFY(Russian() != Formats);
    }
};

// The test class is declared in a source file, so the moc output has to be included below for its
// meta-object to be built.
TAGSMITH_TEST_MAIN(TDatedQuoteTest)
#include "tst_DatedQuote.moc"
