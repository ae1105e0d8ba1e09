// The operations the commands reach the editor through, so that every command runs without a
// window.

#pragma once

#include <QString>
#include <functional>

// The operations through which every command reaches the editor. Texts use CR LF for a
// hard line break; line numbers count display lines (wrapped rows) from 0.
class TEditorOperations {
public:
    // The characters from the selection's earlier end up to its later end.
    virtual QString SelectedText() const = 0;
    // Puts the text in place of the selection; the caret ends after it, nothing selected,
    // nothing left to undo.
    virtual void ReplaceSelection(const QString& Text) = 0;
    // The display line that holds the selection's later end.
    virtual int CaretLine() const = 0;
    // Puts the text and a line break in front of the first character of the display line.
    virtual void InsertLine(int Line, const QString& Text) = 0;
    // The whole text as the editor holds it (see EditorText.h): U+2029 for each line break,
    // stand-ins for three characters. The cheapest copy of a huge text.
    virtual QString HeldText() const = 0;
    // The same text a piece at a time, handed to Take in order and never cut between the
    // halves of a character: a huge text without a copy of it. Stops, and returns false, as
    // soon as Take returns false.
    virtual bool EachHeldPiece(const std::function<bool(QStringView Piece)>& Take) const = 0;
    // Makes the text, up to its first zero character and with CR LF, lone CR and lone LF
    // each one line break, the editor's text: caret at the start, nothing selected, nothing
    // to undo. Nothing changes when the editor holds that text already.
    virtual void ReplaceWholeText(QString Text) = 0;

protected:
    ~TEditorOperations() = default;
};
