// The editing area: Qt's plain-text editor doing the editor operations the commands use,
// with CR LF at its boundary and long paragraphs held as pieces.

#pragma once

#include <QPlainTextEdit>
#include <QTextCursor>

#include "BackgroundWork.h"
#include "EditorOperations.h"
#include "SoftPieces.h"

class QMenu;
class QTextBlock;
class QTextLayout;

// The editing area: a word-wrapping plain-text editor whose text the commands see with CR LF
// line breaks and whose lines are the wrapped rows on screen. A long paragraph is held as
// pieces (SoftPieces.h) that no reading of the text sees.
class TBBMemo : public QPlainTextEdit, public TEditorOperations {
    Q_OBJECT

public:
    explicit TBBMemo(QWidget* Parent = nullptr);

    QString SelectedText() const override;
    void ReplaceSelection(const QString& Text) override;
    int CaretLine() const override;
    void InsertLine(int Line, const QString& Text) override;
    // The editor's whole text, with CR LF for each line break (for the tests and the fuzzers:
    // the commands never need it whole).
    QString WholeText() const;
    QString HeldText() const override;
    bool EachHeldPiece(const std::function<bool(QStringView Piece)>& Take) const override;
    // The text as the editor holds it from the position From on, at most Most characters and
    // never cut between the halves of a character; From moves past it.
    QString HeldPiece(int& From, int Most) const;
    void ReplaceWholeText(QString Text) override;

    // Types a symbol as the user would: Opening replaces the selection; with a Closing
    // mark too, the two frame a selection (the caret after the closing one) or, with none,
    // take the caret between them. One step of the editor's own undo, which stays.
    void TypeMarks(const QString& Opening, const QString& Closing);

    // As ReplaceWholeText, keeping every character, zero characters included: a text the
    // editor held before (a recovery journal's) comes back whole.
    void RestoreWholeText(QString Text);

    // Qt's plain text turns no-break spaces into spaces and line separators into line
    // breaks; WholeText and HeldText keep every character. Its own ways of setting the text
    // would not cut long paragraphs into pieces.
    QString toPlainText() const = delete;
    void setPlainText(const QString&) = delete;
    void insertPlainText(const QString&) = delete;
    void appendPlainText(const QString&) = delete;

    // The offset in the text (as HeldText holds it) of a position of the document, and the
    // position of an offset: they differ by the soft separators between a paragraph's pieces.
    int OffsetAt(int Position) const { return FPieces.OffsetAt(Position); }
    int PositionAt(int Offset) const { return FPieces.PositionAt(Offset); }
    // The text as the editor holds it between two positions of the document, like HeldText.
    QString HeldRange(int From, int To) const;
    // How many characters HeldText has, and how many paragraphs.
    int HeldLength() const;
    int ParagraphCount() const { return document()->blockCount() - FPieces.Count(); }
    // Replaces the text between two positions of the document as typing would: one step of
    // the editor's own undo (for the accessibility bus's editing).
    void TypeOver(int Start, int End, const QString& Text);

    // The length of the whole paragraph that the block is a piece of, counted up to Most.
    static int ParagraphLength(const QTextBlock& Block, int Most)
    {
        return TSoftPieces::ParagraphLength(Block, Most);
    }
    // The length a long paragraph's pieces are cut to; tests make it small.
    void SetPieceLength(int Length) { FPieces.SetLength(Length); }

    // The paragraphs on screen, from the top.
    QList<QTextBlock> VisibleParagraphs() const;

    // The clipboard's rich text (a web page's, a word processor's) as BBCode at the caret, in
    // place of the selection, as one step of undo: "Вставить как BBCode" of the editor's menu.
    // A clipboard with no HTML, or HTML with no text, inserts nothing.
    void PasteAsBBCode();

    // A paragraph (or a piece of one) longer than this keeps its shaped text while the caret
    // is in it.
    static constexpr int LongParagraph = 4'000;

signals:
    // The editor's own menu is about to open for the position: whoever is attached may add
    // entries of its own.
    void ContextMenuOpening(QMenu* Menu, int Position);

protected:
    // Shift+Enter and Ctrl+Enter make a hard line break, like Enter. A key that moves or
    // deletes a character steps over a soft separator as over no character.
    void keyPressEvent(QKeyEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    // Copy, cut, dragging and the primary selection carry the selected characters exactly,
    // with LF line breaks, as the clipboard of the platform wants them.
    QMimeData* createMimeDataFromSelection() const override;
    // Pasted and dropped text comes in as loaded text does.
    void insertFromMimeData(const QMimeData* Source) override;
    // The selection is drawn only while the editing area has the keyboard focus, or while a
    // popup menu has taken it for a moment.
    void changeEvent(QEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    // The editor's own menu, with what those attached add to it.
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    // Runs the edit, which starts at the position From, as one step of undo together with
    // the cutting and joining of the pieces it touched.
    template <typename TEdit>
    void SettlingPieces(int From, TEdit&& Edit);
    // True when the key may split a piece or change its length past a cut or a join.
    bool MaySettle(const QKeyEvent* Event) const;
    // Moves the caret over the soft separator that the key would otherwise stop at.
    void StepOverSeparator(const QKeyEvent* Event);
    // Word moves and deletions where pieces are: they go on where Qt's move stops at a cut
    // that it would have gone over. False for another key.
    bool HandleWordKey(QKeyEvent* Event);
    void MoveByWord(QTextCursor& Caret, bool Forward, QTextCursor::MoveMode Mode) const;
    // True when a word move that stops at the soft separator at the position would go on
    // over it in the paragraph held whole.
    bool WordMoveGoesOn(int Separator) const;
    void HandleKey(QKeyEvent* Event);
    // A selection of nothing but a soft separator selects no character: the keys treat it as
    // none, as they would in the paragraph held whole.
    void DropEmptySelection();
    // The menu's Cut and Delete remove the selection as one step with the settling of the
    // pieces: Qt's own would leave a block emptied at its start with the next one's mark.
    void SettleMenuRemovals(QMenu* Menu);
    // Puts "Вставить как BBCode" after Qt's Paste, enabled while it can paste.
    void AddPasteAsBBCode(QMenu* Menu);
    // True while the clipboard holds HTML, the text may change, and no conversion runs.
    bool CanPasteAsBBCode() const;
    // Inserts the text at the caret as pasted text goes in.
    void InsertPasted(const QString& Text);
    TSoftPieces FPieces;
    // HTML longer than this (a few milliseconds of converting) converts off the event loop.
    static constexpr qsizetype ConvertedAtOnce = 256 * 1024;
    TBackgroundWork<QString> FConversion;
    QTextCursor FConvertedGoes;
    int FWholeTextsTaken = 0;
    // While a text is loaded the pieces are known from its cuts.
    bool FLoading = false;

    // Qt shapes a paragraph anew, the whole of it, each time the caret blinks in it, and
    // lets the shapes go after drawing: in a paragraph of megabytes that keeps a core busy
    // while nobody types. The caret's paragraph, when long, keeps its shapes instead; the one
    // it leaves lets them go.
    void KeepCaretParagraphShaped();
    // At the start of the paragraph that keeps its shapes, null when none: a cursor follows
    // the text through every edit, where a block handle would outlive a removed paragraph.
    QTextCursor FShapedParagraph;
    // Draws the selection of the editor without the focus, or not.
    void ShowInactiveSelection(bool Shown);
    bool FPopupOpen = false;
    // The block's layout, laying the block out first if the editor has not done so yet.
    const QTextLayout& LaidOut(const QTextBlock& Block) const;
    // The selected characters as the editor holds them, like HeldText.
    QString HeldSelection() const;
    // Makes the text, in the editor's form, the editor's: up to its first zero character
    // where EndAtZero, whole otherwise.
    void TakeWholeText(QString Text, bool EndAtZero);
    // Fills the empty document with the text, which it lets go of a piece at a time; the caret
    // at the start, nothing to undo.
    void TakeInPieces(QString Text);
    // Inserts the text at the cursor without recording it for undo and empties the undo.
    void InsertUndoless(QTextCursor& Cursor, const QString& Text);
};
