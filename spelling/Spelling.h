// Attaches spell checking to the editor: the underlines and the menu's entries.

#pragma once

#include <QString>

#include "SpellChecking.h"

class TBBMemo;

// Attaches spell checking to the editor: the underlines and the menu's entries, with the
// dictionaries being loaded and the user's own words kept in PreferencesFolder. Gives the
// checker, a child of the editor.
TSpellChecking* AttachSpelling(TBBMemo& Memo, TDictionariesLoad Dictionaries,
                               const QString& PreferencesFolder);
