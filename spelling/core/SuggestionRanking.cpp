// What a misspelt Russian word was likely meant to be: a weighted edit distance and the words
// two cheap slips away.

#include "SuggestionRanking.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace {
// Letters people write for one another, the way they sound or are taught: either way round.
struct TConfusion {
    char16_t One;
    char16_t Other;
    // Lower than KeyBeside in each pair, so a letter confused by ear costs less than a
    // neighbouring key.
    double Cost;
};

constexpr TConfusion Confusions[] = {
    {u'а', u'о', 0.4}, {u'е', u'и', 0.4}, {u'е', u'я', 0.4}, {u'и', u'я', 0.5}, {u'а', u'я', 0.5},
    {u'и', u'ы', 0.4}, {u'е', u'э', 0.4}, {u'и', u'э', 0.5}, {u'е', u'ё', 0.1}, {u'о', u'ё', 0.4},
    {u'у', u'ю', 0.5}, {u'т', u'д', 0.5}, {u'з', u'с', 0.5}, {u'ж', u'ш', 0.5}, {u'б', u'п', 0.5},
    {u'в', u'ф', 0.5}, {u'г', u'к', 0.5}, {u'ч', u'ш', 0.5}, {u'ч', u'щ', 0.6},
};

// The Russian keyboard's letter rows, for the keys beside one another.
constexpr QStringView KeyRows[] = {u"йцукенгшщзхъ", u"фывапролджэ", u"ячсмитьбю"};

constexpr double AnyLetter = 1.0;
constexpr double KeyBeside = 0.7;
constexpr double Swapped = 0.6;
constexpr double LeftOut = 0.8;
constexpr double Extra = 0.8;
constexpr double DoubledOrSingle = 0.3;
constexpr double SignLeftOut = 0.3;
constexpr double SignExtra = 0.6;
constexpr double InfinitiveT = 0.4;  // the т of -ть left out
constexpr double HyphenLeftOut = 0.5;
constexpr double SpaceLeftOut = 0.9;
constexpr double SchForShch = 0.4;  // сч written щ, or щ written сч
constexpr double CapitalAdded = 1.0;

bool IsSign(QChar Letter) { return Letter == u'ь' || Letter == u'ъ'; }

bool IsVowel(QChar Letter) { return QStringView(u"аеёиоуыэюя").contains(Letter); }

// Both letters must be small, as in KeyRows; a letter missing from the rows, such as ё, is beside
// nothing.
bool KeysBeside(QChar One, QChar Other)
{
    for (qsizetype Row = 0; Row < 3; ++Row) {
        const qsizetype At = KeyRows[Row].indexOf(One);
        if (At < 0) {
            continue;
        }
        const auto Near = [&](qsizetype OtherRow, qsizetype From, qsizetype To) {
            if (OtherRow < 0 || OtherRow > 2) {
                return false;
            }
            const qsizetype Found = KeyRows[OtherRow].indexOf(Other);
            // For the first key of a row From is -1, which is also what indexOf gives for an
            // absent letter, so the last test keeps absence from counting as nearness.
            return Found >= From && Found <= To && Found >= 0;
        };
        // The rows are staggered: a key touches its own index and the next in the row above, the
        // previous and its own in the row below. For а, index 3 of the middle row, that gives в
        // and п, к and е, с and м.
        return Near(Row, At - 1, At + 1) || Near(Row - 1, At, At + 1) || Near(Row + 1, At - 1, At);
    }
    return false;
}

double Substitution(QChar Meant, QChar Typed)
{
    if (Meant == Typed) {
        return 0;
    }
    for (const TConfusion& Pair : Confusions) {
        if ((Meant == Pair.One && Typed == Pair.Other) ||
            (Meant == Pair.Other && Typed == Pair.One)) {
            return Pair.Cost;
        }
    }
    return KeysBeside(Meant, Typed) ? KeyBeside : AnyLetter;
}

// The cost of leaving out the meant letter at At.
double LeftOutCost(QStringView Meant, qsizetype At)
{
    const QChar Letter = Meant[At];
    if (Letter == u' ') {
        return SpaceLeftOut;
    }
    if (Letter == u'-') {
        return HyphenLeftOut;
    }
    if (IsSign(Letter)) {
        return SignLeftOut;
    }
    // Either letter of a pair gets the low price, so "програма" for "программа" costs 0.3
    // whichever м is taken as the missing one.
    if ((At > 0 && Meant[At - 1] == Letter) || (At + 1 < Meant.size() && Meant[At + 1] == Letter)) {
        return DoubledOrSingle;
    }
    if (Letter == u'т' && At + 1 < Meant.size() && Meant[At + 1] == u'ь') {
        return InfinitiveT;
    }
    return LeftOut;
}

// The cost of the extra typed letter at At.
double ExtraCost(QStringView Typed, qsizetype At)
{
    const QChar Letter = Typed[At];
    if (IsSign(Letter)) {
        return SignExtra;
    }
    if ((At > 0 && Typed[At - 1] == Letter) || (At + 1 < Typed.size() && Typed[At + 1] == Letter)) {
        return DoubledOrSingle;
    }
    return Extra;
}

// The words one cheap slip from the word, in small letters.
void AddOneSlip(const QString& Word, QSet<QString>& Into)
{
    for (qsizetype At = 0; At < Word.size(); ++At) {
        const QChar Letter = Word[At];
        for (const TConfusion& Pair : Confusions) {
            if (Letter == Pair.One || Letter == Pair.Other) {
                QString Changed = Word;
                Changed[At] = Letter == Pair.One ? QChar(Pair.Other) : QChar(Pair.One);
                Into.insert(Changed);
            }
        }
        if (Letter == u'щ') {
            Into.insert(QString(Word).replace(At, 1, QStringLiteral("сч")));
        }
        if (Letter == u'с' && At + 1 < Word.size() && Word[At + 1] == u'ч') {
            Into.insert(QString(Word).replace(At, 2, QStringLiteral("щ")));
        }
        if (!IsVowel(Letter) && !IsSign(Letter)) {
            Into.insert(QString(Word).insert(At + 1, Letter));
            Into.insert(QString(Word).insert(At + 1, u'ь'));
            Into.insert(QString(Word).insert(At + 1, u'ъ'));
        }
        // Removing the first of two equal letters gives the same word as removing the second, so
        // one removal is enough.
        if (At + 1 < Word.size() && Word[At + 1] == Letter) {
            Into.insert(QString(Word).remove(At, 1));
        }
        // Restores the т that InfinitiveT prices: "учиься" becomes "учиться".
        if (Letter == u'ь' && At > 0 && IsVowel(Word[At - 1])) {
            Into.insert(QString(Word).insert(At, u'т'));
        }
    }
}

// Beyond this length, only words one slip away are made: two slips of a long word are
// thousands of words to look up.
constexpr qsizetype LongestForTwoSlips = 12;
}  // namespace

// Letter case stays as typed. With 33 letters a word of 12 makes 429 additions, 396 replacements,
// 12 removals and 11 swaps, 848 in all before the set drops duplicates.
QStringList OneEditFrom(QStringView TypedWord)
{
    const QString Typed = TypedWord.toString();
    const bool Cyrillic = std::any_of(
        Typed.begin(), Typed.end(), [](QChar Letter) { return Letter >= u'а' && Letter <= u'я'; });
    const QStringView Alphabet = Cyrillic ? QStringView(u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя")
                                          : QStringView(u"abcdefghijklmnopqrstuvwxyz");
    QSet<QString> Words;
    // Runs one step past the last letter so that a letter can also be appended; the other edits
    // need a letter at At and are guarded.
    for (qsizetype At = 0; At <= Typed.size(); ++At) {
        for (const QChar Letter : Alphabet) {
            Words.insert(QString(Typed).insert(At, Letter));
            if (At < Typed.size()) {
                QString Changed = Typed;
                Changed[At] = Letter;
                Words.insert(Changed);
            }
        }
        if (At < Typed.size()) {
            Words.insert(QString(Typed).remove(At, 1));
        }
        if (At + 1 < Typed.size()) {
            QString Transposed = Typed;
            std::swap(Transposed[At], Transposed[At + 1]);
            Words.insert(Transposed);
        }
    }
    // The typed word gets in when a letter is replaced by itself or two equal neighbours are
    // swapped.
    Words.remove(Typed);
    QStringList Sorted(Words.begin(), Words.end());
    // QSet has no defined order; sorting makes the result the same on each call.
    std::sort(Sorted.begin(), Sorted.end());
    return Sorted;
}

double MistypeCost(QStringView TypedWord, QStringView MeantWord)
{
    // The tables hold small letters only, and case must not count as a substitution; a missing
    // capital is charged once, at the end.
    const QString Typed = TypedWord.toString().toLower();
    const QString Meant = MeantWord.toString().toLower();
    const qsizetype Rows = Typed.size() + 1;
    const qsizetype Columns = Meant.size() + 1;
    // Cost[T][M]: typing the first T letters for the first M meant ones.
    std::vector<double> Cost(size_t(Rows * Columns), 0);
    const auto At = [&](qsizetype T, qsizetype M) -> double& {
        return Cost[size_t(T * Columns + M)];
    };
    // The edges are the empty prefixes: with nothing typed each meant letter was left out, with
    // nothing meant each typed one is extra.
    for (qsizetype M = 1; M < Columns; ++M) {
        At(0, M) = At(0, M - 1) + LeftOutCost(Meant, M - 1);
    }
    for (qsizetype T = 1; T < Rows; ++T) {
        At(T, 0) = At(T - 1, 0) + ExtraCost(Typed, T - 1);
        for (qsizetype M = 1; M < Columns; ++M) {
            double Best = At(T - 1, M - 1) + Substitution(Meant[M - 1], Typed[T - 1]);
            Best = std::min(Best, At(T, M - 1) + LeftOutCost(Meant, M - 1));
            Best = std::min(Best, At(T - 1, M) + ExtraCost(Typed, T - 1));
            // Takes two letters of both words at once, so it needs T and M above 1: "приевт" for
            // "привет" costs 0.6 instead of 1.6 for a letter left out and typed again.
            if (T > 1 && M > 1 && Typed[T - 1] == Meant[M - 2] && Typed[T - 2] == Meant[M - 1]) {
                Best = std::min(Best, At(T - 2, M - 2) + Swapped);
            }
            // One typed letter stands for two meant ones, hence the step back by one row and two
            // columns. It covers зч as well as сч: "извощик" for "извозчик" costs 0.4.
            if (M > 1 && Typed[T - 1] == u'щ' && Meant[M - 1] == u'ч' &&
                (Meant[M - 2] == u'с' || Meant[M - 2] == u'з')) {
                Best = std::min(Best, At(T - 1, M - 2) + SchForShch);
            }
            if (T > 1 && Meant[M - 1] == u'щ' && Typed[T - 1] == u'ч' && Typed[T - 2] == u'с') {
                Best = std::min(Best, At(T - 2, M - 1) + SchForShch);
            }
            At(T, M) = Best;
        }
    }
    // Charged in one direction only: "москва" for "Москва" costs 1.0, while a typed capital where
    // a small letter was meant costs nothing.
    const bool CapitalAddedToIt = !MeantWord.isEmpty() && !TypedWord.isEmpty() &&
                                  MeantWord.front().isUpper() && !TypedWord.front().isUpper();
    return At(Rows - 1, Columns - 1) + (CapitalAddedToIt ? CapitalAdded : 0);
}

QStringList CheapSlipsFrom(QStringView TypedWord)
{
    const QString Typed = TypedWord.toString().toLower();
    QSet<QString> One;
    AddOneSlip(Typed, One);
    // A separate set, because the loop below walks One while AddOneSlip inserts; inserting into
    // the set being walked could invalidate its iterators.
    QSet<QString> All = One;
    if (Typed.size() <= LongestForTwoSlips) {
        for (const QString& Word : One) {
            AddOneSlip(Word, All);
        }
    }
    // A second slip can undo the first, as а to о and back, which brings the typed word in again.
    All.remove(Typed);
    const bool Capital = !TypedWord.isEmpty() && TypedWord.front().isUpper();
    QStringList Words;
    Words.reserve(All.size());
    for (QString Word : All) {
        if (Capital) {
            // Only the first capital is restored; the others stay small. The word is never empty
            // here, because a slip removes a letter only when its double remains.
            Word.front() = Word.front().toUpper();
        }
        Words << Word;
    }
    std::sort(Words.begin(), Words.end());
    return Words;
}
