// Rich text from the clipboard as BBCode: a small HTML reader of its own, since Qt's document
// keeps neither quotations, hidden parts nor the difference between a link's text and address.

#include "HtmlToBBCode.h"

#include <QColor>
#include <QHash>
#include <algorithm>
#include <vector>

#include "HtmlEntities.h"

namespace {
// The program's tags, in no order: a text's tags are kept in the order the page nests them.
enum class TTagKind : quint8 {
    // Join uses a kind's number as its row in TagTexts, so a kind added or moved here needs the
    // same change there.
    Quote,
    Center,
    Right,
    Url,
    Email,
    Bold,
    Italic,
    Underline,
    Strike,
    Color,
    Code
};

// The openings and closings of the tags with no value, in the order of their kinds.
struct TTagText {
    QStringView Opening;
    QStringView Closing;
};

// The rows follow TTagKind's order, because Join indexes them by kind. Join writes link, mail and
// colour tags itself, since those carry values, but their rows keep the later ones in place.
constexpr TTagText TagTexts[] = {
    {u"[quote]", u"[/quote]"}, {u"[center]", u"[/center]"}, {u"[right]", u"[/right]"},
    {u"[url]", u"[/url]"},     {u"[email]", u"[/email]"},   {u"[b]", u"[/b]"},
    {u"[i]", u"[/i]"},         {u"[u]", u"[/u]"},           {u"[s]", u"[/s]"},
    {u"[color]", u"[/color]"}, {u"[code]", u"[/code]"},
};

// Equality covers kind and value, and SyncTags relies on it: neighbouring runs linked to the same
// address share one tag, while a different address closes the first tag and opens another.
struct TTag {
    TTagKind Kind;
    QString Value;  // a link's address, a colour's name

    bool operator==(const TTag& Other) const = default;
};

// The program's colours, with the hue, saturation and value ranges that are clearly each.
struct TColorName {
    QStringView Name;
    int HueFrom, HueTo;  // degrees, HueFrom > HueTo going round through 0
    int SaturationMin;   // of 255
    int ValueMin, ValueMax;
};

// The ranges do not overlap. Hues near red are split by value: #800000 (hue 0, value 128) is
// brown, #ff0000 (value 255) is red. Green ends at value 200, where Lawngreen takes over.
constexpr TColorName ColorNames[] = {
    {u"brown", 350, 35, 110, 60, 175},      {u"red", 345, 12, 110, 176, 255},
    {u"orange", 22, 42, 110, 190, 255},     {u"yellow", 48, 64, 110, 190, 255},
    {u"Lawngreen", 75, 140, 110, 201, 255}, {u"green", 75, 165, 110, 60, 200},
    {u"blue", 200, 250, 110, 100, 255},     {u"purple", 270, 320, 90, 70, 255},
};

// The name of the program's colour the CSS colour clearly is, or nothing: black, near-black,
// dark and light greys and colours between the names are the page's, not the writer's.
QString ColorName(QStringView Css)
{
    QColor Color;
    const QString Value = Css.trimmed().toString().toLower();
    if (Value.startsWith(u"rgb")) {
        const qsizetype Open = Value.indexOf(u'(');
        const QStringList Parts = Value.mid(Open + 1).chopped(1).split(u',');
        // With a fourth part, an opacity below one half gives no colour: rgba(255,0,0,0.4) is
        // dropped, with 0.5 it is red.
        if (Open < 0 || Parts.size() < 3 || (Parts.size() == 4 && Parts[3].toDouble() < 0.5)) {
            return {};
        }
        // A part that is no whole number reads as 0, and one outside 0 to 255 leaves the colour
        // invalid, which the check below catches.
        Color = QColor(Parts[0].trimmed().toInt(), Parts[1].trimmed().toInt(),
                       Parts[2].trimmed().toInt());
    } else {
        // Takes names and the # forms; a word that names no colour, such as inherit, gives an
        // invalid one.
        Color = QColor::fromString(Value);
    }
    if (!Color.isValid()) {
        return {};
    }
    // The hue is -1 for a colour without any, but its saturation is then 0, so the branch below
    // returns before the hue is compared.
    const int Hue = Color.hsvHue();
    const int Saturation = Color.hsvSaturation();
    const int Brightness = Color.value();
    // Nearly colourless: #808080 (value 128) is gray and #ffffff is White, while #333333 (51) and
    // #c0c0c0 (192) fall between and give nothing.
    if (Saturation < 40) {
        if (Brightness >= 245) {
            return QStringLiteral("White");
        }
        return Brightness >= 110 && Brightness <= 160 ? QStringLiteral("gray") : QString();
    }
    for (const TColorName& Name : ColorNames) {
        // A range that goes round through 0 needs only one of its two tests: for brown, 350 to 35,
        // hue 355 passes the first and hue 20 the second.
        const bool InHue = Name.HueFrom <= Name.HueTo ? Hue >= Name.HueFrom && Hue <= Name.HueTo
                                                      : Hue >= Name.HueFrom || Hue <= Name.HueTo;
        if (InHue && Saturation >= Name.SaturationMin && Brightness >= Name.ValueMin &&
            Brightness <= Name.ValueMax) {
            return Name.Name.toString();
        }
    }
    return {};
}

// Windows-1252's characters for the numeric references 128 to 159, as browsers read them.
constexpr char16_t Windows1252[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Zero, a surrogate and a number beyond Unicode become U+FFFD, so the result holds no half
// character from a reference. The numbers 128 to 159 go through the table: 150 is 0x96, entry 22,
// the en dash U+2013.
void AppendCharacter(QString& To, char32_t Character)
{
    if (Character == 0 || Character > 0x10FFFF || (Character >= 0xD800 && Character <= 0xDFFF)) {
        Character = 0xFFFD;
    } else if (Character >= 0x80 && Character < 0xA0) {
        Character = Windows1252[Character - 0x80];
    }
    // A character beyond U+FFFF needs two UTF-16 units, which fromUcs4 makes of the one code.
    const char32_t One[] = {Character};
    To += QString::fromUcs4(One, 1);
}

// Appends the text with its character references read; one that is not one stays as it is.
void AppendDecoded(QString& To, QStringView Text)
{
    qsizetype At = 0;
    while (At < Text.size()) {
        const qsizetype Amp = Text.indexOf(u'&', At);
        if (Amp < 0) {
            To += Text.mid(At);
            return;
        }
        To += Text.mid(At, Amp - At);
        const qsizetype Semicolon = Text.indexOf(u';', Amp + 1);
        // The number of characters between the ampersand and the semicolon, or -1 without a
        // semicolon. The limit of 10 below keeps a semicolon far along in the text from being
        // taken for a reference's end.
        const qsizetype Length = Semicolon < 0 ? -1 : Semicolon - Amp - 1;
        bool Read = false;
        // At least two characters after the ampersand are needed here, since the second is looked
        // at for the x of a hexadecimal number.
        if (Length > 1 && Length <= 10 && Text[Amp + 1] == u'#') {
            const bool Hex = Text[Amp + 2] == u'x' || Text[Amp + 2] == u'X';
            // For &#x41; Length is 4, and the two digits from the fourth character on are read in
            // base 16; for &#65; Length is 3, and the two digits after the # are read in base 10.
            // Without digits the conversion fails and the text stays.
            const uint Code =
                Text.mid(Amp + (Hex ? 3 : 2), Length - (Hex ? 2 : 1)).toUInt(&Read, Hex ? 16 : 10);
            if (Read) {
                AppendCharacter(To, Code);
            }
        } else if (Length > 0 && Length <= 10) {
            const QStringView Name = Text.mid(Amp + 1, Length);
            // The binary search needs HtmlEntities sorted by name in code unit order, capitals
            // before small letters; an entry out of place would not be found.
            const auto* Found = std::lower_bound(
                std::begin(HtmlEntities), std::end(HtmlEntities), Name,
                [](const THtmlEntity& Entity, QStringView Key) { return Entity.Name < Key; });
            // lower_bound gives the first name not below the key, which may be another name, so
            // equality is tested too.
            Read = Found != std::end(HtmlEntities) && Found->Name == Name;
            if (Read) {
                AppendCharacter(To, Found->Character);
            }
        }
        if (Read) {
            At = Semicolon + 1;
        } else {
            // Only the ampersand is passed over, so a true reference before the same semicolon is
            // still read: in "a & b &amp; c" the first attempt looks up " b &amp" and fails, and
            // the second ampersand is then decoded.
            To += u'&';
            At = Amp + 1;
        }
    }
}

// HTML's own white space only. A no-break space is not among them, so Text keeps it as a character
// of a word instead of folding it into its neighbours.
bool IsSpace(QChar Char)
{
    return Char == u' ' || Char == u'\t' || Char == u'\n' || Char == u'\r' || Char == u'\f';
}

// The comparison heeds case; ReadTag lowers tag names before they get here.
bool IsAnyOf(QStringView Name, std::initializer_list<QStringView> Names)
{
    return std::find(Names.begin(), Names.end(), Name) != Names.end();
}

// Elements with no contents and no end tag. Start does not put them on the stack of open elements,
// where they would take in all the text after them.
bool IsVoid(QStringView Name)
{
    return IsAnyOf(Name, {u"br", u"img", u"hr", u"meta", u"link", u"input", u"wbr", u"col", u"area",
                          u"base", u"source", u"embed", u"param", u"track"});
}

// Elements whose text is never shown, or is the page's machinery rather than its words.
bool IsHiddenElement(QStringView Name)
{
    return IsAnyOf(Name, {u"head", u"script", u"style", u"title", u"template", u"noscript", u"xml",
                          u"object", u"iframe", u"svg", u"button", u"select", u"textarea",
                          u"canvas", u"audio", u"video"});
}

// Elements whose contents the reader skips to their end tag unread.
bool IsRawText(QStringView Name)
{
    // Read as markup, a script's "a<b" would open a tag. The other hidden elements are still read,
    // so that their nesting is followed, but their text is dropped.
    return IsAnyOf(Name, {u"script", u"style", u"title", u"textarea", u"xml", u"template"});
}

// A block starts and ends a line, closes an open paragraph before it, and is where alignment and a
// monospace family take effect. Table cells are left out, because the cells of a row share one
// line.
bool IsBlock(QStringView Name)
{
    return IsAnyOf(
        Name,
        {u"p",       u"div",    u"h1",      u"h2",         u"h3",       u"h4",     u"h5",
         u"h6",      u"ul",     u"ol",      u"li",         u"table",    u"tr",     u"blockquote",
         u"pre",     u"hr",     u"section", u"article",    u"header",   u"footer", u"main",
         u"nav",     u"aside",  u"figure",  u"figcaption", u"dl",       u"dt",     u"dd",
         u"address", u"center", u"details", u"summary",    u"fieldset", u"form",   u"caption",
         u"listing", u"xmp",    u"menu",    u"dir",        u"body",     u"html",   u"thead",
         u"tbody",   u"tfoot"});
}

bool IsMonospace(QStringView Family)
{
    // Matches any part of the family list, fallbacks included: "Arial, monospace" counts, as does
    // a font with "mono" inside its name.
    const QString Lower = Family.toString().toLower();
    for (const QStringView Mono : {u"monospace", u"courier", u"consolas", u"menlo", u"monaco",
                                   u"lucida console", u"mono", u"source code"}) {
        if (Lower.contains(Mono)) {
            return true;
        }
    }
    return false;
}

// An address a forum can use: the web's and mail's; a script's, a local file's, an address
// relative to a page not pasted, and a data: image are dropped with their tag.
bool IsUsableAddress(QStringView Address)
{
    // Mail addresses do not pass here; ChildContext tests for mailto: before it asks.
    for (const QStringView Scheme : {u"http://", u"https://", u"ftp://", u"//"}) {
        if (Address.startsWith(Scheme, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// An address inside a tag: the brackets that would end the tag early are escaped as a URL
// escapes them.
QString TagAddress(QStringView Address)
{
    QString Escaped;
    // White space is dropped inside the address as well as around it, and "a[1]" becomes
    // "a%5B1%5D".
    for (const QChar Char : Address.trimmed()) {
        if (Char == u'[') {
            Escaped += QStringLiteral("%5B");
        } else if (Char == u']') {
            Escaped += QStringLiteral("%5D");
        } else if (!IsSpace(Char)) {
            Escaped += Char;
        }
    }
    return Escaped;
}

// The name is in lower case and the value has its character references read; an attribute without
// a value has an empty one.
struct TAttribute {
    QString Name;
    QString Value;
};

struct TStyle {
    QString Name;
    QString Value;
};

// A declaration with no colon, or nothing before it, is skipped. Only the first colon divides, so
// later ones stay in the value. Order and repeats are kept, which lets a later colour replace an
// earlier one in ApplyStyle.
std::vector<TStyle> ParseStyle(QStringView Style)
{
    std::vector<TStyle> Styles;
    for (const QStringView Declaration : Style.split(u';')) {
        const qsizetype Colon = Declaration.indexOf(u':');
        if (Colon > 0) {
            Styles.push_back({Declaration.left(Colon).trimmed().toString().toLower(),
                              Declaration.mid(Colon + 1).trimmed().toString()});
        }
    }
    return Styles;
}

// What an element and its ancestors make of the text inside it.
struct TContext {
    // Each element gets a copy of its parent's context and changes only that copy, so closing the
    // element brings the parent's state back without undoing anything.
    std::vector<TTag> Tags;  // outermost first
    bool Hidden = false;
    bool Preformatted = false;
    bool Code = false;
    bool InCell = false;
    // Set under a link that became a tag; colours stated inside it are ignored.
    bool InLink = false;
    bool Marker = false;  // a word processor's list marker, read into the item's marker
    bool Centered = false;
    bool RightAligned = false;
    // The outermost list is level 1, and each level beyond it indents the marker by two spaces.
    int ListLevel = 0;
};

// Next is the number the coming item of an ordered list takes; an unordered list leaves it alone.
struct TList {
    bool Ordered = false;
    int Next = 1;
};

struct TElement {
    QString Name;
    TContext Context;
    bool Block = false;
    // PopTo cuts the open lists back to this count, which removes the list that a list element
    // itself added.
    qsizetype Lists = 0;  // the lists open when it opened
};

// A piece of the result: text of the buffer, a tag opened or closed, an image.
struct TPiece {
    // Open and Close use Start as an index into the tags used and have no length; Text and Image
    // give a range of the buffer, an image's being its address.
    enum TKind : quint8 { Text, Open, Close, Image } Kind;
    qsizetype Start = 0;  // of the text in the buffer, or the tag in the tags
    qsizetype Length = 0;
};

// Nesting deeper than this is read as text of the deepest element kept: a hostile page of a
// million open tags takes linear time and memory.
constexpr qsizetype MostDepth = 256;
// At most one empty line in a row, as the page shows paragraphs apart.
constexpr int MostBreaks = 2;

// Reads the page once into a flat list of pieces, which Join then turns into BBCode; the second
// pass is needed because a link's form and the body colour depend on text that follows the opening
// tag. Nothing is reset between runs, so a converter serves for one conversion.
class TConverter {
public:
    QString Convert(QStringView Html);

private:
    void Read(QStringView Html);
    qsizetype ReadTag(QStringView Html, qsizetype At);
    void Start(const QString& Name, const std::vector<TAttribute>& Attributes, bool Closed);
    void End(const QString& Name);
    void PopTo(qsizetype Depth);
    void CloseImplied(const QString& Name);
    TContext ChildContext(const QString& Name, const std::vector<TAttribute>& Attributes,
                          bool& Block);
    void ApplyStyle(TContext& Context, const TStyle& Style, bool Block);
    void SetTag(TContext& Context, TTagKind Kind, bool On, const QString& Value = {});
    const TContext& Current() const;

    void Text(QStringView Text);
    void Emit(QStringView Run, const TContext& Context, TPiece::TKind Kind = TPiece::Text);
    void SyncTags(const std::vector<TTag>& Tags, bool BeforeBreak);
    void Break();
    void HardBreak();

    QString Join();

    // The open elements, innermost last, at most MostDepth of them.
    std::vector<TElement> FOpen;
    TContext FTop;
    // How many starts of each name were dropped for depth and still await their end tags.
    QHash<QString, qsizetype> FTooDeep;
    std::vector<TList> FLists;

    // The text and image addresses in page order. Pieces refer to it by position, so it may move
    // in memory as it grows.
    QString FBuffer;
    std::vector<TPiece> FPieces;
    // One entry for every Open and Close piece, whereas the next member holds only the tags open
    // at the end of what has been emitted.
    std::vector<TTag> FTagsUsed;
    std::vector<TTag> FTagsOpen;
    bool FLineHasContent = false;
    bool FAnyContent = false;
    // Line breaks owed. Emit writes them just before the next run, so breaks at the end of the
    // page are not written.
    int FBreaks = 0;
    // A space owed, written like the breaks only when a word follows it.
    bool FSpace = false;
    bool FCellSeparator = false;
    bool FRowStarted = false;
    // The list marker waiting for its item's first run.
    QString FMarker;
    QString FWordMarker;
    // True from the start of a preformatted element until its first text, whose leading line feed
    // HTML ignores.
    bool FPreStart = false;
    // Characters emitted in each colour, which Join weighs against all the text to find the page's
    // body colour.
    QHash<QString, qsizetype> FColorText;
    qsizetype FAllText = 0;
};

// The reference points into the open elements and ends with any push or pop there; copy the
// context before changing the stack.
const TContext& TConverter::Current() const { return FOpen.empty() ? FTop : FOpen.back().Context; }

QString TConverter::Convert(QStringView Html)
{
    Read(Html);
    // Closes whatever tags the last run left open, so that each opening piece has its closing
    // piece when Join pairs them.
    SyncTags({}, false);
    return Join();
}

// Alternates text and markup. ReadTag returns a position beyond the one it was given, which is
// what ends this loop.
void TConverter::Read(QStringView Html)
{
    qsizetype At = 0;
    while (At < Html.size()) {
        const qsizetype Less = Html.indexOf(u'<', At);
        if (Less < 0) {
            Text(Html.mid(At));
            return;
        }
        if (Less > At) {
            Text(Html.mid(At, Less - At));
        }
        At = ReadTag(Html, Less);
    }
}

// Reads the markup at Html[At] == '<' and gives where the reading goes on.
qsizetype TConverter::ReadTag(QStringView Html, qsizetype At)
{
    const QStringView Rest = Html.mid(At);
    // A comment without an end takes the rest of the page with it.
    if (Rest.startsWith(u"<!--")) {
        const qsizetype End = Html.indexOf(u"-->", At + 4);
        return End < 0 ? Html.size() : End + 3;
    }
    if (Rest.startsWith(u"<!") || Rest.startsWith(u"<?")) {
        const qsizetype End = Html.indexOf(u'>', At);
        return End < 0 ? Html.size() : End + 1;
    }
    const bool Closing = Rest.startsWith(u"</");
    qsizetype Name = At + (Closing ? 2 : 1);
    // A '<' that no letter follows is text: "<3" gives the '<' here, and reading goes on at the 3.
    if (Name >= Html.size() || !Html[Name].isLetter()) {
        Text(u"<");
        return At + 1;
    }
    qsizetype Cursor = Name;
    // A slash ends the name, so "<br/>" is br; a colon does not, so a prefixed name stays whole.
    while (Cursor < Html.size() && !IsSpace(Html[Cursor]) && Html[Cursor] != u'>' &&
           Html[Cursor] != u'/') {
        ++Cursor;
    }
    const QString TagName = Html.mid(Name, Cursor - Name).toString().toLower();
    std::vector<TAttribute> Attributes;
    bool SelfClosed = false;
    while (Cursor < Html.size() && Html[Cursor] != u'>') {
        if (IsSpace(Html[Cursor]) || Html[Cursor] == u'/') {
            // A space after the slash takes the mark back.
            SelfClosed = Html[Cursor] == u'/';
            ++Cursor;
            continue;
        }
        const qsizetype AttributeName = Cursor;
        while (Cursor < Html.size() && !IsSpace(Html[Cursor]) && Html[Cursor] != u'>' &&
               Html[Cursor] != u'=' && Html[Cursor] != u'/') {
            ++Cursor;
        }
        // A stray '=' gives an empty name and is itself consumed below, so every pass of the loop
        // moves the cursor on.
        TAttribute Attribute{Html.mid(AttributeName, Cursor - AttributeName).toString().toLower(),
                             {}};
        while (Cursor < Html.size() && IsSpace(Html[Cursor])) {
            ++Cursor;
        }
        if (Cursor < Html.size() && Html[Cursor] == u'=') {
            ++Cursor;
            while (Cursor < Html.size() && IsSpace(Html[Cursor])) {
                ++Cursor;
            }
            qsizetype ValueEnd = Cursor;
            qsizetype ValueStart = Cursor;
            if (Cursor < Html.size() && (Html[Cursor] == u'"' || Html[Cursor] == u'\'')) {
                ValueStart = Cursor + 1;
                // The value runs to the same kind of quote that opened it, so it may hold '>' and
                // the other kind. Without a closing quote it takes the rest of the page.
                ValueEnd = Html.indexOf(Html[Cursor], ValueStart);
                if (ValueEnd < 0) {
                    ValueEnd = Html.size();
                }
                Cursor = std::min(Html.size(), ValueEnd + 1);
            } else {
                // Without quotes a slash belongs to the value: in "href=a/b" all of "a/b" is kept.
                while (ValueEnd < Html.size() && !IsSpace(Html[ValueEnd]) &&
                       Html[ValueEnd] != u'>') {
                    ++ValueEnd;
                }
                Cursor = ValueEnd;
            }
            // References are read only after the value's end is known, so an encoded quote inside
            // cannot end it early.
            AppendDecoded(Attribute.Value, Html.mid(ValueStart, ValueEnd - ValueStart));
        }
        Attributes.push_back(std::move(Attribute));
    }
    // A page may end inside a tag, with no '>' to step over.
    const qsizetype After = std::min(Html.size(), Cursor + 1);
    if (Closing) {
        End(TagName);
        return After;
    }
    Start(TagName, Attributes, SelfClosed);
    // Jumps straight to the end tag, in any case of letters; with none, the rest of the page
    // belongs to the element and is dropped.
    if (IsRawText(TagName) && !SelfClosed) {
        const QString EndTag = QStringLiteral("</") + TagName;
        const qsizetype End = Html.indexOf(EndTag, After, Qt::CaseInsensitive);
        if (End < 0) {
            return Html.size();
        }
        // The local End hides the method of that name, hence this->. The element that Start has
        // just opened is closed here, since its end tag is stepped over and not read.
        this->End(TagName);
        const qsizetype Closed = Html.indexOf(u'>', End);
        return Closed < 0 ? Html.size() : Closed + 1;
    }
    return After;
}

// Leaves at most one tag of the kind. An equal tag keeps its place, so SyncTags has nothing to
// close; a new value replaces the old and goes innermost, so blue inside red gives two colour tags
// in turn, not one inside the other.
void TConverter::SetTag(TContext& Context, TTagKind Kind, bool On, const QString& Value)
{
    std::vector<TTag>& Tags = Context.Tags;
    const auto Same = [Kind](const TTag& Tag) { return Tag.Kind == Kind; };
    const auto Found = std::find_if(Tags.begin(), Tags.end(), Same);
    if (Found != Tags.end() && (!On || Found->Value != Value)) {
        Tags.erase(Found);
    }
    // The erase above may have ended Found, so the list is searched afresh.
    if (On && std::none_of(Tags.begin(), Tags.end(), Same)) {
        Tags.push_back({Kind, Value});
    }
}

// Changes the context of the element being started; only a list paragraph's mso-list reaches
// beyond it, to the converter's markers.
void TConverter::ApplyStyle(TContext& Context, const TStyle& Style, bool Block)
{
    const QString Value = Style.Value.toLower();
    if (Style.Name == u"font-weight") {
        // A word reads as 0, so "normal" removes inherited bold, as 400 does; 700 sets it.
        const int Weight = Value.toInt();
        SetTag(Context, TTagKind::Bold, Value == u"bold" || Value == u"bolder" || Weight >= 600);
    } else if (Style.Name == u"font-style") {
        SetTag(Context, TTagKind::Italic, Value == u"italic" || Value == u"oblique");
    } else if (Style.Name == u"text-decoration" || Style.Name == u"text-decoration-line") {
        // A decoration reaches the text inside whatever that says: none clears nothing.
        if (Value.contains(u"underline")) {
            SetTag(Context, TTagKind::Underline, true);
        }
        if (Value.contains(u"line-through")) {
            SetTag(Context, TTagKind::Strike, true);
        }
    } else if (Style.Name == u"color" && !Context.InLink) {
        // A colour with no name in the program ends the one inherited: black text inside red is
        // written without a colour.
        const QString Name = ColorName(Value);
        SetTag(Context, TTagKind::Color, !Name.isEmpty(), Name);
    } else if (Style.Name == u"text-align" && Block && !Context.InCell) {
        // Any other value, such as left or justify, clears both.
        Context.Centered = Value == u"center";
        Context.RightAligned = Value == u"right";
    } else if (Style.Name == u"font-family" && Block && IsMonospace(Value)) {
        // A monospace family on an inline element is ignored, and a proportional one inside code
        // does not end the code.
        Context.Code = true;
    } else if (Style.Name == u"white-space") {
        // Covers pre, pre-wrap and pre-line; other values, such as normal, turn off what a parent
        // set.
        Context.Preformatted = Value.startsWith(u"pre") || Value == u"break-spaces";
    } else if ((Style.Name == u"display" && Value == u"none") ||
               (Style.Name == u"visibility" && Value == u"hidden") ||
               (Style.Name == u"mso-hide" && Value == u"all")) {
        Context.Hidden = true;
    } else if (Style.Name == u"mso-list") {
        if (Value == u"ignore") {
            Context.Marker = true;
        } else if (const qsizetype Level = Value.indexOf(u"level"); Level >= 0 && Block) {
            // In "l0 level2 lfo1" the text after "level" up to the space is "2", which gives level
            // 2 and a two-space indent. A number that cannot be read counts as level 1.
            Context.ListLevel = std::max(1, Value.mid(Level + 5).section(u' ', 0, 0).toInt());
            FWordMarker.clear();
            // Only the indent for now; PopTo adds the bullet or number once the marker's own
            // element closes.
            FMarker = QString(2 * (Context.ListLevel - 1), u' ');
        }
    }
}

TContext TConverter::ChildContext(const QString& Name, const std::vector<TAttribute>& Attributes,
                                  bool& Block)
{
    // Everything is inherited unless changed below: first by the element's name, then by its
    // attributes, last by its style.
    TContext Context = Current();
    Block = IsBlock(Name);
    if (Block) {
        Context.Centered = Context.Centered && !Context.InCell;
        Context.RightAligned = Context.RightAligned && !Context.InCell;
    }
    if (IsHiddenElement(Name)) {
        Context.Hidden = true;
    } else if (IsAnyOf(Name, {u"b", u"strong", u"th", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6"})) {
        SetTag(Context, TTagKind::Bold, true);
    } else if (IsAnyOf(Name, {u"i", u"em", u"cite", u"var", u"dfn"})) {
        SetTag(Context, TTagKind::Italic, true);
    } else if (IsAnyOf(Name, {u"u", u"ins"})) {
        SetTag(Context, TTagKind::Underline, true);
    } else if (IsAnyOf(Name, {u"s", u"strike", u"del"})) {
        SetTag(Context, TTagKind::Strike, true);
    } else if (Name == u"blockquote") {
        // Pushed directly, not through SetTag, which would fold a quotation inside a quotation
        // into one.
        Context.Tags.push_back({TTagKind::Quote, {}});
    } else if (IsAnyOf(Name, {u"pre", u"listing", u"xmp", u"plaintext"})) {
        Context.Code = true;
        Context.Preformatted = true;
    } else if (IsAnyOf(Name, {u"code", u"kbd", u"samp", u"tt"})) {
        Context.Code = true;
    } else if (Name == u"center") {
        Context.Centered = true;
        Context.RightAligned = false;
    } else if (IsAnyOf(Name, {u"td", u"th"})) {
        Context.InCell = true;
    }
    for (const TAttribute& Attribute : Attributes) {
        if (Attribute.Name == u"hidden") {
            Context.Hidden = true;
        } else if (Attribute.Name == u"align" && Block && !Context.InCell) {
            Context.Centered = Attribute.Value.compare(u"center", Qt::CaseInsensitive) == 0;
            Context.RightAligned = Attribute.Value.compare(u"right", Qt::CaseInsensitive) == 0;
        } else if (Attribute.Name == u"color" && Name == u"font" && !Context.InLink) {
            const QString Color = ColorName(Attribute.Value);
            SetTag(Context, TTagKind::Color, !Color.isEmpty(), Color);
        } else if (Attribute.Name == u"href" && Name == u"a") {
            const QString Address = Attribute.Value.trimmed();
            const bool Mail = Address.startsWith(u"mailto:", Qt::CaseInsensitive);
            // A link replaces any link around it and drops the inherited colour. With an address
            // that cannot be used, the text stays and goes without a tag.
            SetTag(Context, TTagKind::Url, false);
            SetTag(Context, TTagKind::Email, false);
            SetTag(Context, TTagKind::Color, false);
            // "mailto:" is seven characters; with nothing after it there is no address to write.
            if (Mail && Address.size() > 7) {
                SetTag(Context, TTagKind::Email, true, TagAddress(Address.mid(7)));
                Context.InLink = true;
            } else if (IsUsableAddress(Address)) {
                SetTag(Context, TTagKind::Url, true, TagAddress(Address));
                Context.InLink = true;
            }
        }
    }
    // A second pass, so that the style wins over attributes wherever it stands in the tag, and a
    // link's own style already finds InLink set.
    for (const TAttribute& Attribute : Attributes) {
        if (Attribute.Name == u"style") {
            for (const TStyle& Style : ParseStyle(Attribute.Value)) {
                ApplyStyle(Context, Style, Block);
            }
        }
    }
    return Context;
}

// What HTML closes by itself when an element starts: a paragraph at any block, an item at
// the next item of its list, a cell at the next cell, a row at the next row.
void TConverter::CloseImplied(const QString& Name)
{
    const auto CloseNearest = [this](std::initializer_list<QStringView> Names,
                                     std::initializer_list<QStringView> Bounds) {
        // Looks outward from the innermost element and stops at a bound: an item of an inner list
        // meets its own ul first and leaves the outer item open.
        for (qsizetype Depth = qsizetype(FOpen.size()) - 1; Depth >= 0; --Depth) {
            if (IsAnyOf(FOpen[Depth].Name, Names)) {
                PopTo(Depth);
                return;
            }
            if (IsAnyOf(FOpen[Depth].Name, Bounds)) {
                return;
            }
        }
    };
    // Only a paragraph that is itself the innermost open element is closed this way.
    if (IsBlock(Name) && !FOpen.empty() && FOpen.back().Name == u"p") {
        PopTo(qsizetype(FOpen.size()) - 1);
    }
    if (Name == u"li") {
        CloseNearest({u"li"}, {u"ul", u"ol", u"menu", u"dir"});
    } else if (Name == u"td" || Name == u"th") {
        CloseNearest({u"td", u"th"}, {u"tr", u"table"});
    } else if (Name == u"tr") {
        CloseNearest({u"tr"}, {u"table"});
    }
}

void TConverter::Start(const QString& Name, const std::vector<TAttribute>& Attributes, bool Closed)
{
    // Comes before the context is made, or a new item would inherit the style of the item it
    // closes.
    CloseImplied(Name);
    // Counted before this element adds a list of its own, so that closing it removes that list.
    const qsizetype ListsBefore = qsizetype(FLists.size());
    if (Name == u"br") {
        HardBreak();
        return;
    }
    bool Block = false;
    TContext Context = ChildContext(Name, Attributes, Block);
    if (Name == u"img") {
        for (const TAttribute& Attribute : Attributes) {
            // Images do not go through Text, which drops hidden runs and sets markers aside, so
            // those states are tested here. Code takes no tag inside it.
            if (Attribute.Name == u"src" && IsUsableAddress(Attribute.Value.trimmed()) &&
                !Context.Hidden && !Context.Code && !Context.Marker) {
                Emit(TagAddress(Attribute.Value), Context, TPiece::Image);
            }
        }
        return;
    }
    // Nothing is left open, and a block here, such as hr, only ends the line.
    if (IsVoid(Name) || Closed) {
        if (Block) {
            Break();
        }
        return;
    }
    if (qsizetype(FOpen.size()) >= MostDepth) {
        // Remembered by name, so that its end tag does not close a shallower element of the same
        // name.
        ++FTooDeep[Name];
        return;
    }
    // The element is not on the stack yet, so Break goes by the parent's context, as it does in
    // PopTo after the element is gone.
    if (Block) {
        Break();
    }
    if (Name == u"ul" || Name == u"ol" || Name == u"menu" || Name == u"dir") {
        TList List{Name == u"ol", 1};
        for (const TAttribute& Attribute : Attributes) {
            if (Attribute.Name == u"start") {
                List.Next = Attribute.Value.toInt();
            }
        }
        FLists.push_back(List);
        ++Context.ListLevel;
    } else if (Name == u"li" && !FLists.empty()) {
        TList& List = FLists.back();
        for (const TAttribute& Attribute : Attributes) {
            if (Attribute.Name == u"value") {
                // The items after this one count on from the value given.
                List.Next = Attribute.Value.toInt();
            }
        }
        // The marker is replaced, not added to: an item with no content leaves no line behind,
        // though its number is used up. A bullet at level 2 gets two spaces before it.
        FMarker = QString(2 * std::max(0, Context.ListLevel - 1), u' ') +
                  (List.Ordered ? QString::number(List.Next++) + QStringLiteral(". ")
                                : QStringLiteral("• "));
    } else if (Name == u"tr") {
        FRowStarted = false;
    } else if ((Name == u"td" || Name == u"th") && FRowStarted) {
        // The row's first cell gets no tab, as only a cell that follows another needs one.
        FCellSeparator = true;
    }
    if (Name == u"td" || Name == u"th") {
        FRowStarted = true;
    }
    if (Name == u"pre" || Name == u"listing") {
        FPreStart = true;
    }
    FOpen.push_back({Name, std::move(Context), Block, ListsBefore});
}

void TConverter::End(const QString& Name)
{
    if (Name == u"br") {
        HardBreak();
        return;
    }
    // Dropped starts are matched first, being the deeper ones.
    if (const auto Deep = FTooDeep.find(Name); Deep != FTooDeep.end() && *Deep > 0) {
        --*Deep;
        return;
    }
    // Elements opened inside the one that ends are closed along with it: in "<b><i>x</b>" both
    // end. An end tag that matches nothing open does nothing.
    for (qsizetype Depth = qsizetype(FOpen.size()) - 1; Depth >= 0; --Depth) {
        if (FOpen[Depth].Name == Name) {
            PopTo(Depth);
            return;
        }
    }
}

// Closes the open elements from Depth up.
void TConverter::PopTo(qsizetype Depth)
{
    while (qsizetype(FOpen.size()) > Depth) {
        const TElement& Element = FOpen.back();
        // Copied out because Element refers into the stack and is gone after pop_back.
        const bool Block = Element.Block;
        const TContext& Parent = FOpen.size() > 1 ? FOpen[FOpen.size() - 2].Context : FTop;
        // Elements inside a marker inherit the flag, so only the outermost of them completes the
        // marker.
        if (Element.Context.Marker && !Parent.Marker) {
            FOpen.pop_back();
            // A word processor's marker: a bullet of a symbol font, or a number as it is.
            const QString Marker = FWordMarker.trimmed();
            // "1." has two characters and "3" is a digit, so both are kept; a lone "o" or "·"
            // becomes a bullet, as does an empty marker.
            const bool Bullet = Marker.isEmpty() || (Marker.size() == 1 && !Marker[0].isDigit());
            FMarker += Bullet ? QStringLiteral("• ") : Marker + u' ';
            FWordMarker.clear();
            continue;
        }
        // The smaller of the two counts, so that resize can only shorten the list.
        FLists.resize(std::min(FLists.size(), size_t(Element.Lists)));
        FOpen.pop_back();
        if (Block) {
            Break();
        }
    }
}

void TConverter::Text(QStringView Text)
{
    const TContext& Context = Current();
    if (Context.Hidden) {
        return;
    }
    QString Decoded;
    // Decoded before white space is looked at, so a space written as &#32; folds like any other.
    AppendDecoded(Decoded, Text);
    if (Context.Marker) {
        FWordMarker += Decoded;
        return;
    }
    if (Context.Preformatted) {
        // Line ends are left as line feeds alone, and the run is emitted with its spaces and
        // breaks as they are.
        Decoded.remove(u'\r');
        if (FPreStart && Decoded.startsWith(u'\n')) {
            Decoded.remove(0, 1);
        }
        FPreStart = false;
        if (!Decoded.isEmpty()) {
            Emit(Decoded, Context);
        }
        return;
    }
    FPreStart = false;
    qsizetype At = 0;
    while (At < Decoded.size()) {
        if (IsSpace(Decoded[At])) {
            // White space before a line's first word is ignored, and any other stretch of it
            // becomes one owed space: "  a \n b" at the start of a line gives "a b".
            FSpace = FSpace || FLineHasContent;
            ++At;
            continue;
        }
        qsizetype End = At;
        while (End < Decoded.size() && !IsSpace(Decoded[End])) {
            ++End;
        }
        Emit(QStringView(Decoded).mid(At, End - At), Context);
        At = End;
    }
}

// Closes the open tags the text is not in and opens those it is in; where a line ends
// between them, the closing comes first, so that no tag spans a line it need not.
void TConverter::SyncTags(const std::vector<TTag>& Tags, bool BeforeBreak)
{
    size_t Common = 0;
    // Tags can only close from the inside out, so the first difference decides: with b and i open
    // and only i wanted, nothing is common, both close and i opens again.
    while (Common < Tags.size() && Common < FTagsOpen.size() && Tags[Common] == FTagsOpen[Common]) {
        ++Common;
    }
    while (FTagsOpen.size() > Common) {
        // The index is taken before the push, so it is that of the entry the next line adds.
        FPieces.push_back({TPiece::Close, qsizetype(FTagsUsed.size()), 0});
        FTagsUsed.push_back(FTagsOpen.back());
        FTagsOpen.pop_back();
    }
    if (BeforeBreak) {
        return;
    }
    for (size_t Tag = Common; Tag < Tags.size(); ++Tag) {
        FPieces.push_back({TPiece::Open, qsizetype(FTagsUsed.size()), 0});
        FTagsUsed.push_back(Tags[Tag]);
        FTagsOpen.push_back(Tags[Tag]);
    }
}

// Works on a copy, since Emit still needs the full list after the break or the tab.
std::vector<TTag> WithoutKinds(std::vector<TTag> Tags, std::initializer_list<TTagKind> Kinds)
{
    std::erase_if(Tags, [Kinds](const TTag& Tag) {
        return std::find(Kinds.begin(), Kinds.end(), Tag.Kind) != Kinds.end();
    });
    return Tags;
}

// The only place that writes text. What is owed goes out in a fixed order before the run: line
// breaks, then one tab or space, then the list marker, each after the tags that end there are
// closed and before new ones open.
void TConverter::Emit(QStringView Run, const TContext& Context, TPiece::TKind Kind)
{
    std::vector<TTag> Tags = Context.Tags;
    if (Context.Centered || Context.RightAligned) {
        // Alignment is the paragraph's: outside every tag of its text, inside its quotation.
        const auto Inner = std::find_if(
            Tags.begin(), Tags.end(), [](const TTag& Tag) { return Tag.Kind != TTagKind::Quote; });
        // Quote and Bold in centred text become Quote, Center, Bold.
        Tags.insert(Inner, {Context.Centered ? TTagKind::Center : TTagKind::Right, {}});
    }
    if (Context.Code) {
        // Code holds its text as it is: no tag inside it.
        std::erase_if(Tags, [](const TTag& Tag) {
            return Tag.Kind != TTagKind::Quote && Tag.Kind != TTagKind::Center &&
                   Tag.Kind != TTagKind::Right;
        });
        Tags.push_back({TTagKind::Code, {}});
    }
    // Breaks owed before any content are forgotten, so the result does not begin with empty lines.
    const bool NewLine = FBreaks > 0 && FAnyContent;
    if (NewLine) {
        // Code is the line's: a line break ends it, and the next line's opens anew.
        SyncTags(WithoutKinds(Tags, {TTagKind::Code}), true);
        FBuffer += QString(FBreaks, u'\n');
        // The breaks are already in the buffer, so the piece starts that many characters back.
        FPieces.push_back({TPiece::Text, FBuffer.size() - FBreaks, FBreaks});
        FSpace = false;
    }
    FBreaks = 0;
    if (FCellSeparator) {
        // A cell's tags are its own: the tab between cells is outside them.
        SyncTags(WithoutKinds(
                     Tags, {TTagKind::Bold, TTagKind::Italic, TTagKind::Underline, TTagKind::Strike,
                            TTagKind::Color, TTagKind::Url, TTagKind::Email, TTagKind::Code}),
                 true);
    } else if (FSpace) {
        // Both "<b>a</b> c" and "<b>a </b>c" give "[b]a[/b] c": the space falls outside a tag that
        // ends or begins beside it.
        SyncTags(Tags, true);
    }
    if (FCellSeparator || FSpace) {
        FPieces.push_back({TPiece::Text, FBuffer.size(), 1});
        // One character stands for both, the tab taking the space's place.
        FBuffer += FCellSeparator ? u'\t' : u' ';
    }
    FCellSeparator = false;
    FSpace = false;
    if (!FMarker.isEmpty()) {
        // The marker is written before the item's new tags open, as in "• [b]x[/b]".
        SyncTags(Tags, true);
        FPieces.push_back({TPiece::Text, FBuffer.size(), FMarker.size()});
        FBuffer += FMarker;
        FMarker.clear();
    }
    SyncTags(Tags, false);
    FPieces.push_back({Kind, FBuffer.size(), Run.size()});
    FBuffer += Run;
    FLineHasContent = true;
    FAnyContent = true;
    const auto Color = std::find_if(Tags.rbegin(), Tags.rend(),
                                    [](const TTag& Tag) { return Tag.Kind == TTagKind::Color; });
    // Image addresses, spaces and markers are not counted, so the body colour is judged by the
    // words alone.
    if (Kind == TPiece::Text) {
        FAllText += Run.size();
        if (Color != Tags.rend()) {
            FColorText[Color->Value] += Run.size();
        }
    }
}

// Ends the line, where it has anything in it; in a table's cell, the row's line goes on.
void TConverter::Break()
{
    if (Current().InCell) {
        // The break becomes an owed space, so blocks in one cell stay on the row's line with their
        // words apart.
        FSpace = FSpace || FLineHasContent;
        return;
    }
    if (FLineHasContent) {
        // Several blocks ending together ask for one break between them, and breaks already owed
        // are not reduced.
        FBreaks = std::max(FBreaks, 1);
    }
    FLineHasContent = false;
    FSpace = false;
}

void TConverter::HardBreak()
{
    if (Current().InCell) {
        FSpace = FLineHasContent;
        return;
    }
    // Unlike Break it counts on an empty line too, so two in a row leave one empty line; more add
    // nothing.
    FBreaks = std::min(FBreaks + 1, MostBreaks);
    FLineHasContent = false;
    FSpace = false;
}

QString TConverter::Join()
{
    // The page's body colour, which a page states on every span: an achromatic colour that
    // most of the text has.
    QString Body;
    for (auto Color = FColorText.cbegin(); Color != FColorText.cend(); ++Color) {
        // More than half, so at most one colour can qualify: 60 of 100 characters do, since 120 is
        // above 100, and 50 do not.
        if ((Color.key() == u"White" || Color.key() == u"gray") && 2 * Color.value() > FAllText) {
            Body = Color.key();
        }
    }
    // Each opening's closing piece, to see what a link holds.
    std::vector<qsizetype> Closing(FPieces.size(), -1);
    // A stack is enough to pair them, because SyncTags closes tags innermost first.
    std::vector<qsizetype> Opened;
    for (qsizetype Piece = 0; Piece < qsizetype(FPieces.size()); ++Piece) {
        if (FPieces[Piece].Kind == TPiece::Open) {
            Opened.push_back(Piece);
        } else if (FPieces[Piece].Kind == TPiece::Close && !Opened.empty()) {
            Closing[Opened.back()] = Piece;
            Opened.pop_back();
        }
    }
    // Needs the opening's closing piece to be known, which the caller tests first. An image or a
    // tag inside makes the answer false, and gathering stops once the text is longer than the
    // address.
    const auto HoldsOnly = [&](qsizetype Open, QStringView Address) {
        QString Held;
        for (qsizetype Piece = Open + 1; Piece < Closing[Open]; ++Piece) {
            if (FPieces[Piece].Kind != TPiece::Text || Held.size() > Address.size()) {
                return false;
            }
            Held += QStringView(FBuffer).mid(FPieces[Piece].Start, FPieces[Piece].Length);
        }
        return Held == Address;
    };
    QString Result;
    Result.reserve(FBuffer.size() + qsizetype(FPieces.size()) * 4);
    for (qsizetype Piece = 0; Piece < qsizetype(FPieces.size()); ++Piece) {
        const TPiece& Part = FPieces[Piece];
        if (Part.Kind == TPiece::Text) {
            Result += QStringView(FBuffer).mid(Part.Start, Part.Length);
            continue;
        }
        if (Part.Kind == TPiece::Image) {
            Result += u"[img]";
            Result += QStringView(FBuffer).mid(Part.Start, Part.Length);
            Result += u"[/img]";
            continue;
        }
        const TTag& Tag = FTagsUsed[Part.Start];
        // The opening and closing pieces hold equal tags, so both are left out together.
        if (Tag.Kind == TTagKind::Color && Tag.Value == Body) {
            continue;
        }
        const bool Open = Part.Kind == TPiece::Open;
        if (Tag.Kind == TTagKind::Url || Tag.Kind == TTagKind::Email) {
            const QString Name =
                Tag.Kind == TTagKind::Url ? QStringLiteral("url") : QStringLiteral("email");
            if (!Open) {
                Result += QStringLiteral("[/") + Name + u']';
            } else if (Closing[Piece] >= 0 && HoldsOnly(Piece, Tag.Value)) {
                Result += u'[' + Name + u']';
            } else {
                Result += u'[' + Name + u'=' + Tag.Value + u']';
            }
        } else if (Tag.Kind == TTagKind::Color) {
            Result +=
                Open ? QStringLiteral("[color=") + Tag.Value + u']' : QStringLiteral("[/color]");
        } else {
            const TTagText& Text = TagTexts[size_t(Tag.Kind)];
            Result += Open ? Text.Opening : Text.Closing;
        }
    }
    return Result;
}
}  // namespace

// A new converter for every call, so no state passes from one page to the next.
QString HtmlToBBCode(QStringView Html)
{
    TConverter Converter;
    return Converter.Convert(Html);
}
