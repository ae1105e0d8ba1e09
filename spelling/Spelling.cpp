// Attaches spell checking to the editor: the underlines and the menu's entries.

#include "Spelling.h"

#include "SpellingMenu.h"

TSpellChecking* AttachSpelling(TBBMemo& Memo, TDictionariesLoad Dictionaries,
                               const QString& PreferencesFolder)
{
    auto* Spelling = new TSpellChecking(Memo, std::move(Dictionaries), PreferencesFolder);
    new TSpellingMenu(Memo, *Spelling);
    return Spelling;
}
