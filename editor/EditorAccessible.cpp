// The editing area as screen readers read it: its text, offsets, caret, selection and
// misspelt words, and the places on the screen as the accessibility bridge passes them.

#include "EditorAccessible.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "BBMemo.h"
#include "EditorText.h"

// Positions and sizes as the platform's accessibility bridge passes them on. AT-SPI's clients
// (screen readers, magnifiers, pointer tools) take them in the screen's device pixels, and
// Qt's AT-SPI bridge passes Qt's device-independent ones as they are: half the truth at a
// scale factor of 2. The bridges of Windows and macOS convert them themselves.
qreal BridgeScale([[maybe_unused]] const QWidget* Widget)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return Widget->devicePixelRatioF();
#else
    return 1;
#endif
}

// A rectangle on the screen, in Qt's pixels, as the bridge passes it on; the widget tells the
// screen and its scale.
QRect ToBridge(const QRect& Rect, const QWidget* Widget)
{
    const qreal Scale = BridgeScale(Widget);
    const QPointF Origin = Widget->screen()->geometry().topLeft();
    return QRectF((QPointF(Rect.topLeft()) - Origin) * Scale + Origin, QSizeF(Rect.size()) * Scale)
        .toRect();
}

// A point on the screen as the bridge passes it in, in Qt's pixels.
QPoint FromBridge(const QPoint& Point, const QWidget* Widget)
{
    const qreal Scale = BridgeScale(Widget);
    const QPointF Origin = Widget->screen()->geometry().topLeft();
    const QPointF Scaled = (QPointF(Point) - Origin) / Scale + Origin;
    return {int(std::floor(Scaled.x())), int(std::floor(Scaled.y()))};
}

namespace {
// The editing area as a screen reader reads it: an editable multi-line text whose offsets
// are the editor's positions and whose characters are the text's own. A word underlined as
// misspelt (a spell-check underline of the screen layout) carries the attribute
// "invalid:spelling", as browsers expose it, besides the font's attributes.
class TEditorAccessible : public TWidgetAccessible,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit TEditorAccessible(TBBMemo* Editor)
        : TWidgetAccessible(Editor, QAccessible::EditableText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType Type) override
    {
        if (Type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        if (Type == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(Type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State State = QAccessibleWidget::state();
        State.multiLine = true;
        State.editable = !Editor()->isReadOnly();
        State.selectableText = true;
        return State;
    }

    QString text(QAccessible::Text Kind) const override
    {
        return Kind == QAccessible::Value ? text(0, characterCount())
                                          : QAccessibleWidget::text(Kind);
    }

    // Offsets here are offsets in the text, which has no soft separators between the pieces
    // of a long paragraph; the editor's positions have them.
    void selection(int Index, int* Start, int* End) const override
    {
        const QTextCursor Cursor = Editor()->textCursor();
        const bool Selected = Index == 0 && Cursor.hasSelection();
        *Start = Selected ? Editor()->OffsetAt(Cursor.selectionStart()) : 0;
        *End = Selected ? Editor()->OffsetAt(Cursor.selectionEnd()) : 0;
    }

    int selectionCount() const override { return Editor()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int Start, int End) override { setSelection(0, Start, End); }

    void removeSelection(int Index) override
    {
        if (Index == 0) {
            QTextCursor Cursor = Editor()->textCursor();
            Cursor.clearSelection();
            Editor()->setTextCursor(Cursor);
        }
    }

    void setSelection(int Index, int Start, int End) override
    {
        if (Index == 0) {
            Editor()->setTextCursor(Range(Start, End));
        }
    }

    int cursorPosition() const override
    {
        return Editor()->OffsetAt(Editor()->textCursor().position());
    }
    void setCursorPosition(int Position) override
    {
        Editor()->setTextCursor(Range(Position, Position));
    }

    QString text(int Start, int End) const override
    {
        const QTextCursor Cursor = Range(Start, End);
        return FromEditorText(Editor()->HeldRange(Cursor.selectionStart(), Cursor.selectionEnd()),
                              u"\n");
    }

    int characterCount() const override { return Editor()->HeldLength(); }

    QRect characterRect(int Offset) const override
    {
        const QRect Caret = Editor()->cursorRect(Range(Offset, Offset));
        const QRect Next = Editor()->cursorRect(Range(Offset + 1, Offset + 1));
        const int Width = Next.top() == Caret.top() ? std::max(1, Next.left() - Caret.left()) : 1;
        return ToBridge(
            {Editor()->viewport()->mapToGlobal(Caret.topLeft()), QSize(Width, Caret.height())},
            Editor());
    }

    int offsetAtPoint(const QPoint& Point) const override
    {
        const QPoint Inside = Editor()->viewport()->mapFromGlobal(FromBridge(Point, Editor()));
        return Editor()->OffsetAt(Editor()->cursorForPosition(Inside).position());
    }

    void scrollToSubstring(int Start, int End) override
    {
        Editor()->setTextCursor(Range(End, End));
        Editor()->setTextCursor(Range(Start, Start));
    }

    QString attributes(int Offset, int* Start, int* End) const override
    {
        const int Position = Editor()->PositionAt(std::clamp(Offset, 0, characterCount()));
        const QTextBlock Block = Editor()->document()->findBlock(Position);
        const int At = Position - Block.position();
        int From = 0;
        int To = Block.length() - 1;
        bool Misspelt = false;
        for (const QTextLayout::FormatRange& Range : Block.layout()->formats()) {
            if (Range.format.underlineStyle() != QTextCharFormat::SpellCheckUnderline) {
                continue;
            }
            if (At >= Range.start && At < Range.start + Range.length) {
                From = Range.start;
                To = Range.start + Range.length;
                Misspelt = true;
                break;
            }
            if (Range.start + Range.length <= At) {
                From = std::max(From, Range.start + Range.length);
            } else {
                To = std::min(To, Range.start);
            }
        }
        *Start = Editor()->OffsetAt(Block.position() + From);
        *End = Editor()->OffsetAt(Block.position() + std::max(To, From));
        const QFont Font = Editor()->font();
        QString Attributes =
            QStringLiteral(
                "font-family:\"%1\";font-size:%2pt;font-style:%3;"
                "font-weight:%4;")
                .arg(Font.family())
                .arg(Font.pointSize())
                .arg(Font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"))
                .arg(Font.weight());
        if (Misspelt) {
            Attributes += QStringLiteral("invalid:spelling;");
        }
        return Attributes;
    }

    void deleteText(int Start, int End) override { replaceText(Start, End, QString()); }
    void insertText(int Offset, const QString& Text) override { replaceText(Offset, Offset, Text); }
    void replaceText(int Start, int End, const QString& Text) override
    {
        const QTextCursor Replaced = Range(Start, End);
        Editor()->TypeOver(Replaced.anchor(), Replaced.position(), Text);
    }

private:
    TBBMemo* Editor() const { return static_cast<TBBMemo*>(widget()); }

    // A cursor from one offset to the other, each kept within the text.
    QTextCursor Range(int Start, int End) const
    {
        const int Last = characterCount();
        QTextCursor Cursor(Editor()->document());
        Cursor.setPosition(Editor()->PositionAt(std::clamp(Start, 0, Last)));
        Cursor.setPosition(Editor()->PositionAt(std::clamp(End, 0, Last)), QTextCursor::KeepAnchor);
        return Cursor;
    }
};
}  // namespace

QAccessibleInterface* NewEditorAccessible(TBBMemo* Editor) { return new TEditorAccessible(Editor); }
