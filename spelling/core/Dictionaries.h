// The Hunspell dictionaries with the project's word lists (forum words, abbreviations), and
// their suggestions.

#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QStringView>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class Hunspell;

// The spelling dictionaries of the languages posts are written in, Russian and English, as
// the system has them installed. A word is spelt right when any of them accepts it: posts
// mix both languages.
class TDictionaries {
public:
    // Loads each dictionary found in Folder; a missing, unreadable, empty or damaged one is
    // left out, as is one that is not a regular file. Everyday forum words the dictionaries
    // lack (words/forum-words.txt) and the texts the program inserts are right as well.
    explicit TDictionaries(const QString& Folder);
    ~TDictionaries();
    TDictionaries(const TDictionaries&) = delete;
    TDictionaries& operator=(const TDictionaries&) = delete;

    // The folder where the system's packages install Hunspell dictionaries.
    static QString SystemFolder();

    bool IsEmpty() const { return FDictionaries.empty(); }
    bool Accepts(const QString& Word);
    // The dictionaries' suggestions for a word, the first dictionary's first, at most Most;
    // none for a word longer than LongestSuggestedWord. A common misspelling
    // (words/misspellings.txt) has its correction first, which may be two words ("вообщем":
    // "в общем"). A word that is right when its keys
    // are read on the other keyboard layout (Latin QWERTY and Russian ЙЦУКЕН: "ghbdtn" is
    // "привет", "руддщ" is "hello") has that word first.
    QStringList Suggestions(const QString& Word, qsizetype Most);
    static constexpr qsizetype LongestSuggestedWord = 40;
    // A word longer than this has the words one edit away as its suggestions, where there
    // are any, without Hunspell's slow search.
    static constexpr qsizetype LongestSearchedAtOnce = 12;

    // True for the word of the line from Start, Length long, when it is a known abbreviation
    // of at most four letters directly followed by a full stop ("г.", "ул.", the "т" and the
    // "е" of "т. е."), or a part of a known abbreviation written with a slash or a sign (the
    // "б" of "б/у", the "ч" of "км/ч", the "М" of "М+").
    bool IsAbbreviation(QStringView Line, qsizetype Start, qsizetype Length) const;
    static constexpr qsizetype LongestAbbreviation = 4;
    static constexpr qsizetype LongestSignAbbreviation = 8;

    // The text the same keys type on the other keyboard layout (every key of Latin QWERTY
    // and Russian ЙЦУКЕН, the punctuation keys and their shifted forms included), if every
    // character has a key there.
    static std::optional<QString> OnOtherLayout(QStringView Text);
    // The word its keys make on the other keyboard layout, if that word is right.
    std::optional<QString> OtherLayoutWord(const QString& Word);
    // The span a misspelt word takes as a token typed on the wrong layout: widened over the
    // punctuation keys beside it that are letters of the other layout (`[jhjij` is "хорошо")
    // where the whole token makes a right word there; the word's own span otherwise.
    std::pair<qsizetype, qsizetype> WrongLayoutSpan(QStringView Line, qsizetype Start,
                                                    qsizetype Length);

private:
    // Loads the dictionaries of the languages found in Folder.
    void LoadDictionaries(const QString& Folder);
    // Adds the project's list of everyday forum words.
    void AddForumWords();
    // Adds the word with the endings of the model, in the dictionary that holds the model;
    // false where none does.
    bool AddWithModel(const QString& Word, const QString& Model);
    bool AcceptsCompound(const QString& Word);
    bool AcceptsWhole(const QString& Word);
    // True for a plural or prepositional form the dictionary lacks of a noun it holds: a
    // regular ending on the noun's own stem (RegularEndings).
    bool IsRegularFormOfNoun(const QString& Word);

    struct TDictionary {
        std::unique_ptr<Hunspell> Speller;
        QStringEncoder Encoder;
        QStringDecoder Decoder;
    };
    static bool AcceptsAll(TDictionary& Dictionary, const std::array<QStringView, 3>& Words);
    std::vector<TDictionary> FDictionaries;
    // Words right besides the dictionaries' in small letters: the texts the program itself
    // inserts, and the forum words of the project's list that have no model, or whose model
    // no dictionary holds (their own form alone).
    QSet<QString> FKnownWords;
    // The abbreviations right before a full stop, in small letters (the project's list).
    QSet<QString> FAbbreviations;
    // The abbreviations written with a slash or a sign, as written (the project's list).
    QSet<QString> FSignAbbreviations;
    // Common misspellings, in small letters, and their corrections (the project's list).
    QHash<QString, QString> FCorrections;
    // The words looked up, with the answer; forgotten all at once when there are too many.
    QHash<QString, bool> FVerdicts;
    static constexpr qsizetype MostVerdicts = 100'000;
};
