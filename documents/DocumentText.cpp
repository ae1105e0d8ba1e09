#include "DocumentText.h"

#include <QStringDecoder>
#include <array>

namespace {
// Windows-1251 from 0x80 to 0xFF. The code page leaves 0x98 unassigned; it maps to the
// C1 control U+0098 so that the byte survives as a character of its own.
constexpr std::array<char16_t, 128> Windows1251High{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Byte-order marks that choose an encoding; UTF-32's come first, as UTF-16's begin them.
// The text after the mark must be whole code units of UnitSize bytes.
struct TMarkedEncoding {
    QByteArrayView Mark;
    QStringConverter::Encoding Encoding;
    qsizetype UnitSize;
};
const TMarkedEncoding MarkedEncodings[] = {
    {QByteArrayView("\xFF\xFE\x00\x00", 4), QStringConverter::Utf32LE, 4},
    {QByteArrayView("\x00\x00\xFE\xFF", 4), QStringConverter::Utf32BE, 4},
    {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE, 2},
    {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE, 2},
};

// Where the last character of the bytes begins when the bytes end before it does; their size
// when they end with a whole character, or with bytes that are no UTF-8 at all.
qsizetype UnfinishedFrom(QByteArrayView Bytes)
{
    for (qsizetype Back = 1; Back <= std::min<qsizetype>(4, Bytes.size()); ++Back) {
        const auto Byte = static_cast<unsigned char>(Bytes[Bytes.size() - Back]);
        if ((Byte & 0xC0) == 0x80) {
            continue;  // a continuation byte: the character began earlier
        }
        const qsizetype Length = Byte >= 0xF0 ? 4 : Byte >= 0xE0 ? 3 : Byte >= 0xC0 ? 2 : 1;
        return Length > Back ? Bytes.size() - Back : Bytes.size();
    }
    return Bytes.size();
}
}  // namespace

bool HasEncodingMark(QByteArrayView Bytes)
{
    for (const TMarkedEncoding& Marked : MarkedEncodings) {
        if (Bytes.startsWith(Marked.Mark)) {
            return true;
        }
    }
    return false;
}

void AppendWindows1251(QString& Text, QByteArrayView Bytes)
{
    const qsizetype Start = Text.size();
    Text.resize(Start + Bytes.size());
    QChar* Out = Text.data() + Start;
    for (const char Byte : Bytes) {
        const auto Code = static_cast<unsigned char>(Byte);
        *Out++ = QChar(Code < 0x80 ? char16_t(Code) : Windows1251High[Code - 0x80]);
    }
}

bool TUtf8Reading::Decode(QByteArrayView Bytes)
{
    // A byte-order mark stays a character, wherever a chunk begins.
    QStringDecoder Utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const qsizetype Start = FText.size();
    FText.resize(Start + Bytes.size());
    const QChar* const End = Utf8.appendToBuffer(FText.data() + Start, Bytes);
    FText.truncate(End - FText.constData());
    return !Utf8.hasError();
}

bool TUtf8Reading::Add(QByteArrayView Chunk)
{
    if (!GoesOn()) {
        return false;
    }
    // A character that the last chunk left unfinished is finished by this one.
    QByteArray Joined;
    QByteArrayView Bytes = Chunk;
    if (!FUnfinished.isEmpty()) {
        Joined = FUnfinished;
        Joined.append(Chunk);
        Bytes = Joined;
    }
    const qsizetype Whole = UnfinishedFrom(Bytes);
    FValid = Decode(Bytes.first(Whole)) && FValid;
    FUnfinished = Bytes.sliced(Whole).toByteArray();
    return GoesOn();
}

bool TUtf8Reading::Finish()
{
    FValid = (GoesOn() && Decode(FUnfinished)) && FValid;
    FUnfinished.clear();
    return GoesOn();
}

QString DecodeDocument(QByteArrayView Bytes)
{
    for (const TMarkedEncoding& Marked : MarkedEncodings) {
        if (Bytes.startsWith(Marked.Mark)) {
            const QByteArrayView Units = Bytes.sliced(Marked.Mark.size());
            QStringDecoder Decoder(Marked.Encoding, QStringDecoder::Flag::Stateless);
            QString Text = Decoder.decode(Units);
            if (Units.size() % Marked.UnitSize == 0 && !Decoder.hasError() && Text.isValidUtf16()) {
                return Text;
            }
            break;
        }
    }
    const QByteArrayView Chooser = BeforeFirstZero(Bytes);
    QStringDecoder Utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString Text = Utf8.decode(Chooser);
    if (Utf8.hasError()) {
        QString Windows1251;
        AppendWindows1251(Windows1251, Bytes);
        return Windows1251;
    }
    if (Chooser.size() < Bytes.size()) {
        // The bytes from the zero on only take part in the comparison with the editor's text,
        // and are cut before it takes the text: undecodable ones may stand as U+FFFD.
        Text += QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless)
                    .decode(Bytes.sliced(Chooser.size()));
    }
    return Text;
}

QByteArrayView BeforeFirstZero(QByteArrayView Bytes)
{
    const qsizetype Zero = Bytes.indexOf('\0');
    return Zero >= 0 ? Bytes.first(Zero) : Bytes;
}

QStringView BeforeFirstZero(QStringView Text)
{
    const qsizetype Zero = Text.indexOf(QChar(u'\0'));
    return Zero >= 0 ? Text.first(Zero) : Text;
}
