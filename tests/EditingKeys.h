#pragma once

// The keys that the random-key tests and the framing fuzzer press in an editor holding long
// paragraphs as pieces and in one holding them whole: typing, line breaks, deletions, moves
// and selections by character and by word, cut and paste; undo and redo apart, whose steps
// end where a cut is made.

#include <QKeyCombination>
#include <QList>

namespace EditingKeys {

inline const QList<QKeyCombination> Editing{
    Qt::Key_A,
    Qt::Key_B,
    Qt::Key_Space,
    Qt::Key_Period,
    Qt::Key_Return,
    Qt::Key_Backspace,
    Qt::Key_Delete,
    Qt::Key_Left,
    Qt::Key_Right,
    Qt::SHIFT | Qt::Key_Left,
    Qt::SHIFT | Qt::Key_Right,
    Qt::CTRL | Qt::Key_Left,
    Qt::CTRL | Qt::Key_Right,
    Qt::CTRL | Qt::SHIFT | Qt::Key_Right,
    Qt::CTRL | Qt::SHIFT | Qt::Key_Left,
    Qt::Key_Tab,
    Qt::CTRL | Qt::Key_Backspace,
    Qt::CTRL | Qt::Key_Delete,
    Qt::CTRL | Qt::Key_X,
    Qt::CTRL | Qt::Key_V,
};

inline const QList<QKeyCombination> UndoRedo{Qt::CTRL | Qt::Key_Z,
                                             Qt::CTRL | Qt::SHIFT | Qt::Key_Z};

inline bool IsUndoOrRedo(QKeyCombination Key) { return UndoRedo.contains(Key); }

}  // namespace EditingKeys
