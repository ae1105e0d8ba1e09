// The spelling entries of the editor's menu: suggestions, the other layout's word, adding,
// ignoring and removing words, and the switch.

#include "SpellingMenu.h"

#include <QAction>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>

#include "BBMemo.h"
#include "SpellChecking.h"

// Puts the spelling entries into the editor's context menu each time it opens. The signal hands
// over the menu and a text position; the checker tells what stands there, and that decides which
// entries go above the menu's own. Choosing a replacement edits the document directly, while the
// other entries call back into the checker. The menu object keeps no state between openings, so
// each menu is filled from the checker's current answers.
TSpellingMenu::TSpellingMenu(TBBMemo& Memo, TSpellChecking& Spelling)
    : QObject(&Memo), FMemo(Memo), FSpelling(Spelling)
{
    connect(&Memo, &TBBMemo::ContextMenuOpening, this, &TSpellingMenu::Fill);
}

void TSpellingMenu::Fill(QMenu* Menu, int Position)
{
    if (!FSpelling.IsReady()) {
        return;
    }
    if (FSpelling.CheckingOn()) {
        if (const auto Misspelt = FSpelling.MisspeltWordAt(Position)) {
            AddWordEntries(*Menu, Misspelt->first, Misspelt->second);
        } else if (const auto Own = FSpelling.OwnWordAt(Position)) {
            AddRemoveEntry(*Menu, *Own);
        }
    }
    // Outside the test above, so that checking can be turned on again from the menu while it is
    // off.
    AddSwitch(*Menu);
}

void TSpellingMenu::AddWordEntries(QMenu& Menu, int Start, const QString& Word)
{
    // Taken before anything is inserted: each entry goes right before this action, so they stand
    // in the order added. In an empty menu it is null, and Qt then appends.
    QAction* Top = Menu.actions().value(0);
    const QStringList Suggestions = FSpelling.Dictionaries().Suggestions(Word, MostSuggestions);
    for (const QString& Suggestion : Suggestions) {
        auto* Replace = new QAction(Suggestion, &Menu);
        // Replaced as typing would replace it, so that the usual undo brings the word back.
        connect(Replace, &QAction::triggered, this, [this, Start, Word, Suggestion] {
            QTextCursor Cursor(FMemo.document());
            Cursor.setPosition(Start);
            Cursor.setPosition(Start + int(Word.size()), QTextCursor::KeepAnchor);
            // The text may have changed since the menu was filled. With Start 10 and a word of 6
            // characters, 10 to 16 must still hold that word, or nothing is replaced.
            if (Cursor.selectedText() == Word) {
                Cursor.insertText(Suggestion);
                FMemo.setTextCursor(Cursor);
            }
        });
        Menu.insertAction(Top, Replace);
    }
    if (Suggestions.isEmpty()) {
        auto* None = new QAction(QStringLiteral("Нет вариантов замены"), &Menu);
        None->setEnabled(false);
        Menu.insertAction(Top, None);
    }
    Menu.insertSeparator(Top);
    auto* Add = new QAction(QStringLiteral("Добавить в словарь"), &Menu);
    connect(Add, &QAction::triggered, this, [this, Word] { FSpelling.AddWord(Word); });
    Menu.insertAction(Top, Add);
    auto* Ignore = new QAction(QStringLiteral("Пропустить все"), &Menu);
    connect(Ignore, &QAction::triggered, this, [this, Word] { FSpelling.IgnoreWord(Word); });
    Menu.insertAction(Top, Ignore);
    Menu.insertSeparator(Top);
}

void TSpellingMenu::AddRemoveEntry(QMenu& Menu, const QString& Entry)
{
    QAction* Top = Menu.actions().value(0);
    auto* Remove = new QAction(QStringLiteral("Удалить из словаря"), &Menu);
    connect(Remove, &QAction::triggered, this, [this, Entry] { FSpelling.RemoveWord(Entry); });
    Menu.insertAction(Top, Remove);
    Menu.insertSeparator(Top);
}

void TSpellingMenu::AddSwitch(QMenu& Menu)
{
    Menu.addSeparator();
    auto* Switch = new QAction(QStringLiteral("Проверять орфографию"), &Menu);
    Switch->setCheckable(true);
    Switch->setChecked(FSpelling.CheckingOn());
    // Connected after setChecked, so that showing the current state does not count as the user's
    // choice.
    connect(Switch, &QAction::toggled, this, [this](bool On) { FSpelling.SetCheckingOn(On); });
    Menu.addAction(Switch);
}
