// The spelling entries of the editor's menu: suggestions, the other layout's word, adding,
// ignoring and removing words, and the switch.

#pragma once

#include <QObject>

class QMenu;
class TBBMemo;
class TSpellChecking;

// The spelling entries of the editor's own menu: on an underlined word, up to five
// suggestions (or a disabled entry saying there are none), then "Добавить в словарь" and
// "Пропустить все"; on any place, the checkable "Проверять орфографию" at the end.
class TSpellingMenu : public QObject {
public:
    // A child of the editor, whose menu it fills each time it opens.
    TSpellingMenu(TBBMemo& Memo, TSpellChecking& Spelling);

    // The most suggestions the menu offers.
    static constexpr qsizetype MostSuggestions = 5;

private:
    void Fill(QMenu* Menu, int Position);
    void AddWordEntries(QMenu& Menu, int Start, const QString& Word);
    void AddRemoveEntry(QMenu& Menu, const QString& Entry);
    void AddSwitch(QMenu& Menu);

    TBBMemo& FMemo;
    TSpellChecking& FSpelling;
};
