#include "EditorText.h"

#include <QStringEncoder>
#include <array>
#include <cstring>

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

QByteArray Utf8FromEditorText(QStringView Text)
{
    // A character the editor holds by a stand-in is rare: the text is then written with its
    // characters first.
    if (HasStandIns(Text)) {
        return FromEditorText(Text).toUtf8();
    }
    QStringEncoder Utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    // Three bytes at most for each character; a line break takes two.
    QByteArray Bytes(Utf8.requiredSpace(Text.size()), Qt::Uninitialized);
    char* Out = Bytes.data();
    qsizetype From = 0;
    for (qsizetype At; (At = Text.indexOf(QChar(EditorLineBreak), From)) >= 0; From = At + 1) {
        Out = Utf8.appendToBuffer(Out, Text.sliced(From, At - From));
        *Out++ = '\r';
        *Out++ = '\n';
    }
    Out = Utf8.appendToBuffer(Out, Text.sliced(From));
    Bytes.truncate(Out - Bytes.constData());
    Bytes.squeeze();
    return Bytes;
}
