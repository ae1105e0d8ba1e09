// Spell checking on screen: the red underlines of misspelt words in the paragraphs shown,
// attached to the editor from outside.

#pragma once

#include <QColor>
#include <QObject>
#include <QTextLayout>
#include <memory>
#include <optional>
#include <utility>

#include "BackgroundWork.h"
#include "Dictionaries.h"
#include "PersonalDictionary.h"
#include "SpellingScope.h"

class QTextBlock;
class TBBMemo;

// Dictionaries being loaded on another thread: loading them takes longer than showing the
// window, and typing must not wait for them.
using TDictionariesLoad = TBackgroundWork<std::shared_ptr<TDictionaries>>;
TDictionariesLoad LoadDictionaries(const QString& Folder);

// Underlines the misspelt words of the paragraphs the editor shows, the way the platform's
// editors do. The underline is a format of the paragraphs' layout only: the text, the undo
// and every command see nothing of it. A paragraph is checked when it comes into view and
// after it changes, always from the event loop, so that no keystroke waits for a check. The
// word still being typed is left alone until the caret leaves it. Without dictionaries
// nothing is underlined. The user's own words (added or ignored) are right, and checking
// can be turned off; both are kept in the preferences folder for later runs.
class TSpellChecking : public QObject {
    Q_OBJECT

public:
    // Attached to the editor from outside, which knows nothing of it; a child of the editor.
    TSpellChecking(TBBMemo& Memo, TDictionariesLoad Dictionaries, const QString& PreferencesFolder);

    // True once dictionaries are loaded and checking can be done.
    bool IsReady() const { return FDictionaries != nullptr; }
    TDictionaries& Dictionaries() const { return *FDictionaries; }

    // The underlined word that holds the position, with the position of its start.
    std::optional<std::pair<int, QString>> MisspeltWordAt(int Position) const;

    // The word is right from now on in every run (added), or until the program ends
    // (ignored); it is unmarked on the screen at once.
    void AddWord(const QString& Word);
    void IgnoreWord(const QString& Word);

    // The checked word at the position that the user's own dictionary makes right: the entry
    // of the dictionary that does, if any.
    std::optional<QString> OwnWordAt(int Position);
    // Takes the entry out of the user's dictionary; the words it made right are marked again
    // at once where they are misspelt.
    void RemoveWord(const QString& Entry);

    bool CheckingOn() const { return FPersonal.CheckingOn(); }
    // The user's own words and switch.
    const TPersonalDictionary& Personal() const { return FPersonal; }
    // Off removes every underline; on brings them back. Kept for later runs.
    void SetCheckingOn(bool On);

    // True for the format of an underlined word.
    static bool IsMisspelling(const QTextCharFormat& Format);
    // The red of the underline on that background: the one of two that stands out from it
    // most, a deep red on light backgrounds and a light one on dark.
    static QColor UnderlineColour(const QColor& Background);
    // The contrast ratio of two colours, as WCAG 2 measures it (1 to 21).
    static double Contrast(const QColor& One, const QColor& Other);

    // The longest paragraph checked, its line break not counted: every change of its
    // underlines lays it out anew.
    static constexpr int LongestCheckedParagraph = 100'000;

protected:
    // A resized viewport may show more paragraphs.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

signals:
    // The paragraphs on screen have just been checked.
    void ParagraphsChecked();
    // A line to tell the user: a word added or removed for this run only.
    void Told(const QString& Line);

private:
    void DictionariesLoaded();
    void Schedule();
    void TextChanged(int From, int CharsRemoved, int CharsAdded);
    void CaretMoved();
    void CheckVisibleParagraphs();
    // The raw element open at the start of the block, from the ends of the blocks before it.
    TRawElement OpenAtStart(const QTextBlock& Block);
    void Check(const QTextBlock& Block, TRawElement Open);
    // Gives the block's layout the underlines, keeping formats others gave it.
    void Underline(const QTextBlock& Block, QList<QTextLayout::FormatRange> Misspelt);

    // Checks again every paragraph it comes to, from the screen on.
    void CheckAgain();
    // Tells the user when a change of the added words lasts for this run only.
    void TellKept(TPersonalDictionary::TKept Kept, const QString& Word, bool Added);
    void RemoveEveryUnderline();
    bool Accepts(const QString& Word) const;

    TBBMemo* FMemo;
    QObject* FViewport = nullptr;
    TDictionariesLoad FLoading;
    std::shared_ptr<TDictionaries> FDictionaries;
    TPersonalDictionary FPersonal;
    // Raised by every choice of the user's: a paragraph checked before is checked again.
    int FGeneration = 0;
    bool FCheckPosted = false;
    // Blocks up to this number hold the raw element open at their end as their user state.
    int FEndsKnownThrough = -1;
    // Just after the last change, while the caret stays there: the word being typed.
    int FTypingAt = -1;
};
