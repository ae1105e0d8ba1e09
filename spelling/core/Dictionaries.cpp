// The Hunspell dictionaries with the project's word lists (forum words, abbreviations), and
// their suggestions.

#include "Dictionaries.h"

#include "PromptedCommands.h"
#include "SuggestionRanking.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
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
// The same keys on the Latin (QWERTY) and the Russian (ЙЦУКЕН) layout, small letters.
constexpr std::array<std::pair<char16_t, char16_t>, 33> LayoutKeys{{
    {u'q', u'й'}, {u'w', u'ц'}, {u'e', u'у'}, {u'r', u'к'}, {u't', u'е'},  {u'y', u'н'},
    {u'u', u'г'}, {u'i', u'ш'}, {u'o', u'щ'}, {u'p', u'з'}, {u'[', u'х'},  {u']', u'ъ'},
    {u'a', u'ф'}, {u's', u'ы'}, {u'd', u'в'}, {u'f', u'а'}, {u'g', u'п'},  {u'h', u'р'},
    {u'j', u'о'}, {u'k', u'л'}, {u'l', u'д'}, {u';', u'ж'}, {u'\'', u'э'}, {u'z', u'я'},
    {u'x', u'ч'}, {u'c', u'с'}, {u'v', u'м'}, {u'b', u'и'}, {u'n', u'т'},  {u'm', u'ь'},
    {u',', u'б'}, {u'.', u'ю'}, {u'`', u'ё'},
}};

// The shifted punctuation keys of the Latin layout, which are capitals on the Russian one.
constexpr std::array<std::pair<char16_t, char16_t>, 7> ShiftedLayoutKeys{{
    {u'{', u'Х'},
    {u'}', u'Ъ'},
    {u':', u'Ж'},
    {u'"', u'Э'},
    {u'<', u'Б'},
    {u'>', u'Ю'},
    {u'~', u'Ё'},
}};

// The character on the same key of the other layout, in the same case; none for a key
// that has no letter on the other layout.
std::optional<QChar> OnOtherLayout(QChar Char)
{
    for (const auto& [Latin, Russian] : ShiftedLayoutKeys) {
        if (Char == QChar(Latin)) {
            return QChar(Russian);
        }
        if (Char == QChar(Russian)) {
            return QChar(Latin);
        }
    }
    const QChar Small = Char.toLower();
    const auto InCase = [&Char](char16_t Other) {
        return Char.isUpper() ? QChar(Other).toUpper() : QChar(Other);
    };
    for (const auto& [Latin, Russian] : LayoutKeys) {
        if (Small == QChar(Latin)) {
            return InCase(Russian);
        }
        if (Small == QChar(Russian)) {
            return InCase(Latin);
        }
    }
    return std::nullopt;
}

// A character on a key that types a letter on the other layout.
bool IsLetterKey(QChar Char) { return OnOtherLayout(Char).has_value(); }

// The words the program itself inserts by default: the names and link texts its prompts
// offer.
QStringList OwnWords()
{
    QStringList Words;
    for (const TPrompt* Prompt : {&Prompts::QuoteName, &Prompts::LinkText, &Prompts::EMailText}) {
        Words << Prompt->Default.toString();
    }
    return Words;
}

// The lines of one of the project's own word lists: "#" lines and empty ones are notes.
QList<QStringList> WordListLines(const QString& Name)
{
    QFile List(QStringLiteral(":/words/") + Name);
    QList<QStringList> Lines;
    if (!List.open(QIODevice::ReadOnly)) {
        return Lines;
    }
    for (const QByteArray& Line : List.readAll().split('\n')) {
        const QString Text = QString::fromUtf8(Line.trimmed());
        if (!Text.isEmpty() && !Text.startsWith(u'#')) {
            Lines << Text.split(u' ', Qt::SkipEmptyParts);
        }
    }
    return Lines;
}

// One of the project's own word lists, a word a line, in small letters.
QSet<QString> WordList(const QString& Name)
{
    QSet<QString> Words;
    for (const QStringList& Line : WordListLines(Name)) {
        Words.insert(Line.first().toLower());
    }
    return Words;
}

bool IsReadableFile(const QString& Name)
{
    const QFileInfo File(Name);
    return File.isFile() && File.isReadable();
}

// Regular endings of Russian nouns that Hunspell's Russian dictionary lacks for some nouns it
// holds (it has "предвкушение" but not "предвкушениях", "эксклюзив" but not "эксклюзивы"): the
// ending, the ending of the first form that takes its place, and the ending of a second form
// (the genitive singular) the dictionary must hold too, so that the first is a noun.
// The stems an ending takes: after г, к, х and the hushing letters, и stands for ы.
enum class TStemEnd : quint8 { Hard, Velar, Any };

struct TRegularEnding {
    QStringView Ending;
    QStringView Base;
    QStringView Witness;
    TStemEnd After;
};

constexpr TRegularEnding RegularEndings[] = {
    {u"иях", u"ие", u"ия", TStemEnd::Any},  {u"иям", u"ие", u"ия", TStemEnd::Any},
    {u"иями", u"ие", u"ия", TStemEnd::Any}, {u"ы", u"", u"а", TStemEnd::Hard},
    {u"и", u"", u"а", TStemEnd::Velar},     {u"ов", u"", u"а", TStemEnd::Hard},
    {u"ам", u"", u"а", TStemEnd::Any},      {u"ами", u"", u"а", TStemEnd::Any},
    {u"ах", u"", u"а", TStemEnd::Any},
};

// The abbreviations written with a slash or a sign, as they are written.
QSet<QString> SignAbbreviations()
{
    QSet<QString> Abbreviations;
    for (const QStringList& Line : WordListLines(QStringLiteral("sign-abbreviations.txt"))) {
        Abbreviations.insert(Line.first());
    }
    return Abbreviations;
}

// The list of common misspellings: each word, in small letters, with its correction.
QHash<QString, QString> Misspellings()
{
    QHash<QString, QString> Corrections;
    for (const QStringList& Line : WordListLines(QStringLiteral("misspellings.txt"))) {
        if (Line.size() >= 2) {
            Corrections.insert(Line.first().toLower(), Line.mid(1).join(u' '));
        }
    }
    return Corrections;
}

// The correction written as the word was: with a capital, or as it stands (a word in
// capitals is an abbreviation, never checked).
QString InCaseOf(const QString& Word, QString Correction)
{
    if (!Word.isEmpty() && Word.front().isUpper()) {
        Correction.front() = Correction.front().toUpper();
    }
    return Correction;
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
    : FAbbreviations(WordList(QStringLiteral("abbreviations.txt"))),
      FSignAbbreviations(SignAbbreviations()),
      FCorrections(Misspellings())
{
    for (const QString& Word : OwnWords()) {
        FKnownWords.insert(Word.toLower());
    }
    LoadDictionaries(Folder);
    AddForumWords();
}

void TDictionaries::AddForumWords()
{
    for (const QStringList& Line : WordListLines(QStringLiteral("forum-words.txt"))) {
        // A word with a model takes the model's endings in the dictionary that holds the
        // model; without one, its own form alone is right.
        if (Line.size() < 2 || !AddWithModel(Line[0], Line[1])) {
            FKnownWords.insert(Line.first().toLower());
        }
    }
}

bool TDictionaries::AddWithModel(const QString& Word, const QString& Model)
{
    for (TDictionary& Dictionary : FDictionaries) {
        const std::optional<std::string> Bytes = Encoded(Dictionary.Encoder, Word);
        const std::optional<std::string> ModelBytes = Encoded(Dictionary.Encoder, Model);
        if (Bytes && ModelBytes && Dictionary.Speller->spell(*ModelBytes)) {
            return Dictionary.Speller->add_with_affix(*Bytes, *ModelBytes) == 0;
        }
    }
    return false;
}

void TDictionaries::LoadDictionaries(const QString& Folder)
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
    if (AcceptsWhole(Word) || IsRegularFormOfNoun(Word)) {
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

bool TDictionaries::IsRegularFormOfNoun(const QString& Word)
{
    for (const TRegularEnding& Form : RegularEndings) {
        if (Word.size() <= Form.Ending.size() + 2 || !Word.endsWith(Form.Ending)) {
            continue;
        }
        const QString Stem = Word.chopped(Form.Ending.size());
        const bool Velar = QStringView(u"гкхжшщч").contains(Stem.back());
        if ((Form.After == TStemEnd::Hard && Velar) || (Form.After == TStemEnd::Velar && !Velar)) {
            continue;
        }
        const QString Base = Stem + Form.Base.toString();
        for (TDictionary& Dictionary : FDictionaries) {
            const std::optional<std::string> BaseBytes = Encoded(Dictionary.Encoder, Base);
            const std::optional<std::string> WitnessBytes =
                Encoded(Dictionary.Encoder, Stem + Form.Witness.toString());
            if (!BaseBytes || !WitnessBytes || !Dictionary.Speller->spell(*BaseBytes) ||
                !Dictionary.Speller->spell(*WitnessBytes)) {
                continue;
            }
            // The base must be the noun's own first form, not a form of another word
            // ("собак" is one of "собака").
            const std::vector<std::string> Lemmas = Dictionary.Speller->stem(*BaseBytes);
            const std::string Lower = *Encoded(Dictionary.Encoder, Base.toLower());
            if (std::find(Lemmas.begin(), Lemmas.end(), Lower) != Lemmas.end()) {
                return true;
            }
        }
    }
    return false;
}

bool TDictionaries::AcceptsWhole(const QString& Word)
{
    if (FKnownWords.contains(Word.toLower())) {
        return true;
    }
    for (TDictionary& Dictionary : FDictionaries) {
        const std::optional<std::string> Bytes = Encoded(Dictionary.Encoder, Word);
        if (Bytes && Dictionary.Speller->spell(*Bytes)) {
            return true;
        }
    }
    return false;
}

bool TDictionaries::IsAbbreviation(QStringView Line, qsizetype Start, qsizetype Length) const
{
    if (Length <= LongestAbbreviation && Start + Length < Line.size() &&
        Line[Start + Length] == u'.' &&
        FAbbreviations.contains(Line.sliced(Start, Length).toString().toLower())) {
        return true;
    }
    // The token of letters, slashes and signs around the word, as "б/у" or "М+" stands.
    const auto InToken = [](QChar Char) { return Char.isLetter() || Char == u'/' || Char == u'+'; };
    qsizetype From = Start;
    while (From > 0 && InToken(Line[From - 1])) {
        --From;
    }
    qsizetype To = Start + Length;
    while (To < Line.size() && InToken(Line[To])) {
        ++To;
    }
    return To - From > Length && To - From <= LongestSignAbbreviation &&
           FSignAbbreviations.contains(Line.sliced(From, To - From).toString());
}

std::optional<QString> TDictionaries::OnOtherLayout(QStringView Text)
{
    QString Other;
    Other.reserve(Text.size());
    for (const QChar Char : Text) {
        const std::optional<QChar> Key = ::OnOtherLayout(Char);
        if (!Key) {
            return std::nullopt;
        }
        Other += *Key;
    }
    return Other;
}

std::optional<QString> TDictionaries::OtherLayoutWord(const QString& Word)
{
    const std::optional<QString> Other = OnOtherLayout(Word);
    return Other && Accepts(*Other) ? Other : std::nullopt;
}

std::pair<qsizetype, qsizetype> TDictionaries::WrongLayoutSpan(QStringView Line, qsizetype Start,
                                                               qsizetype Length)
{
    qsizetype First = Start;
    qsizetype End = Start + Length;
    while (First > 0 && IsLetterKey(Line[First - 1])) {
        --First;
    }
    while (End < Line.size() && IsLetterKey(Line[End])) {
        ++End;
    }
    // The whole token, or the token up to the word's end (a full stop or a comma after it
    // ends a sentence).
    for (const qsizetype Last : {End, Start + Length}) {
        if ((First < Start || Last > Start + Length) &&
            OtherLayoutWord(Line.sliced(First, Last - First).toString())) {
            return {First, Last - First};
        }
    }
    return {Start, Length};
}

QStringList TDictionaries::Suggestions(const QString& Word, qsizetype Most)
{
    QStringList Result;
    // Hunspell's search grows with the word's length, to a second and more; no word of its
    // dictionaries is this long.
    if (Word.size() > LongestSuggestedWord) {
        return Result;
    }
    // A misspelling many make: its correction leads.
    if (const auto Correction = FCorrections.constFind(Word.toLower());
        Correction != FCorrections.cend() && Most > 0) {
        Result.append(InCaseOf(Word, *Correction));
    }
    // The commonest typo of all: the word typed with the other keyboard layout on.
    if (const std::optional<QString> Other = OtherLayoutWord(Word); Other && Result.size() < Most) {
        Result.append(*Other);
    }
    if (Result.size() >= Most) {
        return Result;
    }
    // The right words a few cheap slips away (which Hunspell's search by edit distance may
    // not reach) and Hunspell's candidates, the likeliest slip first; among equals, a word
    // cheap slips reach before Hunspell's, in its order.
    struct TCandidate {
        QString Word;
        double Cost;
    };
    std::vector<TCandidate> Candidates;
    QSet<QString> Seen(Result.begin(), Result.end());
    Seen.insert(Word);
    const auto Add = [&](const QString& Candidate) {
        if (!Seen.contains(Candidate)) {
            Seen.insert(Candidate);
            Candidates.push_back({Candidate, MistypeCost(Word, Candidate)});
        }
    };
    const auto AddThoseRight = [&](const QStringList& Words) {
        for (const QString& Each : Words) {
            if (!Seen.contains(Each) && AcceptsWhole(Each)) {
                Add(Each);
            }
        }
    };
    AddThoseRight(CheapSlipsFrom(Word));
    // Hunspell's search takes a tenth of a second and more on a long word; the words one
    // edit away, looked up here, are what it would find first for one. It searches only
    // where they are none.
    if (Word.size() > LongestSearchedAtOnce) {
        AddThoseRight(OneEditFrom(Word));
    }
    if (Word.size() <= LongestSearchedAtOnce || Candidates.empty()) {
        for (TDictionary& Dictionary : FDictionaries) {
            if (const std::optional<std::string> Bytes = Encoded(Dictionary.Encoder, Word)) {
                for (const std::string& Suggestion : Dictionary.Speller->suggest(*Bytes)) {
                    Add(Dictionary.Decoder.decode(QByteArrayView(Suggestion)));
                }
            }
        }
    }
    std::stable_sort(
        Candidates.begin(), Candidates.end(),
        [](const TCandidate& One, const TCandidate& Other) { return One.Cost < Other.Cost; });
    for (const TCandidate& Candidate : Candidates) {
        if (Result.size() >= Most) {
            break;
        }
        Result.append(Candidate.Word);
    }
    return Result;
}
