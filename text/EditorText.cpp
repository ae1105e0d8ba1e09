// The editor's text form: U+2029 line breaks and stand-ins for the characters Qt's document
// cannot hold, and its UTF-8.

#include "EditorText.h"

#include <QStringEncoder>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

// Eight units are encoded at a time through SSSE3 where the processor has it: the compilers
// that build for x86-64 with GCC's extensions compile a function for it on its own and tell
// at run time whether the processor runs it.
#if defined(__x86_64__) && defined(__GNUC__)
#define TAGSMITH_SSSE3
#include <immintrin.h>
#endif

namespace {
constexpr char16_t Cr = u'\r';
constexpr char16_t Lf = u'\n';

// Each character the document cannot hold, and the lone low surrogate that stands for it.
struct TStandIn {
    char16_t Character;
    char16_t StandIn;
};
constexpr std::array<TStandIn, 3> StandIns{{
    {u'\u2029', 0xDFFD},
    {u'\uFDD0', 0xDFFE},
    {u'\uFDD1', 0xDFFF},
}};

// True for a character that taking text into the editor changes: CR, LF or one with a
// stand-in.
bool ChangesOnTheWayIn(char16_t Ch)
{
    return Ch <= Cr ? (Ch == Cr || Ch == Lf)
                    : (Ch == u'\u2029' || Ch == u'\uFDD0' || Ch == u'\uFDD1');
}

void Copy(QChar* To, const QChar* From, qsizetype Count)
{
    // An empty text may have no buffer at all, and memmove must not be given a null pointer.
    if (Count > 0) {
        std::memmove(To, From, size_t(Count) * sizeof(QChar));
    }
}
}  // namespace

QString ToEditorText(QString Text)
{
    // Converted in place: no character ever takes more room in the editor's form.
    QChar* const Data = Text.data();
    const QChar* const End = Data + Text.size();
    QChar* Out = Data;
    for (const QChar* In = Data; In < End;) {
        const QChar* Special = In;
        while (Special < End && !ChangesOnTheWayIn(Special->unicode())) {
            ++Special;
        }
        if (Out != In) {
            Copy(Out, In, Special - In);
        }
        Out += Special - In;
        if (Special == End) {
            break;
        }
        const char16_t Ch = Special->unicode();
        if (Ch == Cr || Ch == Lf) {
            *Out++ = QChar(EditorLineBreak);
            In = Special + ((Ch == Cr && Special + 1 < End && Special[1] == Lf) ? 2 : 1);
        } else {
            for (const TStandIn& Each : StandIns) {
                if (Each.Character == Ch) {
                    *Out++ = QChar(Each.StandIn);
                }
            }
            In = Special + 1;
        }
    }
    Text.truncate(Out - Data);
    return Text;
}

// The character a stand-in stands for, or 0 when the unit at At is none: a stand-in is a
// lone low surrogate; the same unit after a high surrogate is half of a character of its own.
char16_t StoodFor(QStringView Text, qsizetype At)
{
    if (At > 0 && Text[At - 1].isHighSurrogate()) {
        return 0;
    }
    for (const TStandIn& Each : StandIns) {
        if (Text[At].unicode() == Each.StandIn) {
            return Each.Character;
        }
    }
    return 0;
}

bool HasStandIns(QStringView Text)
{
    for (const TStandIn& Each : StandIns) {
        for (qsizetype At = Text.indexOf(QChar(Each.StandIn)); At >= 0;
             At = Text.indexOf(QChar(Each.StandIn), At + 1)) {
            if (StoodFor(Text, At) != 0) {
                return true;
            }
        }
    }
    return false;
}

QString FromEditorText(QStringView Text, QStringView LineBreak)
{
    const qsizetype Breaks = Text.count(QChar(EditorLineBreak));
    QString Result(Text.size() + Breaks * (LineBreak.size() - 1), Qt::Uninitialized);
    QChar* Out = Result.data();
    qsizetype From = 0;
    for (qsizetype At = Text.indexOf(QChar(EditorLineBreak)); At >= 0;
         At = Text.indexOf(QChar(EditorLineBreak), From)) {
        Copy(Out, Text.data() + From, At - From);
        Out += At - From;
        Copy(Out, LineBreak.data(), LineBreak.size());
        Out += LineBreak.size();
        From = At + 1;
    }
    Copy(Out, Text.data() + From, Text.size() - From);
    if (HasStandIns(Text)) {
        // Line breaks are no surrogates, so each unit keeps its neighbour in the result.
        for (qsizetype At = Result.size() - 1; At >= 0; --At) {
            if (const char16_t Character = StoodFor(Result, At)) {
                Result[At] = QChar(Character);
            }
        }
    }
    return Result;
}

namespace {
// Three bytes at most for each of the editor's characters: a line break takes two, a
// character beyond the plane four for its two.
constexpr qsizetype PieceBytes = 3 * Utf8PieceCharacters;

// The bytes of a UTF-8 character of the Basic Multilingual Plane.
char* AppendUtf8(char* Out, char16_t Character)
{
    *Out++ = char(0xE0 | (Character >> 12));
    *Out++ = char(0x80 | ((Character >> 6) & 0x3F));
    *Out++ = char(0x80 | (Character & 0x3F));
    return Out;
}

// Where a piece that may end at Limit ends: never between the halves of a character.
qsizetype PieceEnd(QStringView Text, qsizetype Limit)
{
    return Limit < Text.size() && Text[Limit - 1].isHighSurrogate() ? Limit - 1 : Limit;
}

// True when none of the four units at In is above 0x7F.
bool FourAscii(const char16_t* In)
{
    std::uint64_t Units = 0;
    std::memcpy(&Units, In, sizeof Units);
    return (Units & 0xFF80FF80FF80FF80ull) == 0;
}

// True when each of the four units at In takes two bytes in UTF-8 (U+0080 to U+07FF: Cyrillic,
// Greek, the Latin accents), as in a run of Russian letters.
bool FourOfTwoBytes(const char16_t* In)
{
    return char16_t(In[0] - 0x80) < 0x780 && char16_t(In[1] - 0x80) < 0x780 &&
           char16_t(In[2] - 0x80) < 0x780 && char16_t(In[3] - 0x80) < 0x780;
}

// True when each of the four units at In takes one or two bytes in UTF-8, as where Russian
// words meet spaces and punctuation.
bool FourBelow800(const char16_t* In) { return ((In[0] | In[1] | In[2] | In[3]) & 0xF800) == 0; }

// Writes a unit below U+0800 and returns the end of what it wrote. The second byte is written
// either way, so that no branch depends on the unit: the buffer has room for three per unit.
char* AppendBelow800(char* Out, char16_t Unit)
{
    const bool Two = Unit >= 0x80;
    Out[0] = char(Two ? 0xC0 | (Unit >> 6) : Unit);
    Out[1] = char(0x80 | (Unit & 0x3F));
    return Out + 1 + int(Two);
}

// Writes the unit at In (and its second half, where it begins a pair) as a document holds it
// (UTF-8, CR LF for a line break, a stand-in as its character, a lone half of a character as
// U+FFFD) and returns the end of what it wrote: at most three bytes for each unit taken. In
// is moved past what it took. A piece never begins with the second half of a character, so a
// low half met on its own is lone.
char* EncodeUnit(const char16_t*& In, const char16_t* End, char* Out)
{
    const char16_t Unit = *In++;
    if (Unit < 0x80) {
        *Out++ = char(Unit);
    } else if (Unit < 0x800) {
        *Out++ = char(0xC0 | (Unit >> 6));
        *Out++ = char(0x80 | (Unit & 0x3F));
    } else if (Unit == EditorLineBreak) {
        *Out++ = '\r';
        *Out++ = '\n';
    } else if (!QChar::isSurrogate(Unit)) {
        Out = AppendUtf8(Out, Unit);
    } else if (QChar::isHighSurrogate(Unit) && In < End && QChar::isLowSurrogate(*In)) {
        const char32_t Character = QChar::surrogateToUcs4(Unit, *In++);
        *Out++ = char(0xF0 | (Character >> 18));
        *Out++ = char(0x80 | ((Character >> 12) & 0x3F));
        *Out++ = char(0x80 | ((Character >> 6) & 0x3F));
        *Out++ = char(0x80 | (Character & 0x3F));
    } else {
        const char16_t Character = StoodFor(QStringView(&Unit, 1), 0);
        Out = AppendUtf8(Out, Character != 0 ? Character : char16_t(0xFFFD));
    }
    return Out;
}

// Writes the editor's units from In to End as EncodeUnit writes each, a group of a few at a
// time where they are plain: at most three bytes for each unit.
char* EncodeUtf8Portably(const char16_t* In, const char16_t* End, char* Out)
{
    while (In < End) {
        if (End - In >= 8 && FourAscii(In) && FourAscii(In + 4)) {
            for (int Each = 0; Each < 8; ++Each) {
                Out[Each] = char(In[Each]);
            }
            In += 8;
            Out += 8;
            continue;
        }
        if (End - In >= 4 && FourOfTwoBytes(In)) {
            for (int Each = 0; Each < 4; ++Each) {
                Out[2 * Each] = char(0xC0 | (In[Each] >> 6));
                Out[2 * Each + 1] = char(0x80 | (In[Each] & 0x3F));
            }
            In += 4;
            Out += 8;
            continue;
        }
        if (End - In >= 4 && FourBelow800(In)) {
            for (int Each = 0; Each < 4; ++Each) {
                Out = AppendBelow800(Out, In[Each]);
            }
            In += 4;
            continue;
        }
        Out = EncodeUnit(In, End, Out);
    }
    return Out;
}

#ifdef TAGSMITH_SSSE3
// For each choice of which of eight units take two bytes (bit I for unit I), where the bytes
// of the eight units, two to a unit, go to follow one another: a unit of one byte keeps its
// first, a unit of two both; how many there are; the places after them are cleared.
struct TShuffles {
    std::array<std::array<std::uint8_t, 16>, 256> Order{};
    std::array<std::uint8_t, 256> Length{};
};

constexpr TShuffles MakeShuffles()
{
    TShuffles Shuffles;
    for (int Two = 0; Two < 256; ++Two) {
        int Out = 0;
        for (int Unit = 0; Unit < 8; ++Unit) {
            Shuffles.Order[Two][Out++] = std::uint8_t(2 * Unit);
            if ((Two & (1 << Unit)) != 0) {
                Shuffles.Order[Two][Out++] = std::uint8_t(2 * Unit + 1);
            }
        }
        Shuffles.Length[Two] = std::uint8_t(Out);
        for (; Out < 16; ++Out) {
            Shuffles.Order[Two][Out] = 0x80;
        }
    }
    return Shuffles;
}

constexpr TShuffles Shuffles = MakeShuffles();

// The same as EncodeUtf8Portably, eight units at a time where each is below U+0800 (Latin,
// Cyrillic and the punctuation between), through the shuffle of SSSE3. The eight units' 16
// bytes are written at once: the three bytes kept for each of them leave room.
__attribute__((target("ssse3"))) char* EncodeUtf8Ssse3(const char16_t* In, const char16_t* End,
                                                       char* Out)
{
    const __m128i Zero = _mm_setzero_si128();
    while (In < End) {
        if (End - In < 8) {
            Out = EncodeUnit(In, End, Out);
            continue;
        }
        const __m128i Units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In));
        const unsigned Below800 = unsigned(_mm_movemask_epi8(
            _mm_cmpeq_epi16(_mm_and_si128(Units, _mm_set1_epi16(short(0xF800))), Zero)));
        if (Below800 != 0xFFFF) {
            // The units before the first of three bytes or more, and that one, one at a time.
            const char16_t* const Until = In + std::countr_one(Below800) / 2 + 1;
            while (In < Until) {
                Out = EncodeUnit(In, End, Out);
            }
            continue;
        }
        // Two bytes to each unit: the first byte, or the only one, and the second.
        const __m128i Two = _mm_cmpgt_epi16(Units, _mm_set1_epi16(0x7F));
        const __m128i Lead = _mm_or_si128(_mm_srli_epi16(Units, 6), _mm_set1_epi16(0xC0));
        const __m128i First = _mm_or_si128(_mm_and_si128(Two, Lead), _mm_andnot_si128(Two, Units));
        const __m128i Second = _mm_slli_epi16(
            _mm_or_si128(_mm_and_si128(Units, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80)), 8);
        const int Which = _mm_movemask_epi8(_mm_packs_epi16(Two, Zero));
        const __m128i Order =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(Shuffles.Order[Which].data()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out),
                         _mm_shuffle_epi8(_mm_or_si128(First, Second), Order));
        Out += Shuffles.Length[Which];
        In += 8;
    }
    return Out;
}
#endif

// Writes the editor's units from In to End as EncodeUnit writes each, through the processor's
// vector instructions where it has them; returns the end of what it wrote.
char* EncodeUtf8(const char16_t* In, const char16_t* End, char* Out)
{
#ifdef TAGSMITH_SSSE3
    static const bool Ssse3 = __builtin_cpu_supports("ssse3");
    if (Ssse3) {
        return EncodeUtf8Ssse3(In, End, Out);
    }
#endif
    return EncodeUtf8Portably(In, End, Out);
}
}  // namespace

qint64 Utf8SizeOfEditorText(QStringView Text)
{
    qint64 Bytes = 0;
    for (qsizetype At = 0; At < Text.size(); ++At) {
        // A line break is two bytes; a pair of halves is four, not three each; a lone half (a
        // stand-in among them) is three.
        const char16_t Unit = Text[At].unicode();
        Bytes += 1 + (Unit >= 0x80) + (Unit >= 0x800) - (Unit == EditorLineBreak);
        if (QChar::isHighSurrogate(Unit) && At + 1 < Text.size() && Text[At + 1].isLowSurrogate()) {
            Bytes -= 2;
        }
    }
    return Bytes;
}

char* Utf8OfEditorText(QStringView Text, char* Out)
{
    const auto* const Units = reinterpret_cast<const char16_t*>(Text.data());
    return EncodeUtf8(Units, Units + Text.size(), Out);
}

char* Utf8OfEditorTextPortably(QStringView Text, char* Out)
{
    const auto* const Units = reinterpret_cast<const char16_t*>(Text.data());
    return EncodeUtf8Portably(Units, Units + Text.size(), Out);
}

bool EachUtf8PieceOfEditorText(QStringView Text,
                               const std::function<bool(QByteArrayView Piece)>& Take)
{
    QByteArray Buffer(PieceBytes, Qt::Uninitialized);
    const auto* const Units = reinterpret_cast<const char16_t*>(Text.data());
    for (qsizetype From = 0; From < Text.size();) {
        const qsizetype To = PieceEnd(Text, std::min(Text.size(), From + Utf8PieceCharacters));
        const char* const Out = EncodeUtf8(Units + From, Units + To, Buffer.data());
        if (!Take(QByteArrayView(Buffer.constData(), Out - Buffer.constData()))) {
            return false;
        }
        From = To;
    }
    return true;
}

QByteArray Utf8FromEditorText(QStringView Text)
{
    QByteArray Bytes;
    Bytes.reserve(Utf8SizeOfEditorText(Text));
    EachUtf8PieceOfEditorText(Text, [&Bytes](QByteArrayView Piece) {
        Bytes.append(Piece);
        return true;
    });
    return Bytes;
}
