#include "BBMemo.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextLayout>

#include "DocumentText.h"
#include "EditorText.h"
#include "Failure.h"
#include "MemoLayout.h"
#include "MemoryBudget.h"

namespace {
// How many paragraphs a text as the editor holds it has, and how long the longest is.
struct TParagraphs {
    qsizetype Count = 0;
    qsizetype Longest = 0;
};

TParagraphs ParagraphsOf(QStringView Text)
{
    TParagraphs Paragraphs;
    for (qsizetype Start = 0;;) {
        const qsizetype Break = Text.indexOf(QChar(EditorLineBreak), Start);
        const qsizetype End = Break < 0 ? Text.size() : Break;
        ++Paragraphs.Count;
        Paragraphs.Longest = std::max(Paragraphs.Longest, End - Start);
        if (Break < 0) {
            return Paragraphs;
        }
        Start = Break + 1;
    }
}

// A tab stop every eight average characters, as plain-text editors usually have it.
constexpr int TabStopCharacters = 8;

// Stops the paragraph keeping its shaped text and lets that go now: a layout without its
// cache lets its shapes go when it has drawn, here outside all of its rows.
void ReleaseShapes(const QTextBlock& Paragraph)
{
    if (!Paragraph.isValid()) {
        return;
    }
    QTextLayout* Layout = Paragraph.layout();
    Layout->setCacheEnabled(false);
    QImage Nowhere(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter Painter(&Nowhere);
    Layout->draw(&Painter, QPointF(), {}, QRectF(0, -Layout->position().y() - 2, 1, 1));
}
}  // namespace

TBBMemo::TBBMemo(QWidget* Parent) : QPlainTextEdit(Parent)
{
    auto* Document = new QTextDocument(this);
    Document->setDocumentLayout(new TMemoLayout(Document));
    setDocument(Document);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(false);
    setTabStopDistance(fontMetrics().averageCharWidth() * TabStopCharacters);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    ShowInactiveSelection(false);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TBBMemo::KeepCaretParagraphShaped);
}

void TBBMemo::KeepCaretParagraphShaped()
{
    const QTextBlock Caret = textCursor().block();
    const QTextBlock Kept = Caret.length() > LongParagraph ? Caret : QTextBlock();
    const QTextBlock Shaped = FShapedParagraph.isNull() ? QTextBlock() : FShapedParagraph.block();
    if (Kept == Shaped) {
        return;
    }
    // Where the paragraph that kept its shapes was removed, its layout went with it and the
    // cursor stands in a neighbour, which has nothing to let go.
    ReleaseShapes(Shaped);
    FShapedParagraph = Kept.isValid() ? QTextCursor(Kept) : QTextCursor();
    if (Kept.isValid()) {
        Kept.layout()->setCacheEnabled(true);
    }
}

void TBBMemo::keyPressEvent(QKeyEvent* Event)
{
    // Shift+F10 opens the menu at the caret, as the Menu key does: many keyboards have no
    // Menu key, and Qt maps Shift+F10 only on Windows.
    if (Event->key() == Qt::Key_F10 && Event->modifiers() == Qt::ShiftModifier) {
        const QPoint Caret = cursorRect().center();
        QContextMenuEvent Menu(QContextMenuEvent::Keyboard, Caret, viewport()->mapToGlobal(Caret));
        contextMenuEvent(&Menu);
        return;
    }
    const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    const auto Modifiers = Qt::ShiftModifier | Qt::ControlModifier;
    if (Enter && (Event->modifiers() & Modifiers)) {
        QKeyEvent PlainEnter(Event->type(), Event->key(), Event->modifiers() & ~Modifiers,
                             Event->text(), Event->isAutoRepeat(), ushort(Event->count()));
        QPlainTextEdit::keyPressEvent(&PlainEnter);
        Event->setAccepted(PlainEnter.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}

QMimeData* TBBMemo::createMimeDataFromSelection() const
{
    auto* Data = new QMimeData;
    Data->setText(FromEditorText(HeldSelection(), u"\n"));
    return Data;
}

void TBBMemo::insertFromMimeData(const QMimeData* Source)
{
    if (Source == nullptr || !Source->hasText()) {
        return;
    }
    QTextCursor Cursor = textCursor();
    Cursor.insertText(ToEditorText(Source->text()));
    setTextCursor(Cursor);
    ensureCursorVisible();
}

void TBBMemo::changeEvent(QEvent* Event)
{
    QPlainTextEdit::changeEvent(Event);
    if (Event->type() == QEvent::PaletteChange) {
        ShowInactiveSelection(FPopupOpen);
    }
}

void TBBMemo::focusInEvent(QFocusEvent* Event)
{
    FPopupOpen = false;
    ShowInactiveSelection(false);
    QPlainTextEdit::focusInEvent(Event);
}

void TBBMemo::focusOutEvent(QFocusEvent* Event)
{
    // A popup menu (the editor's own, or a drop-down of the tool bar) takes the keys only for
    // a moment and leaves the editor its selection: it stays drawn while the menu is open.
    FPopupOpen = Event->reason() == Qt::PopupFocusReason;
    ShowInactiveSelection(FPopupOpen);
    QPlainTextEdit::focusOutEvent(Event);
}

void TBBMemo::contextMenuEvent(QContextMenuEvent* Event)
{
    QMenu* Menu = createStandardContextMenu(Event->pos());
    Menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool ByMouse = Event->reason() == QContextMenuEvent::Mouse;
    emit ContextMenuOpening(
        Menu, ByMouse ? cursorForPosition(Event->pos()).position() : textCursor().position());
    Menu->popup(Event->globalPos());
}

QList<QTextBlock> TBBMemo::VisibleParagraphs() const
{
    QList<QTextBlock> Paragraphs;
    const qreal Bottom = viewport()->height();
    QTextBlock Block = firstVisibleBlock();
    qreal Top = blockBoundingGeometry(Block).translated(contentOffset()).top();
    // A paragraph not laid out yet is counted one row high rather than laid out here: the
    // check gives it its underlines before its first layout.
    const qreal RowHeight = fontMetrics().lineSpacing();
    for (; Block.isValid() && Top <= Bottom; Block = Block.next()) {
        Paragraphs.append(Block);
        Top += Block.layout()->lineCount() > 0 ? blockBoundingRect(Block).height() : RowHeight;
    }
    return Paragraphs;
}

void TBBMemo::ShowInactiveSelection(bool Shown)
{
    QPalette Colours = palette();
    const QPalette::ColorGroup From = Shown ? QPalette::Active : QPalette::Inactive;
    const QBrush Highlight = Colours.brush(From, Shown ? QPalette::Highlight : QPalette::Base);
    const QBrush Text = Colours.brush(From, Shown ? QPalette::HighlightedText : QPalette::Text);
    if (Colours.brush(QPalette::Inactive, QPalette::Highlight) == Highlight &&
        Colours.brush(QPalette::Inactive, QPalette::HighlightedText) == Text) {
        return;
    }
    Colours.setBrush(QPalette::Inactive, QPalette::Highlight, Highlight);
    Colours.setBrush(QPalette::Inactive, QPalette::HighlightedText, Text);
    setPalette(Colours);
}

QString TBBMemo::SelectedText() const { return FromEditorText(HeldSelection()); }

QString TBBMemo::HeldSelection() const { return textCursor().selectedText(); }

void TBBMemo::ReplaceSelection(const QString& Text)
{
    QTextCursor Cursor = textCursor();
    InsertUndoless(Cursor, Text);
}

int TBBMemo::CaretLine() const
{
    const int LaterEnd = textCursor().selectionEnd();
    const QTextBlock Block = document()->findBlock(LaterEnd);
    const QTextLine Row = LaidOut(Block).lineForTextPosition(LaterEnd - Block.position());
    return Block.firstLineNumber() + Row.lineNumber();
}

void TBBMemo::InsertLine(int Line, const QString& Text)
{
    const QTextBlock Block = document()->findBlockByLineNumber(Line);
    if (!Block.isValid()) {
        return;
    }
    const QTextLayout& Layout = LaidOut(Block);
    const int Row = qBound(0, Line - Block.firstLineNumber(), Layout.lineCount() - 1);
    QTextCursor Cursor(document());
    Cursor.setPosition(Block.position() + Layout.lineAt(Row).textStart());
    InsertUndoless(Cursor, Text + QStringLiteral("\r\n"));
}

void TBBMemo::TypeMarks(const QString& Opening, const QString& Closing)
{
    QTextCursor Cursor = textCursor();
    const int Start = Cursor.selectionStart();
    const int End = Cursor.selectionEnd();
    Cursor.beginEditBlock();
    if (!Closing.isEmpty() && Start != End) {
        Cursor.setPosition(End);
        Cursor.insertText(Closing);
        Cursor.setPosition(Start);
        Cursor.insertText(Opening);
        Cursor.setPosition(End + int(Opening.size() + Closing.size()));
    } else {
        Cursor.insertText(Opening + Closing);
        Cursor.setPosition(Cursor.position() - int(Closing.size()));
    }
    Cursor.endEditBlock();
    setTextCursor(Cursor);
}

QString TBBMemo::WholeText() const { return FromEditorText(HeldText()); }

void TBBMemo::ReplaceWholeText(QString Text) { TakeWholeText(ToEditorText(std::move(Text)), true); }

void TBBMemo::RestoreWholeText(QString Text)
{
    TakeWholeText(ToEditorText(std::move(Text)), false);
}

void TBBMemo::TakeWholeText(QString Text, bool EndAtZero)
{
    // The document counts one more character than its text: the last block's end.
    if (Text.size() == document()->characterCount() - 1 && Text == HeldText()) {
        return;
    }
    if (EndAtZero) {
        Text.truncate(BeforeFirstZero(Text).size());
    }
    // Qt cannot recover from running out of memory inside setPlainText, so a text that does
    // not fit is refused before the editor is touched.
    const TParagraphs Paragraphs = ParagraphsOf(Text);
    if (Text.size() > LargestEditorText || Paragraphs.Longest > LongestEditorParagraph ||
        EditorMemoryNeed(Text.size(), Paragraphs.Count, Paragraphs.Longest) > AvailableMemory()) {
        throw EFailure(QStringLiteral("Text exceeds memo capacity"));
    }
    viewport()->setUpdatesEnabled(false);
    const auto Repaint = qScopeGuard([this] {
        viewport()->setUpdatesEnabled(true);
        viewport()->update();
    });
    setPlainText(QString());
    TakeInPieces(std::move(Text));
}

void TBBMemo::TakeInPieces(QString Text)
{
    // The document copies what it takes. Taken from the end, a piece at a time, each piece
    // can leave the text at once (shrinking a large block gives its pages back), so the text
    // and the document's copy of it are never held whole at the same time.
    constexpr qsizetype Piece = 1 << 20;
    QTextDocument* Document = document();
    Document->setUndoRedoEnabled(false);
    const auto RestoreUndo = qScopeGuard([Document] { Document->setUndoRedoEnabled(true); });
    QTextCursor Start(Document);
    Start.beginEditBlock();
    while (!Text.isEmpty()) {
        // The document holds UTF-16 units as they come: a character's halves may arrive in
        // two pieces.
        const qsizetype From = std::max<qsizetype>(0, Text.size() - Piece);
        Start.setPosition(0);
        Start.insertText(Text.sliced(From));
        Text.truncate(From);
        Text.squeeze();
    }
    Start.endEditBlock();
    setTextCursor(QTextCursor(Document));
}

QString TBBMemo::HeldText() const
{
    // Unlike Qt's plain text, the raw text keeps no-break spaces and line separators.
    return document()->toRawText();
}

QString TBBMemo::HeldPiece(int& From, int Most) const
{
    const QTextDocument* Document = document();
    // The document counts one more character than its text: the last block's end.
    const int End = Document->characterCount() - 1;
    int To = std::min(End, From + Most);
    if (To < End && Document->characterAt(To - 1).isHighSurrogate()) {
        --To;
    }
    QTextCursor Range(const_cast<QTextDocument*>(Document));
    Range.setPosition(From);
    Range.setPosition(To, QTextCursor::KeepAnchor);
    From = To;
    return Range.selectedText();
}

bool TBBMemo::EachHeldPiece(const std::function<bool(QStringView Piece)>& Take) const
{
    // Pieces of the size that saving encodes at a time, each a cursor's selection, which
    // walks the document's fragments inside Qt. On a 100 MB post it took 118 ms; gathering
    // the text paragraph by paragraph through the public API took 108 to 129 ms, no gain
    // worth a second way of taking it.
    const int End = document()->characterCount() - 1;
    for (int From = 0; From < End;) {
        if (!Take(HeldPiece(From, int(Utf8PieceCharacters)))) {
            return false;
        }
    }
    return true;
}

const QTextLayout& TBBMemo::LaidOut(const QTextBlock& Block) const
{
    if (Block.layout()->lineCount() == 0) {
        // The plain-text layout lays out blocks lazily; asking for the block's rectangle
        // lays it out at the editor's current width and records its row count.
        document()->documentLayout()->blockBoundingRect(Block);
    }
    return *Block.layout();
}

void TBBMemo::InsertUndoless(QTextCursor& Cursor, const QString& Text)
{
    QTextDocument* Document = document();
    Document->clearUndoRedoStacks();
    Document->setUndoRedoEnabled(false);
    const auto RestoreUndo = qScopeGuard([Document] { Document->setUndoRedoEnabled(true); });
    Cursor.insertText(ToEditorText(Text));
    setTextCursor(Cursor);
}
