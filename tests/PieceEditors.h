// The two editors the long-paragraph tests compare, one holding long paragraphs as pieces and
// one holding them whole, and the helpers they share.

#pragma once

#include <QString>
#include <QTextCursor>
#include <utility>

#include "BBMemo.h"

namespace PieceEditors {

// The unit repeated until the text has at least that many characters.
inline QString Repeated(QStringView Unit, int Characters)
{
    QString Text;
    while (Text.size() < Characters) {
        Text += Unit;
    }
    return Text;
}

// The text offsets of the editor's anchor and caret.
inline std::pair<int, int> Ends(const TBBMemo& Editor)
{
    const QTextCursor Caret = Editor.textCursor();
    return {Editor.OffsetAt(Caret.anchor()), Editor.OffsetAt(Caret.position())};
}

// A shown editor of 400 by 300 pixels whose pieces have that length.
inline TBBMemo* Shown(int PieceLength)
{
    auto* Editor = new TBBMemo;
    Editor->SetPieceLength(PieceLength);
    Editor->resize(400, 300);
    Editor->show();
    return Editor;
}

}  // namespace PieceEditors
