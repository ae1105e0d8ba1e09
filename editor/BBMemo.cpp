// The editing area: Qt's plain-text editor doing the editor operations the commands use,
// with CR LF at its boundary and long paragraphs held as pieces.

#include "BBMemo.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <string_view>
#include <utility>

#include "DocumentPieces.h"
#include "DocumentText.h"
#include "EditorText.h"
#include "Failure.h"
#include "HtmlToBBCode.h"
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

TBBMemo::TBBMemo(QWidget* Parent) : QPlainTextEdit(Parent), FPieces(new QTextDocument(this))
{
    QTextDocument* Document = FPieces.Document();
    Document->setDocumentLayout(new TMemoLayout(Document));
    // Before the editor's own connections: whatever the document's change tells of reads the
    // pieces as they are after it.
    connect(Document, &QTextDocument::contentsChange, this, [this](int From, int, int Added) {
        if (!FLoading) {
            FPieces.FollowChange(From, Added);
        }
    });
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

template <typename TEdit>
void TBBMemo::SettlingPieces(int From, TEdit&& Edit)
{
    // The edits of the program's own set the editor's caret after this, not inside: a caret
    // given to setTextCursor is shown at once, and inside the step the layout is not yet told
    // of the change, so the old selection's rows may no longer be there.
    // Undo puts the caret back where it was when the step began.
    QTextCursor Step = textCursor();
    Step.beginEditBlock();
    const auto EndStep = qScopeGuard([&] { Step.endEditBlock(); });
    // Stays in front of what the edit inserts there.
    QTextCursor Start(document());
    Start.setPosition(From);
    Start.setKeepPositionOnInsert(true);
    // The block where the edit starts keeps its start and stays a piece or a paragraph's
    // first: Qt gives a block emptied by a removal the format of the block after it.
    QTextCursor Kept(document()->findBlock(From));
    Kept.setKeepPositionOnInsert(true);
    const bool Continued = FPieces.StartsAt(Kept.position());
    const int End = Edit();
    FPieces.KeepContinuing(Kept.position(), Continued);
    FPieces.Settle(std::min(Start.position(), End), std::max(Start.position(), End));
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
        HandleKey(&PlainEnter);
        Event->setAccepted(PlainEnter.isAccepted());
        return;
    }
    HandleKey(Event);
}

namespace {
bool MovesForward(const QKeyEvent* Event)
{
    return Event->matches(QKeySequence::MoveToNextChar) ||
           Event->matches(QKeySequence::SelectNextChar) ||
           Event->matches(QKeySequence::MoveToNextWord) ||
           Event->matches(QKeySequence::SelectNextWord) || Event->matches(QKeySequence::Delete) ||
           Event->matches(QKeySequence::DeleteEndOfWord);
}

bool MovesBackward(const QKeyEvent* Event)
{
    return Event->matches(QKeySequence::MoveToPreviousChar) ||
           Event->matches(QKeySequence::SelectPreviousChar) ||
           Event->matches(QKeySequence::MoveToPreviousWord) ||
           Event->matches(QKeySequence::SelectPreviousWord) ||
           Event->matches(QKeySequence::DeleteStartOfWord) || Event->key() == Qt::Key_Backspace;
}

bool Selects(const QKeyEvent* Event)
{
    return Event->matches(QKeySequence::SelectNextChar) ||
           Event->matches(QKeySequence::SelectPreviousChar) ||
           Event->matches(QKeySequence::SelectNextWord) ||
           Event->matches(QKeySequence::SelectPreviousWord);
}

bool MovesByWord(const QKeyEvent* Event)
{
    return Event->matches(QKeySequence::MoveToNextWord) ||
           Event->matches(QKeySequence::SelectNextWord) ||
           Event->matches(QKeySequence::MoveToPreviousWord) ||
           Event->matches(QKeySequence::SelectPreviousWord);
}

bool Deletes(const QKeyEvent* Event)
{
    return Event->key() == Qt::Key_Backspace || Event->matches(QKeySequence::Delete) ||
           Event->matches(QKeySequence::DeleteStartOfWord) ||
           Event->matches(QKeySequence::DeleteEndOfWord);
}

// The punctuation that Qt's word moves take for a word of its own: a move goes over a run
// of these, or over a run of other characters that are no spaces.
bool IsWordSeparator(QChar Character)
{
    static constexpr std::u16string_view Separators = u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";
    return Separators.find(Character.unicode()) != std::u16string_view::npos;
}
}  // namespace

void TBBMemo::HandleKey(QKeyEvent* Event)
{
    DropEmptySelection();
    StepOverSeparator(Event);
    if (!HandleWordKey(Event)) {
        if (MaySettle(Event)) {
            SettlingPieces(textCursor().selectionStart(), [&] {
                QPlainTextEdit::keyPressEvent(Event);
                return textCursor().position();
            });
        } else {
            QPlainTextEdit::keyPressEvent(Event);
        }
    }
    DropEmptySelection();
}

void TBBMemo::DropEmptySelection()
{
    QTextCursor Caret = textCursor();
    if (Caret.hasSelection() && OffsetAt(Caret.anchor()) == OffsetAt(Caret.position())) {
        Caret.clearSelection();
        setTextCursor(Caret);
    }
}

bool TBBMemo::MaySettle(const QKeyEvent* Event) const
{
    if (Event->matches(QKeySequence::Undo) || Event->matches(QKeySequence::Redo)) {
        return false;
    }
    const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    const bool Types = !Event->text().isEmpty() &&
                       (Event->text().front().isPrint() || Event->text().front() == u'\t');
    const QTextCursor Caret = textCursor();
    if (Caret.hasSelection() && Event->matches(QKeySequence::Cut)) {
        return true;
    }
    if (!Enter && !Types && !Deletes(Event)) {
        return false;
    }
    if (Enter || Caret.hasSelection()) {
        return true;
    }
    // A character typed or deleted alone is merged into the step of the typing before it,
    // and stays so unless it takes a piece past a cut or a join.
    const QTextBlock Block = Caret.block();
    const int Length = Block.length() - 1;
    if (!Deletes(Event)) {
        return Length + Event->text().size() > 2 * FPieces.Length();
    }
    const bool Piece =
        FPieces.StartsAt(Block.position()) || FPieces.StartsAt(Block.position() + Block.length());
    return Piece && Length <= FPieces.Length() / 4 + 1;
}

void TBBMemo::StepOverSeparator(const QKeyEvent* Event)
{
    if (FPieces.Empty()) {
        return;
    }
    const bool Forward = MovesForward(Event);
    if (!Forward && !MovesBackward(Event)) {
        return;
    }
    QTextCursor Caret = textCursor();
    const bool Selecting = Selects(Event);
    // A move or a deletion of the selection crosses no character.
    if (Caret.hasSelection() && !Selecting) {
        return;
    }
    const int At = Caret.position();
    if (Forward ? FPieces.StartsAt(At + 1) : FPieces.StartsAt(At)) {
        Caret.setPosition(Forward ? At + 1 : At - 1,
                          Selecting ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        setTextCursor(Caret);
    }
}

bool TBBMemo::WordMoveGoesOn(int Separator) const
{
    // Qt's move goes over a run of spaces, and over a run of word characters or of separators;
    // the end of a piece stops it, where the text goes on with the same run.
    const QChar Before = document()->characterAt(Separator - 1);
    const QChar After = document()->characterAt(Separator + 1);
    return After.isSpace() ||
           (!Before.isSpace() && IsWordSeparator(Before) == IsWordSeparator(After));
}

void TBBMemo::MoveByWord(QTextCursor& Caret, bool Forward, QTextCursor::MoveMode Mode) const
{
    // A word move starts from the caret even with a selection: over the separator first.
    const int From = Caret.position();
    if (Forward ? FPieces.StartsAt(From + 1) : FPieces.StartsAt(From)) {
        Caret.setPosition(Forward ? From + 1 : From - 1, Mode);
    }
    Caret.movePosition(Forward ? QTextCursor::NextWord : QTextCursor::PreviousWord, Mode);
    for (;;) {
        const int At = Caret.position();
        // The soft separator the move stopped at, if any.
        const int Separator =
            Forward ? (FPieces.StartsAt(At + 1) ? At : -1) : (FPieces.StartsAt(At) ? At - 1 : -1);
        if (Separator < 0) {
            return;
        }
        if (Forward) {
            Caret.setPosition(Separator + 1, Mode);
        }
        if (!WordMoveGoesOn(Separator)) {
            return;
        }
        if (!Forward) {
            Caret.setPosition(Separator, Mode);
        }
        Caret.movePosition(Forward ? QTextCursor::NextWord : QTextCursor::PreviousWord, Mode);
    }
}

bool TBBMemo::HandleWordKey(QKeyEvent* Event)
{
    if (FPieces.Empty()) {
        return false;
    }
    const bool Deleting = Event->matches(QKeySequence::DeleteEndOfWord) ||
                          Event->matches(QKeySequence::DeleteStartOfWord);
    QTextCursor Caret = textCursor();
    if (!(MovesByWord(Event) || Deleting) || (Deleting && Caret.hasSelection())) {
        return false;
    }
    const bool Forward = MovesForward(Event);
    if (!Deleting) {
        MoveByWord(Caret, Forward,
                   Selects(Event) ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        setTextCursor(Caret);
        return true;
    }
    MoveByWord(Caret, Forward, QTextCursor::KeepAnchor);
    SettlingPieces(Caret.selectionStart(), [&] {
        Caret.removeSelectedText();
        return Caret.position();
    });
    setTextCursor(Caret);
    return true;
}

void TBBMemo::inputMethodEvent(QInputMethodEvent* Event)
{
    SettlingPieces(textCursor().selectionStart(), [&] {
        QPlainTextEdit::inputMethodEvent(Event);
        return textCursor().position();
    });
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
    InsertPasted(Source->text());
}

void TBBMemo::InsertPasted(const QString& Text)
{
    QTextCursor Cursor = textCursor();
    SettlingPieces(Cursor.selectionStart(), [&] {
        Cursor.insertText(ToEditorText(Text));
        return Cursor.position();
    });
    setTextCursor(Cursor);
    ensureCursorVisible();
}

void TBBMemo::PasteAsBBCode()
{
    if (!CanPasteAsBBCode()) {
        return;
    }
    QString Html = QGuiApplication::clipboard()->mimeData()->html();
    if (Html.size() <= ConvertedAtOnce) {
        const QString Text = HtmlToBBCode(Html);
        if (!Text.isEmpty()) {
            InsertPasted(Text);
        }
        return;
    }
    // A large page converts on a thread of its own, the window going on meanwhile; the text
    // goes where the paste was asked for, unless the whole text has been replaced since.
    FConvertedGoes = textCursor();
    const int Replaced = FWholeTextsTaken;
    FConversion = TBackgroundWork<QString>([Html = std::move(Html)] { return HtmlToBBCode(Html); });
    FConversion.OnEnd(this, [this, Replaced] {
        const QString Text = FConversion.Result();
        if (!Text.isEmpty() && Replaced == FWholeTextsTaken) {
            setTextCursor(FConvertedGoes);
            InsertPasted(Text);
        }
    });
}

bool TBBMemo::CanPasteAsBBCode() const
{
    const QMimeData* Source = QGuiApplication::clipboard()->mimeData();
    return !isReadOnly() && Source != nullptr && Source->hasHtml() && !FConversion.IsRunning();
}

void TBBMemo::AddPasteAsBBCode(QMenu* Menu)
{
    auto* Entry = new QAction(QStringLiteral("Вставить как BBCode"), Menu);
    Entry->setObjectName(QStringLiteral("PasteAsBBCode"));
    Entry->setEnabled(CanPasteAsBBCode());
    connect(Entry, &QAction::triggered, this, &TBBMemo::PasteAsBBCode);
    const QList<QAction*> Entries = Menu->actions();
    const auto Paste = std::find_if(Entries.begin(), Entries.end(), [](const QAction* Each) {
        return Each->objectName() == QLatin1String("edit-paste");
    });
    const auto Next = Paste == Entries.end() ? Entries.end() : Paste + 1;
    Menu->insertAction(Next == Entries.end() ? nullptr : *Next, Entry);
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

void TBBMemo::dropEvent(QDropEvent* Event)
{
    // Moving the selection removes it before the dropped text goes in (which settles itself):
    // the removal is the edit's start.
    const QTextCursor Caret = textCursor();
    const bool Moves = Event->source() == this && Caret.hasSelection();
    const int Dropped = cursorForPosition(Event->position().toPoint()).position();
    SettlingPieces(Moves ? Caret.selectionStart() : Dropped, [&] {
        QPlainTextEdit::dropEvent(Event);
        return textCursor().position();
    });
}

void TBBMemo::SettleMenuRemovals(QMenu* Menu)
{
    QObject* Control = nullptr;
    for (QObject* Child : children()) {
        if (Child->inherits("QWidgetTextControl")) {
            Control = Child;
        }
    }
    const auto Route = [&](const char* Name, auto Remove) {
        auto* Entry = Menu->findChild<QAction*>(QLatin1String(Name));
        if (Entry == nullptr || Control == nullptr) {
            return;
        }
        disconnect(Entry, &QAction::triggered, Control, nullptr);
        connect(Entry, &QAction::triggered, this, [this, Remove] {
            QTextCursor Caret = textCursor();
            SettlingPieces(Caret.selectionStart(), [&] {
                Remove(Caret);
                return Caret.position();
            });
            setTextCursor(Caret);
        });
    };
    Route("edit-cut", [this](QTextCursor&) { cut(); });
    Route("edit-delete", [](QTextCursor& Caret) { Caret.removeSelectedText(); });
}

void TBBMemo::contextMenuEvent(QContextMenuEvent* Event)
{
    QMenu* Menu = createStandardContextMenu(Event->pos());
    SettleMenuRemovals(Menu);
    AddPasteAsBBCode(Menu);
    Menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool ByMouse = Event->reason() == QContextMenuEvent::Mouse;
    emit ContextMenuOpening(
        Menu, ByMouse ? cursorForPosition(Event->pos()).position() : textCursor().position());
    Menu->popup(Event->globalPos());
    // Opened by the keyboard, the menu starts at its first entry, which a screen reader then
    // speaks at once (a suggestion, where spelling put one there); the mouse picks its own.
    if (!ByMouse) {
        for (QAction* Entry : Menu->actions()) {
            if (!Entry->isSeparator() && Entry->isEnabled() && Entry->isVisible()) {
                Menu->setActiveAction(Entry);
                break;
            }
        }
    }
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

QString TBBMemo::HeldSelection() const
{
    const QTextCursor Caret = textCursor();
    return HeldRange(Caret.selectionStart(), Caret.selectionEnd());
}

QString TBBMemo::HeldRange(int From, int To) const
{
    QTextCursor Range(document());
    Range.setPosition(From);
    Range.setPosition(To, QTextCursor::KeepAnchor);
    QString Text = Range.selectedText();
    FPieces.RemoveSeparators(Text, From);
    return Text;
}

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
    SettlingPieces(Start, [&] {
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
        return Cursor.position() + int(Closing.size());
    });
    setTextCursor(Cursor);
}

QString TBBMemo::WholeText() const { return FromEditorText(HeldText()); }

void TBBMemo::ReplaceWholeText(QString Text) { TakeWholeText(ToEditorText(std::move(Text)), true); }

void TBBMemo::RestoreWholeText(QString Text)
{
    TakeWholeText(ToEditorText(std::move(Text)), false);
}

int TBBMemo::HeldLength() const
{
    // The document counts one more character than its text: the last block's end.
    return document()->characterCount() - 1 - FPieces.Count();
}

void TBBMemo::TypeOver(int Start, int End, const QString& Text)
{
    QTextCursor Range(document());
    Range.setPosition(Start);
    Range.setPosition(End, QTextCursor::KeepAnchor);
    SettlingPieces(Range.selectionStart(), [&] {
        Range.insertText(ToEditorText(Text));
        return Range.position();
    });
}

void TBBMemo::TakeWholeText(QString Text, bool EndAtZero)
{
    if (Text.size() == HeldLength() && Text == HeldText()) {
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
    FPieces.Clear();
    ++FWholeTextsTaken;
    QPlainTextEdit::setPlainText(QString());
    TakeInPieces(std::move(Text));
}

void TBBMemo::TakeInPieces(QString Text)
{
    // The document copies what it takes. Taken from the end, a piece at a time, each piece
    // can leave the text at once (shrinking a large block gives its pages back), so the text
    // and the document's copy of it are never held whole at the same time. A long paragraph
    // is cut into its pieces on the way.
    constexpr qsizetype Piece = 1 << 20;
    const std::vector<qsizetype> Cuts = PieceCuts(Text, FPieces.Length());
    QTextDocument* Document = document();
    Document->setUndoRedoEnabled(false);
    FLoading = true;
    const auto Restore = qScopeGuard([this, Document] {
        FLoading = false;
        Document->setUndoRedoEnabled(true);
    });
    QTextCursor Start(Document);
    Start.beginEditBlock();
    auto Cut = Cuts.rbegin();
    while (!Text.isEmpty()) {
        // The document holds UTF-16 units as they come: a character's halves may arrive in
        // two pieces, but never on either side of a cut.
        qsizetype From = std::max<qsizetype>(0, Text.size() - Piece);
        const bool AtCut = Cut != Cuts.rend() && *Cut >= From;
        if (AtCut) {
            From = *Cut++;
        }
        Start.setPosition(0);
        Start.insertText(Text.sliced(From));
        if (AtCut) {
            Start.setPosition(0);
            Start.insertBlock(TSoftPieces::ContinuingFormat());
        }
        Text.truncate(From);
        Text.squeeze();
    }
    Start.endEditBlock();
    FPieces.FollowLoaded(Cuts);
    setTextCursor(QTextCursor(Document));
}

QString TBBMemo::HeldText() const
{
    // Unlike Qt's plain text, the raw text keeps no-break spaces and line separators.
    QString Text = document()->toRawText();
    FPieces.RemoveSeparators(Text, 0);
    return Text;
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
    return HeldRange(std::exchange(From, To), To);
}

bool TBBMemo::EachHeldPiece(const std::function<bool(QStringView Piece)>& Take) const
{
    // Copied out of the document's own buffer: through Qt's public interface, taking a 100 MB
    // post's text cost 118 ms, about as much as writing it durably.
    return EachDocumentPiece(*document(), FPieces.SeparatorPositions(), Take);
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
    SettlingPieces(Cursor.selectionStart(), [&] {
        Cursor.insertText(ToEditorText(Text));
        return Cursor.position();
    });
    setTextCursor(Cursor);
}
