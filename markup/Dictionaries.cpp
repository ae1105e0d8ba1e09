#include "Dictionaries.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <hunspell/hunspell.hxx>
#include <optional>
#include <string>

namespace {
// A language's dictionary, and words so common that a dictionary rejecting any of them is
// empty or damaged, and would underline every word.
struct TLanguage {
    QStringView Name;
    std::array<QStringView, 3> CommonWords;
};

constexpr std::array<TLanguage, 2> Languages{{
    {u"ru_RU", {u"и", u"не", u"что"}},
    {u"en_US", {u"the", u"and", u"of"}},
}};

// The word in the dictionary's encoding; nothing for a word with letters outside it, which
// is none of the dictionary's words.
std::optional<std::string> Encoded(QStringEncoder& Encoder, const QString& Word)
{
    const QByteArray Bytes = Encoder.encode(Word);
    if (Encoder.hasError()) {
        Encoder.resetState();
        return std::nullopt;
    }
    return Bytes.toStdString();
}
bool IsReadableFile(const QString& Name)
{
    const QFileInfo File(Name);
    return File.isFile() && File.isReadable();
}
}  // namespace

bool TDictionaries::AcceptsAll(TDictionary& Dictionary, const std::array<QStringView, 3>& Words)
{
    return std::all_of(Words.begin(), Words.end(), [&Dictionary](QStringView Word) {
        const std::optional<std::string> Bytes = Encoded(Dictionary.Encoder, Word.toString());
        return Bytes && Dictionary.Speller->spell(*Bytes);
    });
}

TDictionaries::TDictionaries(const QString& Folder)
{
    for (const TLanguage& Language : Languages) {
        const QString Base = Folder + u'/' + Language.Name.toString();
        const QString Affixes = Base + QStringLiteral(".aff");
        const QString Words = Base + QStringLiteral(".dic");
        // Regular files only: a FIFO or a device would hold the loading thread, and the
        // program's end with it, for as long as it pleases.
        if (!IsReadableFile(Affixes) || !IsReadableFile(Words)) {
            continue;
        }
        auto Speller = std::make_unique<Hunspell>(Affixes.toLocal8Bit().constData(),
                                                  Words.toLocal8Bit().constData());
        const std::string Encoding = Speller->get_dict_encoding();
        TDictionary Dictionary{std::move(Speller), QStringEncoder(Encoding.c_str()),
                               QStringDecoder(Encoding.c_str())};
        // A dictionary in an encoding Qt cannot write is no use, nor one that rejects its
        // language's commonest words.
        if (Dictionary.Encoder.isValid() && Dictionary.Decoder.isValid() &&
            AcceptsAll(Dictionary, Language.CommonWords)) {
            FDictionaries.push_back(std::move(Dictionary));
        }
    }
}

TDictionaries::~TDictionaries() = default;

QString TDictionaries::SystemFolder() { return QStringLiteral("/usr/share/hunspell"); }

bool TDictionaries::Accepts(const QString& Word)
{
    // Posts repeat their words: a word looked up once is answered from memory, which is many
    // times faster than the dictionaries' own lookup.
    const auto Known = FVerdicts.constFind(Word);
    if (Known != FVerdicts.cend()) {
        return *Known;
    }
    if (FVerdicts.size() >= MostVerdicts) {
        FVerdicts.clear();
    }
    const bool Verdict = AcceptsCompound(Word);
    FVerdicts.insert(Word, Verdict);
    return Verdict;
}

bool TDictionaries::AcceptsCompound(const QString& Word)
{
    if (AcceptsWhole(Word)) {
        return true;
    }
    // A hyphenated word the dictionaries do not hold whole is right when each part is.
    if (!Word.contains(u'-')) {
        return false;
    }
    const QStringList Parts = Word.split(u'-', Qt::SkipEmptyParts);
    return std::all_of(Parts.begin(), Parts.end(),
                       [this](const QString& Part) { return AcceptsWhole(Part); });
}

bool TDictionaries::AcceptsWhole(const QString& Word)
{
    for (TDictionary& Dictionary : FDictionaries) {
        const std::optional<std::string> Bytes = Encoded(Dictionary.Encoder, Word);
        if (Bytes && Dictionary.Speller->spell(*Bytes)) {
            return true;
        }
    }
    return false;
}

QStringList TDictionaries::Suggestions(const QString& Word, qsizetype Most)
{
    QStringList Result;
    // Hunspell's search grows with the word's length, to a second and more; no word of its
    // dictionaries is this long.
    if (Word.size() > LongestSuggestedWord) {
        return Result;
    }
    for (TDictionary& Dictionary : FDictionaries) {
        const std::optional<std::string> Bytes = Encoded(Dictionary.Encoder, Word);
        if (!Bytes) {
            continue;
        }
        for (const std::string& Suggestion : Dictionary.Speller->suggest(*Bytes)) {
            if (Result.size() >= Most) {
                return Result;
            }
            const QString Decoded = Dictionary.Decoder.decode(QByteArrayView(Suggestion));
            if (!Result.contains(Decoded)) {
                Result.append(Decoded);
            }
        }
    }
    return Result;
}
