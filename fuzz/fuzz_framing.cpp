// Framing and line mode on any text, selection (either direction) and editor width, checked
// against what they must do: framing puts the tags around the selected characters, line
// mode puts the line and a line break at the start of the row that holds the selection's
// later end, as the real layout reports the rows. Keys after the text (past a 0xFF byte) are
// then pressed in the editor and in one holding its paragraphs whole, which must agree.

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "BBMemo.h"
#include "EditingKeys.h"
#include "EditorState.h"
#include "Framing.h"

namespace {
TBBMemo* Memo = nullptr;
TBBMemo* Whole = nullptr;
// Where the text ends and the keys begin.
constexpr uint8_t KeysFollow = 0xFF;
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

bool SameEnds()
{
    const QTextCursor Pieces = Memo->textCursor();
    const QTextCursor Held = Whole->textCursor();
    return Memo->OffsetAt(Pieces.anchor()) == Whole->OffsetAt(Held.anchor()) &&
           Memo->OffsetAt(Pieces.position()) == Whole->OffsetAt(Held.position());
}

// Presses the keys in both editors from the state the command left; undo and redo in the
// editor with pieces alone, the other one then set to what they gave.
void PressKeys(const uint8_t* Keys, size_t Count)
{
    Whole->resize(Memo->size());
    EditorState::Set(*Whole, EditorState::Get(*Memo));
    const qsizetype Choices = EditingKeys::Editing.size() + EditingKeys::UndoRedo.size();
    for (size_t I = 0; I < Count; ++I) {
        const qsizetype Choice = Keys[I] % Choices;
        const QKeyCombination Key =
            Choice < EditingKeys::Editing.size()
                ? EditingKeys::Editing[Choice]
                : EditingKeys::UndoRedo[Choice - EditingKeys::Editing.size()];
        QTest::keyClick(Memo, Key.key(), Key.keyboardModifiers());
        if (EditingKeys::IsUndoOrRedo(Key)) {
            EditorState::Set(*Whole, EditorState::Get(*Memo));
            continue;
        }
        QTest::keyClick(Whole, Key.key(), Key.keyboardModifiers());
        if (Memo->WholeText() != Whole->WholeText() || !SameEnds()) {
            std::abort();
        }
    }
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
    Whole = new TBBMemo;
    Whole->SetPieceLength(1 << 28);
    Whole->show();
    QApplication::clipboard()->setText(QStringLiteral("xy z\nw"));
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
    size_t I = sizeof Header;
    for (; I < Size && Data[I] != KeysFollow; ++I) {
        Text += Alphabet[Data[I] % Alphabet.size()];
    }
    const size_t KeysFrom = std::min(I + 1, Size);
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
    PressKeys(Data + KeysFrom, Size - KeysFrom);
    return 0;
}
