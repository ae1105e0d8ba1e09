// A plain model of the editor and of the commands, written apart from TBBMemo, run side by
// side with the real main window on random sequences of typing, selecting and commands.

#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <functional>

#include "BBMemo.h"
#include "EditorState.h"
#include "MainFormDriver.h"
#include "MainUnit.h"
#include "SoftPieces.h"
#include "TestMain.h"

using EditorState::CrLfOffset;
using EditorState::DocumentRowStarts;
using EditorState::QtPosition;

namespace {
// Checks the editor by applying the same operations to it and to a small string model that
// predicts the result. One test seeds a generator, draws typing, selecting or a command at each
// step, and compares text, caret and anchor after it, so a mismatch shows at the step that caused
// it. The other lays out wrapped text and compares the editor's row arithmetic with the row starts
// of the layout. The model's offsets count a break as two characters and the document's positions
// count it as one, so they are converted whenever the two sides meet.
const QString Break = QStringLiteral("\r\n");

// The editor as a text with CR LF breaks, an anchor and a caret; every paragraph is one line.
struct TModel {
    QString Text;
    // Offsets into Text, where CR and LF count separately. Anchor may lie after Caret when a
    // selection runs backward, and the two are equal when nothing is selected.
    qsizetype Anchor = 0;
    qsizetype Caret = 0;

    qsizetype Low() const { return qMin(Anchor, Caret); }
    qsizetype High() const { return qMax(Anchor, Caret); }
    QString Selected() const { return Text.mid(Low(), High() - Low()); }

    void Replace(const QString& With)
    {
        Text.replace(Low(), High() - Low(), With);
        Anchor = Caret = Low() + With.size();
    }
    qsizetype LineOf(qsizetype Position) const { return Text.left(Position).count(Break); }
    qsizetype LineStart(qsizetype Line) const
    {
        qsizetype Start = 0;
        for (qsizetype I = 0; I < Line; ++I) {
            Start = Text.indexOf(Break, Start) + 2;
        }
        return Start;
    }
    // RowStart is where the display row that holds the selection's later end starts.
    void InsertLine(const QString& Line, qsizetype RowStart)
    {
        Anchor = Caret = RowStart;
        Replace(Line + Break);
    }
    void Tag(const QString& Opening, const QString& Closing, qsizetype RowStart)
    {
        if (Selected().isEmpty()) {
            InsertLine(Opening + Closing, RowStart);
        } else {
            Replace(Opening + Selected() + Closing);
        }
    }
};

struct TCommand {
    const char* Name;
    void (TMainForm::*Handler)(QObject*);
    const char16_t* Opening;
    const char16_t* Closing;  // null for a snippet
};

// Rows are picked by a random index, so adding, removing or reordering them changes the sequences
// that the seeds produce.
const TCommand Commands[] = {
    {"code", &TMainForm::CodeButtonClick, u"[code]", u"[/code]"},
    {"quote", &TMainForm::QuoteButtonClick, u"[quote]", u"[/quote]"},
    {"bold", &TMainForm::BoldClick, u"[b]", u"[/b]"},
    {"bold italic", &TMainForm::BoldItalicButtonClick, u"[b][i]", u"[/i][/b]"},
    {"italic", &TMainForm::ItalicButtonClick, u"[i]", u"[/i]"},
    {"underlined", &TMainForm::UnderlinedButtonClick, u"[u]", u"[/u]"},
    {"strike", &TMainForm::StrikeButtonClick, u"[s]", u"[/s]"},
    {"left", &TMainForm::LeftButtonClick, u"[left]", u"[/left]"},
    {"center", &TMainForm::CenterButtonClick, u"[center]", u"[/center]"},
    {"right", &TMainForm::RightButtonClick, u"[right]", u"[/right]"},
    {"colour", &TMainForm::ColorButtonClick, u"[color=]", u"[/color]"},
    {"red", &TMainForm::RedButtonClick, u"[color=red]", u"[/color]"},
    {"violet", &TMainForm::VioletButtonClick, u"[color=purple]", u"[/color]"},
    {"light green", &TMainForm::LightGreenButtonClick, u"[color=Lawngreen]", u"[/color]"},
    {"imho", &TMainForm::ImhoButtonClick, u"[b][i]ИМХО[/i][/b], ", nullptr},
    {"postscript", &TMainForm::PostScriptumButtonClick, u"[b]P.S.[/b]", nullptr},
};

// Valid model positions: never between the CR and the LF of a break.
qsizetype RandomPosition(QRandomGenerator& Random, const QString& Text)
{
    // The upper bound is exclusive, so the added 1 lets the end of the text be drawn. In "a\r\nb"
    // a draw of 2 falls inside the break and steps back to 1.
    qsizetype Position = Random.bounded(int(Text.size() + 1));
    if (Position > 0 && Position < Text.size() && Text[Position - 1] == u'\r') {
        --Position;
    }
    return Position;
}

// Where the display row that holds the selection's later end starts: every paragraph is one
// row but for its pieces, which the model learns from the editor (the piece that holds the
// position, not its offset, tells the row where a cut's two positions share an offset).
qsizetype RowStartOfSelectionEnd(const TModel& Model, const TBBMemo& Memo)
{
    const int End = Memo.textCursor().selectionEnd();
    qsizetype Start = Model.LineStart(Model.LineOf(Model.High()));
    for (QTextBlock Block = Memo.document()->begin(); Block.isValid() && Block.position() <= End;
         Block = Block.next()) {
        if (TSoftPieces::Continues(Block)) {
            Start = std::max<qsizetype>(Start, CrLfOffset(Memo, Block.position()));
        }
    }
    return Start;
}
}  // namespace

class TReferenceModelTest : public QObject {
    Q_OBJECT

private slots:
    void randomSequences()
    {
        TMainForm Form(MainFormDriver::AnyFormats, MainFormDriver::AnyClock);
        Form.show();
        TBBMemo& Memo = Form.Memo();
        Memo.setLineWrapMode(QPlainTextEdit::NoWrap);  // wide enough that nothing wraps
        // Pieces of a few characters, so that typing and the commands cut and join them.
        Memo.SetPieceLength(8);
        Memo.setFocus();
        const char Keys[] = {'a', 'b', ' ', '\t', '\n', 'x'};
        for (quint32 Seed = 1; Seed <= 150; ++Seed) {
            QRandomGenerator Random(Seed);
            TModel Model;
            Memo.RestoreWholeText(QString());
            QStringList Steps;
            for (int Step = 0; Step < 30; ++Step) {
                const int Kind = Random.bounded(3);
                if (Kind == 0) {
                    QString Typed;
                    for (int Key = Random.bounded(1, 6); Key > 0; --Key) {
                        const char Ch = Keys[Random.bounded(int(sizeof Keys))];
                        if (Ch == '\n') {
                            QTest::keyClick(&Memo, Qt::Key_Return);
                        } else if (Ch == '\t') {
                            QTest::keyClick(&Memo, Qt::Key_Tab);
                        } else {
                            QTest::keyClick(&Memo, Ch);
                        }
                        Typed += Ch == '\n' ? Break : QString(QChar::fromLatin1(Ch));
                    }
                    Model.Replace(Typed);
                    Steps << "type " + Typed.toHtmlEscaped();
                } else if (Kind == 1) {
                    Model.Anchor = RandomPosition(Random, Model.Text);
                    Model.Caret = RandomPosition(Random, Model.Text);
                    QTextCursor Cursor(Memo.document());
                    Cursor.setPosition(Memo.PositionAt(QtPosition(Model.Text, Model.Anchor)));
                    Cursor.setPosition(Memo.PositionAt(QtPosition(Model.Text, Model.Caret)),
                                       QTextCursor::KeepAnchor);
                    Memo.setTextCursor(Cursor);
                    Steps << QStringLiteral("select %1..%2").arg(Model.Anchor).arg(Model.Caret);
                } else {
                    const TCommand& Command = Commands[Random.bounded(int(std::size(Commands)))];
                    const qsizetype RowStart = RowStartOfSelectionEnd(Model, Memo);
                    (Form.*Command.Handler)(nullptr);
                    if (Command.Closing != nullptr) {
                        Model.Tag(QString::fromUtf16(Command.Opening),
                                  QString::fromUtf16(Command.Closing), RowStart);
                    } else {
                        Model.InsertLine(QString::fromUtf16(Command.Opening), RowStart);
                    }
                    Steps << Command.Name;
                }
                const QTextCursor Cursor = Memo.textCursor();
                const QString Where =
                    QStringLiteral("seed %1 after: %2").arg(Seed).arg(Steps.join(", "));
                QVERIFY2(Memo.WholeText() == Model.Text, qPrintable(Where));
                QVERIFY2(CrLfOffset(Memo, Cursor.position()) == Model.Caret, qPrintable(Where));
                QVERIFY2(CrLfOffset(Memo, Cursor.anchor()) == Model.Anchor, qPrintable(Where));
            }
        }
    }

    // With wrapping, CaretLine counts every row that the layout reports, and InsertLine puts
    // the line at the start of that row.
    void wrappedRows()
    {
        TBBMemo Memo;
        Memo.show();
        const QStringList Words{"a", "bb", "ccc", "dddddd", "eeeeeeeeeeee", "ЖЖЖ", "\t"};
        for (quint32 Seed = 1; Seed <= 150; ++Seed) {
            QRandomGenerator Random(Seed);
            QString Text;
            for (int Word = Random.bounded(1, 120); Word > 0; --Word) {
                Text += Words[Random.bounded(int(Words.size()))];
                Text += Random.bounded(12) == 0 ? QStringLiteral("\n") : QStringLiteral(" ");
            }
            Memo.resize(Random.bounded(80, 400), 300);
            Memo.RestoreWholeText(Text);
            QTextCursor Cursor(Memo.document());
            Cursor.setPosition(Random.bounded(Memo.document()->characterCount()));
            Memo.setTextCursor(Cursor);

            const QList<int> Rows = DocumentRowStarts(*Memo.document());
            int Expected = 0;
            for (int Row = 0; Row < Rows.size(); ++Row) {
                if (Rows[Row] <= Cursor.position()) {
                    Expected = Row;
                }
            }
            const QString Where = QStringLiteral("seed %1").arg(Seed);
            QVERIFY2(Memo.CaretLine() == Expected, qPrintable(Where));
            const QString Before = Memo.WholeText();
            const qsizetype StartOffset = CrLfOffset(Memo, Rows[Expected]);
            Memo.InsertLine(Memo.CaretLine(), QStringLiteral("[b][/b]"));
            QVERIFY2(Memo.WholeText() ==
                         Before.left(StartOffset) + "[b][/b]\r\n" + Before.mid(StartOffset),
                     qPrintable(Where));
        }
    }
};

TAGSMITH_TEST_MAIN(TReferenceModelTest)
#include "tst_ReferenceModel.moc"
