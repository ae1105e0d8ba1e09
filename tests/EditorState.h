#pragma once

// Describes an editor's text, caret and selection as one string, so a test can set up and
// check a state at a glance: "|" marks the caret and "^" the anchor of a selection. Line
// breaks are CR LF, as the commands see them. Also the conversions between Qt's positions
// and offsets in that text, and the display rows as the real layout reports them.

#include <QAbstractTextDocumentLayout>
#include <QList>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include "BBMemo.h"

namespace EditorState {

inline constexpr QChar Caret = u'|';
inline constexpr QChar Anchor = u'^';

// The Qt position of an offset in a text with CR LF line breaks.
inline int QtPosition(const QString& CrLfText, qsizetype Offset)
{
    return int(Offset - CrLfText.left(Offset).count(QStringLiteral("\r\n")));
}

inline void Set(TBBMemo& Memo, const QString& Described)
{
    QString Text = Described;
    const qsizetype CaretAt = Text.indexOf(Caret);
    Text.remove(CaretAt, 1);
    qsizetype AnchorAt = Text.indexOf(Anchor);
    if (AnchorAt >= 0) {
        Text.remove(AnchorAt, 1);
    }
    const qsizetype CaretOffset = (AnchorAt >= 0 && AnchorAt < CaretAt) ? CaretAt - 1 : CaretAt;
    if (AnchorAt < 0) {
        AnchorAt = CaretOffset;
    }
    Memo.RestoreWholeText(Text);
    QTextCursor Cursor(Memo.document());
    Cursor.setPosition(Memo.PositionAt(QtPosition(Text, AnchorAt)));
    Cursor.setPosition(Memo.PositionAt(QtPosition(Text, CaretOffset)), QTextCursor::KeepAnchor);
    Memo.setTextCursor(Cursor);
}

// Offset in CR LF terms of a Qt position: each earlier hard line break adds one character,
// and each soft separator between pieces takes one away.
inline int CrLfOffset(const TBBMemo& Memo, int Position)
{
    const int Offset = Memo.OffsetAt(Position);
    const int Soft = Position - Offset;
    return Offset + Memo.document()->findBlock(Position).blockNumber() - Soft;
}

// Where each display row of the block starts within it, laying the block out first.
inline QList<int> RowStarts(const QTextBlock& Block)
{
    Block.document()->documentLayout()->blockBoundingRect(Block);
    QList<int> Starts;
    for (int Row = 0; Row < Block.layout()->lineCount(); ++Row) {
        Starts << Block.layout()->lineAt(Row).textStart();
    }
    return Starts;
}

// The Qt position where each display row of the document starts, from the top.
inline QList<int> DocumentRowStarts(const QTextDocument& Document)
{
    QList<int> Starts;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        for (const int Start : RowStarts(Block)) {
            Starts << Block.position() + Start;
        }
    }
    return Starts;
}

inline QString Get(const TBBMemo& Memo)
{
    QString Text = Memo.WholeText();
    const QTextCursor Cursor = Memo.textCursor();
    const int CaretOffset = CrLfOffset(Memo, Cursor.position());
    const int AnchorOffset = CrLfOffset(Memo, Cursor.anchor());
    if (AnchorOffset == CaretOffset) {
        return Text.insert(CaretOffset, Caret);
    }
    if (AnchorOffset > CaretOffset) {
        return Text.insert(AnchorOffset, Anchor).insert(CaretOffset, Caret);
    }
    return Text.insert(CaretOffset, Caret).insert(AnchorOffset, Anchor);
}

}  // namespace EditorState
