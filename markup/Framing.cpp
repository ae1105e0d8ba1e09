// FrameString and the two command modes: the selection framed by a tag pair, or the empty pair
// put in as a line of its own.

#include "Framing.h"

void FrameSelection(TEditorOperations& Editor, QString& FramedText, const QString& Opening,
                    const QString& Closing)
{
    // The caller's string keeps the joined text after the call.
    FramedText = Editor.SelectedText();
    FramedText = Opening + FramedText + Closing;
    Editor.ReplaceSelection(FramedText);
}

void InsertAtCaretLine(TEditorOperations& Editor, const QString& LineText)
{
    Editor.InsertLine(Editor.CaretLine(), LineText);
}

void RunTagCommand(TEditorOperations& Editor, const TFrameString& Frame, const TTagCommand& Tag)
{
    const QString Opening = Tag.Opening.toString();
    const QString Closing = Tag.Closing.toString();
    if (!Editor.SelectedText().isEmpty()) {
        Frame(Opening, Closing);
    } else {
        InsertAtCaretLine(Editor, Opening + Closing);
    }
}

void RunSnippetCommand(TEditorOperations& Editor, QStringView Snippet)
{
    InsertAtCaretLine(Editor, Snippet.toString());
}
