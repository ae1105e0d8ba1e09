// Decoding a document file's bytes: a byte-order mark's encoding, UTF-8, or Windows-1251,
// whole or a chunk at a time.

#include "DocumentText.h"

#include <QStringDecoder>

namespace {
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
    // Qt's decoder (ICU's table) gives every byte a character of its own, the unassigned
    // 0x98 the C1 control U+0098, so that every byte saves back unchanged.
    QStringDecoder Windows1251("windows-1251", QStringDecoder::Flag::Stateless);
    const qsizetype Start = Text.size();
    Text.resize(Start + Bytes.size());
    const QChar* End = Windows1251.appendToBuffer(Text.data() + Start, Bytes);
    Text.truncate(End - Text.constData());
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
