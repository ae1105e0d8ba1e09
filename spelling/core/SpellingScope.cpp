// Which words of a post are prose to check: tags, code, addresses, numbers and
// abbreviations left out.

#include "SpellingScope.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "AsciiCharacters.h"

namespace {
struct TRawTag {
    TRawElement Element;
    QStringView Name;
    // The element holds an address only in its bare form: "[url=...]" holds a link's text.
    bool BareOnly;
    QStringView Closing;
};

constexpr std::array<TRawTag, 7> RawTags{{
    {TRawElement::Code, u"code", false, u"[/code]"},
    {TRawElement::Image, u"img", false, u"[/img]"},
    {TRawElement::Link, u"url", true, u"[/url]"},
    {TRawElement::EMail, u"email", true, u"[/email]"},
    {TRawElement::YouTube, u"youtube", false, u"[/youtube]"},
    {TRawElement::Video, u"video", false, u"[/video]"},
    {TRawElement::Media, u"media", false, u"[/media]"},
}};

struct TTag {
    qsizetype Length;
    QStringView Name;
    bool Closing;
    bool Bare;
};

// The tag, or tag-like text, that starts at the bracket at At: "[b]", "[/color]", "[*]",
// "[quote=Имя]", "[img width=100]". A name of ASCII letters and digits, then the end, a value
// after "=", or attributes after a space; never another bracket inside.
std::optional<TTag> TagAt(QStringView Line, qsizetype At)
{
    qsizetype Next = At + 1;
    const bool Closing = Next < Line.size() && Line[Next] == u'/';
    Next += Closing ? 1 : 0;
    const qsizetype NameStart = Next;
    if (Next < Line.size() && Line[Next] == u'*') {
        ++Next;
    } else if (Next < Line.size() && IsAsciiLetter(Line[Next])) {
        while (Next < Line.size() && (IsAsciiLetter(Line[Next]) || IsAsciiDigit(Line[Next]))) {
            ++Next;
        }
    }
    const QStringView Name = Line.sliced(NameStart, Next - NameStart);
    if (Name.isEmpty() || Next >= Line.size()) {
        return std::nullopt;
    }
    const QChar After = Line[Next];
    if (After == u']') {
        return TTag{Next + 1 - At, Name, Closing, true};
    }
    if (After != u'=' && After != u' ') {
        return std::nullopt;
    }
    qsizetype End = Next + 1;
    while (End < Line.size() && Line[End] != u']' && Line[End] != u'[') {
        ++End;
    }
    if (End >= Line.size() || Line[End] != u']') {
        return std::nullopt;
    }
    if (After == u' ' && !Line.sliced(Next, End - Next).contains(u'=')) {
        return std::nullopt;
    }
    return TTag{End + 1 - At, Name, Closing, false};
}

std::optional<TRawTag> RawTagOpenedBy(const TTag& Tag)
{
    if (Tag.Closing) {
        return std::nullopt;
    }
    for (const TRawTag& Raw : RawTags) {
        if (Tag.Name.compare(Raw.Name, Qt::CaseInsensitive) == 0 && (Tag.Bare || !Raw.BareOnly)) {
            return Raw;
        }
    }
    return std::nullopt;
}

QStringView ClosingOf(TRawElement Element)
{
    for (const TRawTag& Raw : RawTags) {
        if (Raw.Element == Element) {
            return Raw.Closing;
        }
    }
    return {};
}

// A web or e-mail address, told by its whitespace-delimited chunk of text.
bool IsAddress(QStringView Chunk)
{
    return Chunk.contains(u"://") || Chunk.startsWith(u"www.", Qt::CaseInsensitive) ||
           Chunk.contains(u'@');
}

// The whitespace-delimited chunk of Text around the word from Start to End, as its bounds.
std::pair<qsizetype, qsizetype> ChunkAround(QStringView Text, qsizetype Start, qsizetype End)
{
    while (Start > 0 && !Text[Start - 1].isSpace()) {
        --Start;
    }
    while (End < Text.size() && !Text[End].isSpace()) {
        ++End;
    }
    return {Start, End};
}

// A word to check holds a letter and no digit ("1-й", "3д" are numbers); a full stop or an
// underscore inside it makes an abbreviation ("P.S", "т.е"), a domain or an identifier,
// which dictionaries do not hold.
bool IsProseWord(QStringView Word)
{
    bool Letter = false;
    for (const QChar Char : Word) {
        if (Char.isDigit() || Char == u'.' || Char == u'_') {
            return false;
        }
        Letter = Letter || Char.isLetter();
    }
    return Letter;
}

// A name or an abbreviation rather than a word a dictionary holds: one of its hyphenated
// parts is in capitals only (WPS, MU-MIMO, TP-Link) or has a capital after a small letter
// (OpenWrt, iPhone, abcDEFghiJK).
bool IsNameLike(QStringView Word)
{
    for (const QStringView Part : Word.split(u'-')) {
        qsizetype Letters = 0;
        bool Small = false;
        for (const QChar Char : Part) {
            if (!Char.isLetter()) {
                continue;
            }
            ++Letters;
            if (Char.isUpper() && Small) {
                return true;
            }
            Small = Small || Char.isLower();
        }
        if (Letters >= 2 && !Small) {
            return true;
        }
    }
    return false;
}

bool IsWordSegment(QStringView Segment)
{
    return std::any_of(Segment.begin(), Segment.end(),
                       [](QChar Char) { return Char.isLetterOrNumber(); });
}

// Joins the parts of a hyphenated word ("кто-нибудь") and of an abbreviation ("т.е"), which
// the word boundaries split.
bool IsJoiner(QChar Char) { return Char == u'-' || Char == u'.'; }

// Collects the words of the prose from From to To: the segments between word boundaries
// that hold a letter or a digit, joined across a hyphen or a full stop, outside addresses.
void AddProseWords(QStringView Line, qsizetype From, qsizetype To, QList<TWordSpan>& Words)
{
    if (From >= To) {
        return;
    }
    const QStringView Prose = Line.sliced(From, To - From);
    // The chunk of the last word, reused by the words after it in the same chunk, so that a
    // long run without spaces is measured once.
    qsizetype ChunkEnd = -1;
    bool InAddress = false;
    const auto Add = [&](qsizetype Start, qsizetype End) {
        if (Start < 0 || !IsProseWord(Prose.sliced(Start, End - Start)) ||
            IsNameLike(Prose.sliced(Start, End - Start))) {
            return;
        }
        if (Start >= ChunkEnd) {
            const auto [ChunkStart, NewEnd] = ChunkAround(Prose, Start, End);
            ChunkEnd = NewEnd;
            InAddress = IsAddress(Prose.sliced(ChunkStart, ChunkEnd - ChunkStart));
        }
        if (!InAddress) {
            Words.append({From + Start, End - Start});
        }
    };
    QTextBoundaryFinder Boundaries(QTextBoundaryFinder::Word, Prose.data(), Prose.size());
    qsizetype WordStart = -1;
    qsizetype WordEnd = -1;
    qsizetype Start = 0;
    for (qsizetype End = Boundaries.toNextBoundary(); End >= 0;
         Start = End, End = Boundaries.toNextBoundary()) {
        if (!IsWordSegment(Prose.sliced(Start, End - Start))) {
            continue;
        }
        if (WordEnd >= 0 && Start == WordEnd + 1 && IsJoiner(Prose[WordEnd])) {
            WordEnd = End;
            continue;
        }
        Add(WordStart, WordEnd);
        WordStart = Start;
        WordEnd = End;
    }
    Add(WordStart, WordEnd);
}

// Walks the line from the element open at its start, past tags and the contents of raw
// elements; collects the prose words when Words is given.
TRawElement ScanLine(QStringView Line, TRawElement Open, QList<TWordSpan>* Words)
{
    qsizetype At = 0;
    qsizetype ProseStart = 0;
    while (At < Line.size()) {
        if (Open != TRawElement::None) {
            const QStringView Closing = ClosingOf(Open);
            const qsizetype End = Line.indexOf(Closing, At, Qt::CaseInsensitive);
            if (End < 0) {
                return Open;
            }
            At = ProseStart = End + Closing.size();
            Open = TRawElement::None;
            continue;
        }
        const qsizetype Bracket = Line.indexOf(u'[', At);
        if (Bracket < 0) {
            break;
        }
        const std::optional<TTag> Tag = TagAt(Line, Bracket);
        if (!Tag) {
            At = Bracket + 1;
            continue;
        }
        if (Words != nullptr) {
            AddProseWords(Line, ProseStart, Bracket, *Words);
        }
        At = ProseStart = Bracket + Tag->Length;
        if (const std::optional<TRawTag> Raw = RawTagOpenedBy(*Tag)) {
            Open = Raw->Element;
        }
    }
    if (Words != nullptr) {
        AddProseWords(Line, ProseStart, Line.size(), *Words);
    }
    return Open;
}
}  // namespace

QList<TWordSpan> WordsToCheck(QStringView Line, TRawElement Open, TRawElement& OpenAtEnd)
{
    QList<TWordSpan> Words;
    OpenAtEnd = ScanLine(Line, Open, &Words);
    return Words;
}

TRawElement RawElementAfter(QStringView Line, TRawElement Open)
{
    return ScanLine(Line, Open, nullptr);
}
