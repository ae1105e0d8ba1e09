// Framing and line mode on any text, selection (either direction) and editor width, checked
// against what they must do: framing puts the tags around the selected characters, line
// mode puts the line and a line break at the start of the row that holds the selection's
// later end, as the real layout reports the rows.

#include <QApplication>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "BBMemo.h"
#include "EditorState.h"
#include "Framing.h"

namespace {
TBBMemo* Memo = nullptr;
QString FramedText;

const QString Alphabet = QStringLiteral("ab cd\t\r\nЖ\u00A0xyz  ");

qsizetype CrLfOffset(int Position) { return EditorState::CrLfOffset(*Memo, Position); }

// Where the display row that holds the position starts, in the CR LF offsets that the
// commands see. Rows are found by position: the two positions around a soft separator between
// a paragraph's pieces have one offset, the end of one row and the start of the next.
qsizetype RowStartOf(int Position)
{
    int Start = 0;
    for (const int Row : EditorState::DocumentRowStarts(*Memo->document())) {
        if (Row <= Position) {
            Start = Row;
        }
    }
    return CrLfOffset(Start);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    Memo = new TBBMemo;
    // Pieces of a few characters, so that the fuzzer's short texts have long paragraphs.
    Memo->SetPieceLength(16);
    Memo->show();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    struct {
        uint8_t Snippet;
        uint16_t Width;
        uint32_t Anchor, Caret;
    } Header{};
    if (Size < sizeof Header) {
        return 0;
    }
    std::memcpy(&Header, Data, sizeof Header);
    QString Text;
    for (size_t I = sizeof Header; I < Size; ++I) {
        Text += Alphabet[Data[I] % Alphabet.size()];
    }
    Memo->resize(60 + Header.Width % 600, 300);
    Memo->RestoreWholeText(Text);
    const int Length = Memo->document()->characterCount() - 1;
    QTextCursor Cursor(Memo->document());
    Cursor.setPosition(int(Header.Anchor % uint32_t(Length + 1)));
    Cursor.setPosition(int(Header.Caret % uint32_t(Length + 1)), QTextCursor::KeepAnchor);
    Memo->setTextCursor(Cursor);

    const QString Before = Memo->WholeText();
    const qsizetype Low = CrLfOffset(Cursor.selectionStart());
    const qsizetype High = CrLfOffset(Cursor.selectionEnd());
    const qsizetype Start = RowStartOf(Cursor.selectionEnd());
    const TFrameString Frame = [](const QString& Opening, const QString& Closing) {
        FrameSelection(*Memo, FramedText, Opening, Closing);
    };

    QString Expected;
    qsizetype ExpectedCaret = 0;
    const QString Line = QStringLiteral("[b][/b]");
    if (Header.Snippet % 2 == 0 && High > Low) {
        RunTagCommand(*Memo, Frame, TagCommands::Bold);
        Expected = Before.left(Low) + QStringLiteral("[b]") + Before.mid(Low, High - Low) +
                   QStringLiteral("[/b]") + Before.mid(High);
        ExpectedCaret = High + 7;
    } else {
        if (Header.Snippet % 2 == 0) {
            RunTagCommand(*Memo, Frame, TagCommands::Bold);
        } else {
            RunSnippetCommand(*Memo, Line);
        }
        Expected = Before.left(Start) + Line + QStringLiteral("\r\n") + Before.mid(Start);
        ExpectedCaret = Start + Line.size() + 2;
    }
    const QTextCursor After = Memo->textCursor();
    if (Memo->WholeText() != Expected || After.hasSelection() ||
        CrLfOffset(After.position()) != ExpectedCaret) {
        std::abort();
    }
    return 0;
}
