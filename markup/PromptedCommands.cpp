// The commands that ask for an address or a name first: images, links, e-mail and the named
// quotation.

#include "PromptedCommands.h"

namespace {
QString Ask(const TPromptText& PromptText, const TPrompt& Prompt)
{
    return PromptText(Prompt.Caption.toString(), Prompt.Text.toString(), Prompt.Default.toString());
}

// Head, the answer and Tail joined: the opening tag, or the start of the line.
QString Opening(const TPromptedCommand& Command, const QString& Answer)
{
    QString Text = Command.Head.toString();
    Text += Answer;
    Text += Command.Tail;
    return Text;
}
}  // namespace

void RunPromptedCommand(TEditorOperations& Editor, const TFrameString& Frame,
                        const TPromptText& PromptText, const TPromptedCommand& Command)
{
    if (!Editor.SelectedText().isEmpty()) {
        // Unasked, the answer is empty, so the image command opens with just [img].
        const QString Answer =
            Command.AsksWhenFraming ? Ask(PromptText, *Command.LinePrompts[0]) : QString();
        Frame(Opening(Command, Answer), Command.Closing.toString());
        return;
    }
    // The first prompt is dereferenced unchecked, so every command must set it; only the second
    // may be null.
    QString Line = Opening(Command, Ask(PromptText, *Command.LinePrompts[0]));
    if (Command.LinePrompts[1] != nullptr) {
        // Answers A and B to the link prompts give [url=A]B[/url].
        Line += Ask(PromptText, *Command.LinePrompts[1]);
    }
    Line += Command.Closing;
    InsertAtCaretLine(Editor, Line);
}
