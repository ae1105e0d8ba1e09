// The user's regional date and time formats, read from the system's locale.

#include "RegionalFormats.h"

#include <algorithm>
#include <optional>

#include "AsciiCharacters.h"

namespace {
constexpr char16_t Apostrophe = u'\'';
constexpr char16_t DoubleQuote = u'"';

// Literal text in the pattern language: quoted, so that no letter of it counts as an element.
QString QuotedLiteral(QStringView Text)
{
    // A double quote cannot stand inside double quotes, so the text is cut there: a"b becomes "a",
    // then '"' in apostrophes, then "b". Empty runs are not written, so text that starts with a
    // double quote gets no empty pair in front.
    QString Result;
    QString Run;
    const auto FlushRun = [&] {
        if (!Run.isEmpty()) {
            Result += QChar(DoubleQuote) + Run + QChar(DoubleQuote);
            Run.clear();
        }
    };
    for (QChar Ch : Text) {
        if (Ch == DoubleQuote) {
            FlushRun();
            Result += QStringLiteral("'\"'");
        } else {
            Run += Ch;
        }
    }
    FlushRun();
    return Result;
}

// Literal text that the pattern language would read as something else: letters, quotes and
// the time separator's colon. The slash stays bare: it writes the date separator.
bool NeedsQuotes(QStringView Text)
{
    return std::any_of(Text.begin(), Text.end(), [](QChar Ch) {
        return IsAsciiLetter(Ch) || Ch == Apostrophe || Ch == DoubleQuote || Ch == u':';
    });
}

// A Qt pattern split into its pieces: letter runs outside quotes, and literal text.
struct TQtPiece {
    QString Text;
    bool IsLetters;
};

// Letters group only while they repeat, so dd.MM.yyyy gives dd, ".", MM, ".", yyyy, and a run is
// never empty. Adjoining literal text is merged, quoted or not, so no two literal pieces stand
// side by side; SingleSeparator relies on this when it measures the whole text between two
// elements.
QList<TQtPiece> QtPieces(QStringView Pattern)
{
    QList<TQtPiece> Pieces;
    const auto AddLiteral = [&Pieces](QStringView Text) {
        if (!Pieces.isEmpty() && !Pieces.back().IsLetters) {
            Pieces.back().Text += Text;
        } else {
            Pieces.append({Text.toString(), false});
        }
    };
    qsizetype I = 0;
    while (I < Pattern.size()) {
        const QChar Ch = Pattern[I];
        if (Ch == Apostrophe) {
            // 'text' is literal, and '' stands for one apostrophe, inside quotes or out.
            QString Literal;
            ++I;
            if (I < Pattern.size() && Pattern[I] == Apostrophe) {
                AddLiteral(u"'");
                ++I;
                continue;
            }
            // A doubled apostrophe continues the literal and a single one ends it: 'o''clock'
            // gives o'clock. A quote left open takes the rest of the pattern as literal.
            while (I < Pattern.size()) {
                if (Pattern[I] == Apostrophe) {
                    if (I + 1 < Pattern.size() && Pattern[I + 1] == Apostrophe) {
                        Literal += QChar(Apostrophe);
                        I += 2;
                        continue;
                    }
                    ++I;
                    break;
                }
                Literal += Pattern[I++];
            }
            AddLiteral(Literal);
        } else if (IsAsciiLetter(Ch)) {
            qsizetype End = I;
            while (End < Pattern.size() && Pattern[End] == Ch) {
                ++End;
            }
            Pieces.append({Pattern.mid(I, End - I).toString(), true});
            I = End;
        } else {
            AddLiteral(Pattern.mid(I, 1));
            ++I;
        }
    }
    return Pieces;
}

// The single character that stands between two elements, if it is one character.
std::optional<QChar> SingleSeparator(const QList<TQtPiece>& Pieces, qsizetype After)
{
    // Longer text, such as the ". " in d. M. yyyy, gives nothing, and the caller then keeps its
    // fallback separator.
    if (After + 1 < Pieces.size() && !Pieces[After + 1].IsLetters &&
        Pieces[After + 1].Text.size() == 1) {
        return Pieces[After + 1].Text[0];
    }
    return std::nullopt;
}

// Qt's date pattern letters written in the pattern language: M becomes m, d and y stay,
// literal text is quoted. Letters that are no date element in Qt are literal there too.
QString TranslatedDatePattern(const QList<TQtPiece>& Pieces)
{
    QString Result;
    for (const TQtPiece& Piece : Pieces) {
        // Literal pieces get a null letter here, so quoted text that begins with d, M or y is not
        // taken for an element.
        const QChar Letter = Piece.IsLetters ? Piece.Text[0] : QChar();
        if (Letter == u'M') {
            // The length of the run is kept, since it selects the form of the month: MMM becomes
            // mmm.
            Result += QString(Piece.Text.size(), u'm');
        } else if (Letter == u'd' || Letter == u'y') {
            Result += Piece.Text;
        } else if (!Piece.IsLetters && !NeedsQuotes(Piece.Text)) {
            Result += Piece.Text;
        } else {
            Result += QuotedLiteral(Piece.Text);
        }
    }
    return Result;
}

void ReadDateFormat(const QLocale& Locale, TRegionalFormats& Formats)
{
    const QList<TQtPiece> Pieces = QtPieces(Locale.dateFormat(QLocale::ShortFormat));
    const QString Pattern = TranslatedDatePattern(Pieces);
    // An empty format from the locale leaves the fallback pattern in place.
    if (!Pattern.isEmpty()) {
        Formats.ShortDatePattern = Pattern;
    }
    // Only the text after the first element decides the separator: dd.MM.yyyy gives the dot. The
    // loop stops there even if that text is no single character.
    for (qsizetype I = 0; I < Pieces.size(); ++I) {
        if (Pieces[I].IsLetters) {
            if (const auto Separator = SingleSeparator(Pieces, I)) {
                Formats.DateSeparator = *Separator;
            }
            break;
        }
    }
}

void ReadTimeFormat(const QLocale& Locale, TRegionalFormats& Formats)
{
    // The pieces serve only to find the hour and the AM/PM mark; minutes and other elements are
    // passed over.
    const QList<TQtPiece> Pieces = QtPieces(Locale.timeFormat(QLocale::ShortFormat));
    qsizetype Hour = -1;
    qsizetype Designator = -1;
    for (qsizetype I = 0; I < Pieces.size(); ++I) {
        if (!Pieces[I].IsLetters) {
            continue;
        }
        // Qt writes hours as h or H and the mark as a or A, so case is dropped before comparing.
        // The first of each kind counts.
        const QChar Letter = Pieces[I].Text[0].toLower();
        if (Letter == u'h' && Hour < 0) {
            Hour = I;
        } else if (Letter == u'a' && Designator < 0) {
            Designator = I;
        }
    }
    // Without an hour element all the clock values keep their fallbacks. With one, h:mm AP gives
    // no leading zero, a 12-hour clock and the mark behind; HH:mm gives a leading zero and a
    // 24-hour clock, since no mark was found.
    if (Hour >= 0) {
        Formats.HourLeadingZero = Pieces[Hour].Text.size() >= 2;
        Formats.TwelveHourClock = Designator >= 0;
        Formats.DesignatorInFront = Designator >= 0 && Designator < Hour;
        if (const auto Separator = SingleSeparator(Pieces, Hour)) {
            Formats.TimeSeparator = *Separator;
        }
    }
}

void ReadNames(const QLocale& Locale, TRegionalFormats& Formats)
{
    // Each name is taken on its own, so a locale that lacks one leaves just that one at its
    // English fallback.
    const auto Take = [](QString& Value, const QString& Read) {
        if (!Read.isEmpty()) {
            Value = Read;
        }
    };
    Take(Formats.AmDesignator, Locale.amText());
    Take(Formats.PmDesignator, Locale.pmText());
    for (int Month = 1; Month <= 12; ++Month) {
        Take(Formats.ShortMonthNames[Month - 1], Locale.monthName(Month, QLocale::ShortFormat));
        Take(Formats.LongMonthNames[Month - 1], Locale.monthName(Month, QLocale::LongFormat));
    }
    for (int QtDay = 1; QtDay <= 7; ++QtDay) {
        // Qt's Sunday, 7, lands in slot 0 and Monday, 1, in slot 1.
        const std::size_t Day = DayNameIndex(QtDay);
        Take(Formats.ShortDayNames[Day], Locale.dayName(QtDay, QLocale::ShortFormat));
        Take(Formats.LongDayNames[Day], Locale.dayName(QtDay, QLocale::LongFormat));
    }
}
}  // namespace

// The fallback values give h:mm:ss AMPM. The colon stays whatever TimeSeparator holds, because in
// the pattern language it stands for that separator.
QString TRegionalFormats::TimePattern() const
{
    QString Pattern;
    if (TwelveHourClock && DesignatorInFront) {
        Pattern += QStringLiteral("AMPM ");
    }
    Pattern += HourLeadingZero ? QStringLiteral("hh") : QStringLiteral("h");
    Pattern += QStringLiteral(":mm:ss");
    if (TwelveHourClock && !DesignatorInFront) {
        Pattern += QStringLiteral(" AMPM");
    }
    return Pattern;
}

QString DatePatternOfQt(QStringView QtPattern)
{
    return TranslatedDatePattern(QtPieces(QtPattern));
}

TRegionalFormats RegionalFormatsOf(const QLocale& Locale)
{
    TRegionalFormats Formats;
    ReadDateFormat(Locale, Formats);
    ReadTimeFormat(Locale, Formats);
    ReadNames(Locale, Formats);
    return Formats;
}
