// FrameString and the two command modes: the selection framed by a tag pair, or the empty pair
// put in as a line of its own.

#pragma once

#include <QString>
#include <functional>

#include "EditorOperations.h"
#include "TagCommands.h"

// The window's framing operation: wraps the selection in an opening and a closing text.
using TFrameString = std::function<void(const QString& Opening, const QString& Closing)>;

// Replaces the selection by the opening text, the selected characters and the closing text,
// joined in FramedText; the caret ends after the closing text.
void FrameSelection(TEditorOperations& Editor, QString& FramedText, const QString& Opening,
                    const QString& Closing);

// Framing mode when text is selected, line mode (the pair as a line of its own) otherwise.
void RunTagCommand(TEditorOperations& Editor, const TFrameString& Frame, const TTagCommand& Tag);

// Inserts the snippet as a line of its own in front of the display line of the selection's
// later end; the selection itself is neither replaced nor framed.
void RunSnippetCommand(TEditorOperations& Editor, QStringView Snippet);

// Line mode: the line text goes in front of the caret's display line.
void InsertAtCaretLine(TEditorOperations& Editor, const QString& LineText);
