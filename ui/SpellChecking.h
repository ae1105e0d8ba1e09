#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QTextLayout>
#include <memory>

#include "Dictionaries.h"
#include "SpellingScope.h"

class QMenu;
class QTextBlock;
class TBBMemo;

// Dictionaries being loaded on another thread: loading them takes longer than showing the
// window, and typing must not wait for them.
using TDictionariesLoad = QFuture<std::shared_ptr<TDictionaries>>;
TDictionariesLoad LoadDictionaries(const QString& Folder);

// Underlines the misspelt words of the paragraphs the editor shows, the way the platform's
// editors do. The underline is a format of the paragraphs' layout only: the text, the undo
// and every command see nothing of it. A paragraph is checked when it comes into view and
// after it changes, always from the event loop, so that no keystroke waits for a check. The
// word still being typed is left alone until the caret leaves it. Without dictionaries
// nothing is underlined.
class TSpellChecking : public QObject {
    Q_OBJECT

public:
    TSpellChecking(TBBMemo* Memo, TDictionariesLoad Dictionaries);

    // Puts the dictionaries' suggestions for the underlined word at Position at the top of
    // Menu; choosing one replaces the word as typing would, so that it can be undone.
    void AddSuggestions(QMenu& Menu, int Position);

    // True for the format of an underlined word.
    static bool IsMisspelling(const QTextCharFormat& Format);

    // The longest paragraph checked: every change of its underlines lays it out anew.
    static constexpr int LongestCheckedParagraph = 100'000;

protected:
    // A resized viewport may show more paragraphs.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

signals:
    // The paragraphs on screen have just been checked.
    void ParagraphsChecked();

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

    TBBMemo* FMemo;
    QFutureWatcher<std::shared_ptr<TDictionaries>> FLoading;
    std::shared_ptr<TDictionaries> FDictionaries;
    bool FCheckPosted = false;
    // Blocks up to this number hold the raw element open at their end as their user state.
    int FEndsKnownThrough = -1;
    // Just after the last change, while the caret stays there: the word being typed.
    int FTypingAt = -1;
};
