#pragma once

#include <QPlainTextEdit>

#include "EditorOperations.h"

class QTextBlock;
class QTextLayout;

// The editing area: a word-wrapping plain-text editor whose text the commands see with CR LF
// line breaks and whose lines are the wrapped rows on screen.
class TBBMemo : public QPlainTextEdit, public TEditorOperations {
    Q_OBJECT

public:
    explicit TBBMemo(QWidget* Parent = nullptr);

    QString SelectedText() const override;
    void ReplaceSelection(const QString& Text) override;
    int CaretLine() const override;
    void InsertLine(int Line, const QString& Text) override;
    QString WholeText() const override;
    void ReplaceWholeText(QString Text) override;

    // The whole text as the editor holds it, a paragraph separator (U+2029) for each line
    // break: the cheapest copy of a huge text.
    QString EditorText() const;

private:
    // The block's layout, laying the block out first if the editor has not done so yet.
    const QTextLayout& LaidOut(const QTextBlock& Block) const;
    // Inserts the text at the cursor without recording it for undo and empties the undo.
    void InsertUndoless(QTextCursor& Cursor, const QString& Text);
};
