// Long paragraphs held as pieces: every way in and out of the editor gives the text as an
// editor holding each paragraph whole would, and the caret, deletion, undo and the commands
// treat the separators between pieces as no character.

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>

#include "Accessibility.h"
#include "BBMemo.h"
#include "DocumentFiles.h"
#include "EditorState.h"
#include "EditorText.h"
#include "PieceEditors.h"
#include "SoftPieces.h"
#include "TestMain.h"

using EditorState::Get;
using PieceEditors::Ends;
using PieceEditors::Repeated;
using PieceEditors::Shown;

namespace {
// Short pieces, so that texts of a few hundred characters have many.
constexpr int Piece = 64;

// Texts with long paragraphs of every kind the cutting must respect, in the commands' form.
void AddTexts()
{
    QTest::addColumn<QString>("Text");
    QTest::newRow("spaceless") << QStringLiteral("head\r\n") +
                                      Repeated(u"abcdefghijklmnopqrstuvwxyz0123456789", 400) +
                                      QStringLiteral("\r\ntail");
    QTest::newRow("words") << Repeated(u"word longer shorter a ", 500);
    QTest::newRow("Cyrillic") << Repeated(u"привет как дела ", 300) + QStringLiteral("\r\n\r\n") +
                                     Repeated(u"ёжик", 300);
    QTest::newRow("surrogate pairs") << Repeated(u"\U0001F600\U0001D11E", 400);
    QTest::newRow("emoji sequences")
        << Repeated(u"\U0001F469\u200D\U0001F469\u200D\U0001F467\U0001F44D\U0001F3FD", 400);
    QTest::newRow("combining marks") << Repeated(u"e\u0301a\u0308", 400);
    QTest::newRow("stand-ins and separators")
        << Repeated(u"x\u2029y\uFDD0z\u2028\u00A0", 400) + QStringLiteral("\r\n");
}

// True when no cut of the text falls inside a grapheme cluster.
bool CutsAtClusters(const TBBMemo& Memo)
{
    const QString Held = Memo.HeldText();
    QTextBoundaryFinder Clusters(QTextBoundaryFinder::Grapheme, Held);
    for (QTextBlock Block = Memo.document()->begin(); Block.isValid(); Block = Block.next()) {
        if (TSoftPieces::Continues(Block)) {
            Clusters.setPosition(Memo.OffsetAt(Block.position()));
            if (!Clusters.isAtBoundary()) {
                return false;
            }
        }
    }
    return true;
}

// A short paragraph, one of several pieces and a short one again.
QString RemovalText()
{
    return QStringLiteral("first\r\n") + Repeated(u"word longer shorter a ", 5 * Piece) +
           QStringLiteral("\r\nlast");
}

// The text's offset (in the editor's form) of the first cut.
int FirstCut(const QString& Text, int Most = Piece)
{
    const std::vector<qsizetype> Cuts = PieceCuts(ToEditorText(Text), Most);
    return Cuts.empty() ? -1 : int(Cuts.front());
}

// The same offset in the commands' CR LF form.
int CrLfOffsetOf(const QString& Text, int EditorOffset)
{
    const QString Editor = ToEditorText(Text);
    return EditorOffset + int(Editor.left(EditorOffset).count(QChar(EditorLineBreak)));
}
}  // namespace

class TSoftPiecesTest : public QObject {
    Q_OBJECT

private:
    TBBMemo* Memo = nullptr;
    // The same editor with paragraphs held whole, to compare with.
    TBBMemo* Whole = nullptr;

    // Puts the text in both editors with the caret at the offset (in the commands' form), in
    // Memo at the end of the piece before a cut there when BeforeCut.
    void Start(const QString& Text, int Offset, bool BeforeCut)
    {
        const QString Described = QString(Text).insert(Offset, EditorState::Caret);
        EditorState::Set(*Memo, Described);
        EditorState::Set(*Whole, Described);
        QTextCursor Caret = Memo->textCursor();
        if (BeforeCut && TSoftPieces::Continues(Caret.block()) && Caret.atBlockStart()) {
            Caret.setPosition(Caret.position() - 1);
            Memo->setTextCursor(Caret);
        }
        QCOMPARE(Get(*Memo), Get(*Whole));
    }

    static void Press(QWidget* Editor, const QKeySequence& Keys)
    {
        for (int Each = 0; Each < Keys.count(); ++Each) {
            QTest::keyClick(Editor, Keys[Each].key(), Keys[Each].keyboardModifiers());
        }
    }

private slots:
    void initTestCase() { InstallAccessibility(); }

    void init()
    {
        Memo = Shown(Piece);
        Whole = Shown(1 << 28);
        QVERIFY(QTest::qWaitForWindowExposed(Memo));
    }

    void cleanup()
    {
        delete Memo;
        delete Whole;
    }

    // Where a paragraph of a real piece's length is cut: its last tenth is wider than the
    // characters the boundary rules look at, so a cluster can cover the end of the tenth.
    void pieceEnds_data()
    {
        QTest::addColumn<QString>("Paragraph");
        QTest::addColumn<int>("End");
        const QString Marks = Repeated(u"\u0301", 300);
        QTest::newRow("after the last space")
            << Repeated(u"a", 950) + u' ' + Repeated(u"a", 100) << 951;
        QTest::newRow("no space: the last cluster's end") << Repeated(u"\U0001F600", 1100) << 1000;
        QTest::newRow("a cluster over the tenth's end: before it")
            << Repeated(u"a", 920) + u'e' + Marks << 920;
        QTest::newRow("a cluster over the whole tenth: at the limit")
            << Repeated(u"a", 800) + u'e' + Marks << 1000;
        // U+1D167, a combining mark outside the BMP: the rules' window starts among its
        // halves, and the limit falls between the halves of one.
        QTest::newRow("a cluster of non-BMP marks over the whole tenth: before the limit's pair")
            << Repeated(u"a", 800) + u'e' + Repeated(u"\U0001D167", 300) << 999;
    }

    // Wherever the boundary rules' window begins in a run of flags (pairs of regional
    // indicators, which only their count from the run's start pairs), a piece ends between
    // two flags, never inside one.
    void pieceEndsBetweenFlags()
    {
        constexpr qsizetype Most = 1000;
        for (int Before = 0; Before <= 64; ++Before) {
            const QString Paragraph =
                Repeated(u"a", Before) + Repeated(u"\U0001F1F7\U0001F1FA", 1200);
            const qsizetype End = PieceEnd(Paragraph, Most);
            QTextBoundaryFinder Clusters(QTextBoundaryFinder::Grapheme, Paragraph);
            Clusters.setPosition(End);
            QVERIFY2(Clusters.isAtBoundary() && (End - Before) % 4 == 0,
                     qPrintable(QStringLiteral("%1 before: %2").arg(Before).arg(End)));
        }
    }

    // Wherever the boundary rules' window begins in a cluster of marks outside the BMP, a
    // piece ends at a cluster's end, or (the cluster covering the whole tenth) at the limit,
    // never between the halves of a character.
    void pieceEndsAtClusterEnds()
    {
        constexpr qsizetype Most = 1000;
        for (int Before = 700; Before <= 1000; ++Before) {
            const QString Paragraph =
                Repeated(u"a", Before) + u'e' + Repeated(u"\U0001D167", 300) + Repeated(u"b", 1000);
            const qsizetype End = PieceEnd(Paragraph, Most);
            QTextBoundaryFinder Clusters(QTextBoundaryFinder::Grapheme, Paragraph);
            Clusters.setPosition(End);
            const qsizetype ClusterEnd = Before + 1 + 300;
            const bool OverTheTenth = Before < Most - Most / 10 && ClusterEnd > Most;
            const QString Where = QStringLiteral("%1 before: %2").arg(Before).arg(End);
            QVERIFY2(OverTheTenth ? End == Most - 1 || End == Most : Clusters.isAtBoundary(),
                     qPrintable(Where));
            QVERIFY2(!Paragraph[End].isLowSurrogate(), qPrintable(Where));
            QVERIFY2(End <= Most && End >= Most - Most / 10, qPrintable(Where));
        }
    }

    void pieceEnds()
    {
        QFETCH(QString, Paragraph);
        QFETCH(int, End);
        QCOMPARE(PieceEnd(Paragraph, 1000), End);
    }

    void readingsGiveTheWholeParagraph_data() { AddTexts(); }
    void readingsGiveTheWholeParagraph()
    {
        QFETCH(QString, Text);
        Memo->ReplaceWholeText(Text);
        QVERIFY(Memo->document()->blockCount() > Text.count(QStringLiteral("\r\n")) + 5);
        QVERIFY(CutsAtClusters(*Memo));
        QCOMPARE(Memo->WholeText(), Text);
        QCOMPARE(Memo->HeldLength(), ToEditorText(Text).size());
        QCOMPARE(Memo->ParagraphCount(), Text.count(QStringLiteral("\r\n")) + 1);
        // In the pieces that saving and the journal take.
        QString Pieces;
        Memo->EachHeldPiece([&](QStringView Each) {
            Pieces += Each;
            return true;
        });
        QCOMPARE(FromEditorText(Pieces), Text);
        // In the slices the journal takes, each through its own UTF-8 as the journal uses it.
        QByteArray Slices;
        for (int From = 0; From < Memo->document()->characterCount() - 1;) {
            Slices += Utf8FromEditorText(Memo->HeldPiece(From, 99));
        }
        QCOMPARE(Slices, Utf8FromEditorText(ToEditorText(Text)));
        // The saved file.
        QTemporaryDir Folder;
        const QString Path = Folder.filePath(QStringLiteral("post.bbc"));
        SaveDocument(*Memo, Path);
        QFile Saved(Path);
        QVERIFY(Saved.open(QIODevice::ReadOnly));
        QCOMPARE(Saved.readAll(), Text.toUtf8());
        // The selection, the clipboard and the accessible text.
        QTest::keyClick(Memo, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(Memo->SelectedText(), Text);
        QTest::keyClick(Memo, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), FromEditorText(ToEditorText(Text), u"\n"));
        QAccessibleTextInterface* Accessible =
            QAccessible::queryAccessibleInterface(Memo)->textInterface();
        QCOMPARE(Accessible->characterCount(), Memo->HeldLength());
        QCOMPARE(Accessible->text(0, Accessible->characterCount()),
                 FromEditorText(ToEditorText(Text), u"\n"));
    }

    void waysInMakeThePieces_data() { AddTexts(); }
    void waysInMakeThePieces()
    {
        QFETCH(QString, Text);
        // Pasted into the middle of a word, and restored as a journal is.
        EditorState::Set(*Memo, QStringLiteral("ab|cd"));
        QApplication::clipboard()->setText(Text);
        QTest::keyClick(Memo, Qt::Key_V, Qt::ControlModifier);
        const QString Pasted = QStringLiteral("ab") + Text + QStringLiteral("cd");
        QCOMPARE(Memo->WholeText(), Pasted);
        QVERIFY(Memo->document()->blockCount() > Memo->ParagraphCount() + 5);
        QVERIFY(CutsAtClusters(*Memo));
        QTest::keyClick(Memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Get(*Memo), QStringLiteral("ab|cd"));
        QCOMPARE(Memo->document()->blockCount(), 1);
        QTest::keyClick(Memo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Memo->WholeText(), Pasted);
        Memo->RestoreWholeText(Text);
        QCOMPARE(Memo->WholeText(), Text);
        // Typed over a selection that spans cuts.
        QTest::keyClick(Memo, Qt::Key_End, Qt::ControlModifier);
        for (int Each = 0; Each < 3 * Piece; ++Each) {
            QTest::keyClick(Memo, Qt::Key_Left, Qt::ShiftModifier);
        }
        const QString Selected = Memo->SelectedText();
        QTest::keyClick(Memo, Qt::Key_Q);
        QCOMPARE(Memo->WholeText(), Text.chopped(Selected.size()) + QStringLiteral("q"));
    }

    // Each key pressed at a cut, with the caret at either side of the soft separator, does
    // what it does in an editor holding the paragraph whole; so does undoing it.
    void keysAtACut_data()
    {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QKeySequence>("Keys");
        QTest::addColumn<bool>("BeforeCut");
        const QList<std::pair<const char*, QString>> Texts{
            {"spaceless", Repeated(u"abcdefghij", 300)},
            {"words", Repeated(u"word longer shorter a ", 300)},
            {"Cyrillic", Repeated(u"ёжик", 300)},
            {"surrogate pairs", Repeated(u"\U0001F600\U0001D11E", 300)},
        };
        const QList<std::pair<const char*, QKeySequence>> Keys{
            {"Right", QKeySequence(Qt::Key_Right)},
            {"Left", QKeySequence(Qt::Key_Left)},
            {"Right Left", QKeySequence(Qt::Key_Right, Qt::Key_Left)},
            {"Backspace", QKeySequence(Qt::Key_Backspace)},
            {"Delete", QKeySequence(Qt::Key_Delete)},
            {"Backspace twice", QKeySequence(Qt::Key_Backspace, Qt::Key_Backspace)},
            {"Shift+Right twice",
             QKeySequence(Qt::SHIFT | Qt::Key_Right, Qt::SHIFT | Qt::Key_Right)},
            {"Shift+Left Shift+Right Shift+Right",
             QKeySequence(Qt::SHIFT | Qt::Key_Left, Qt::SHIFT | Qt::Key_Right,
                          Qt::SHIFT | Qt::Key_Right)},
            {"Shift+Right Delete",
             QKeySequence(Qt::SHIFT | Qt::Key_Right, QKeyCombination(Qt::Key_Delete))},
            {"Ctrl+Right", QKeySequence(Qt::CTRL | Qt::Key_Right)},
            {"Ctrl+Left", QKeySequence(Qt::CTRL | Qt::Key_Left)},
            {"Ctrl+Shift+Left", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left)},
            {"Ctrl+Backspace", QKeySequence(Qt::CTRL | Qt::Key_Backspace)},
            {"Ctrl+Delete", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
            {"x Enter y", QKeySequence(Qt::Key_X, Qt::Key_Return, Qt::Key_Y)},
        };
        for (const auto& [TextName, Text] : Texts) {
            const int At = CrLfOffsetOf(Text, FirstCut(Text));
            for (const auto& [KeysName, Sequence] : Keys) {
                for (const bool BeforeCut : {true, false}) {
                    QTest::addRow("%s, %s, %s", TextName, KeysName,
                                  BeforeCut ? "end of a piece" : "start of the next")
                        << QString(Text).insert(At, EditorState::Caret) << Sequence << BeforeCut;
                }
            }
        }
    }

    void keysAtACut()
    {
        QFETCH(QString, Text);
        QFETCH(QKeySequence, Keys);
        QFETCH(bool, BeforeCut);
        const qsizetype At = Text.indexOf(EditorState::Caret);
        Start(Text.remove(At, 1), int(At), BeforeCut);
        Press(Memo, Keys);
        Press(Whole, Keys);
        QCOMPARE(Ends(*Memo), Ends(*Whole));
        QCOMPARE(Memo->WholeText(), Whole->WholeText());
        QTest::keyClick(Memo, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(Whole, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Memo->WholeText(), Whole->WholeText());
    }

    // A removal that empties the block where it starts: Qt gives what is left the format of
    // the block after it, which must not make a paragraph a piece or a piece a paragraph.
    void removalsFromABlocksStart_data()
    {
        QTest::addColumn<QString>("Way");
        QTest::addColumn<int>("From");
        QTest::addColumn<int>("To");
        const QString Text = RemovalText();
        const std::vector<qsizetype> Cuts = PieceCuts(ToEditorText(Text), Piece);
        const int Head = int(Text.indexOf(u'\n') + 1);
        const int Last = int(Text.lastIndexOf(u'\n') + 1);
        const int LastCut = CrLfOffsetOf(Text, int(Cuts.back()));
        for (const char* Way : {"Delete", "Ctrl+X", "menu Delete", "menu Cut", "accessible"}) {
            QTest::addRow("%s, a paragraph's first piece", Way)
                << Way << Head << CrLfOffsetOf(Text, int(Cuts.front()));
            QTest::addRow("%s, a piece and the line break after it", Way) << Way << LastCut << Last;
            QTest::addRow("%s, a paragraph up to its last piece", Way) << Way << 0 << LastCut;
            QTest::addRow("%s, every piece and what follows", Way)
                << Way << Head << int(Text.size());
        }
    }

    void removalsFromABlocksStart()
    {
        QFETCH(QString, Way);
        QFETCH(int, From);
        QFETCH(int, To);
        const QString Text = RemovalText();
        for (TBBMemo* Editor : {Memo, Whole}) {
            EditorState::Set(
                *Editor,
                QString(Text).insert(To, EditorState::Caret).insert(From, EditorState::Anchor));
            Editor->setFocus();
            if (Way == "Delete") {
                QTest::keyClick(Editor, Qt::Key_Delete);
            } else if (Way == "Ctrl+X") {
                QTest::keyClick(Editor, Qt::Key_X, Qt::ControlModifier);
            } else if (Way.startsWith("menu")) {
                QTest::keyClick(Editor, Qt::Key_F10, Qt::ShiftModifier);
                QWidget* Menu = QApplication::activePopupWidget();
                QVERIFY(Menu != nullptr);
                const char* Entry = Way == "menu Cut" ? "edit-cut" : "edit-delete";
                QAction* Action = Menu->findChild<QAction*>(Entry);
                QVERIFY(Action != nullptr);
                Action->trigger();
                Menu->close();
            } else {
                const int Start = Editor->OffsetAt(Editor->textCursor().selectionStart());
                const int End = Editor->OffsetAt(Editor->textCursor().selectionEnd());
                QAccessible::queryAccessibleInterface(Editor)->editableTextInterface()->deleteText(
                    Start, End);
            }
        }
        QCOMPARE(Memo->WholeText(), Whole->WholeText());
        QCOMPARE(Memo->ParagraphCount(), Whole->ParagraphCount());
        // And undone.
        QTest::keyClick(Memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Memo->WholeText(), Text);
    }

    // Hundreds of cuts gone at once: the document's set of cursors is fitted to the few left,
    // which go on following the text, and cuts made afterwards follow it too.
    void manyCutsGoneAtOnce()
    {
        const QString Line = Repeated(u"abcdefghij", 300 * Piece);
        for (TBBMemo* Editor : {Memo, Whole}) {
            Editor->ReplaceWholeText(Line);
            Editor->setFocus();
            Press(Editor, QKeySequence(QKeySequence::SelectAll));
            QTest::keyClick(Editor, Qt::Key_Delete);
            for (const Qt::Key Key : {Qt::Key_X, Qt::Key_Y, Qt::Key_Home, Qt::Key_Z}) {
                QTest::keyClick(Editor, Key);
            }
        }
        QCOMPARE(Get(*Memo), Get(*Whole));
        QCOMPARE(Memo->WholeText(), QStringLiteral("zxy"));
        for (TBBMemo* Editor : {Memo, Whole}) {
            Editor->textCursor().insertText(Line);
            QTest::keyClick(Editor, Qt::Key_Home, Qt::ControlModifier);
            QTest::keyClick(Editor, Qt::Key_Q);
        }
        QCOMPARE(Get(*Memo), Get(*Whole));
        QVERIFY(Memo->document()->blockCount() > 250);
    }

    // Cuts and joins happen inside the edit's own step of undo; undo and redo bring back
    // the pieces as they were.
    void undoRedoOverCutsAndJoins()
    {
        const QString Words = Repeated(u"word longer shorter a ", 10 * Piece);
        Start(Words, 5 * Piece, false);
        const int Blocks = Memo->document()->blockCount();
        // A piece grows past twice the length: the cut goes with the key that took it there.
        for (int Each = 0; Each < 3 * Piece; ++Each) {
            QTest::keyClick(Memo, Qt::Key_K);
            QTest::keyClick(Whole, Qt::Key_K);
        }
        QCOMPARE(Get(*Memo), Get(*Whole));
        QVERIFY(Memo->document()->blockCount() > Blocks);
        QVERIFY(Memo->textCursor().block().length() - 1 <= 2 * Piece);
        // A selection over several pieces deleted: what is left of them is joined.
        for (int Each = 0; Each < 4 * Piece; ++Each) {
            QTest::keyClick(Memo, Qt::Key_Left, Qt::ShiftModifier);
            QTest::keyClick(Whole, Qt::Key_Left, Qt::ShiftModifier);
        }
        QTest::keyClick(Memo, Qt::Key_Delete);
        QTest::keyClick(Whole, Qt::Key_Delete);
        QCOMPARE(Get(*Memo), Get(*Whole));
        for (QTextBlock Block = Memo->document()->begin(); Block.isValid(); Block = Block.next()) {
            const bool InPieces = TSoftPieces::Continues(Block) ||
                                  (Block.next().isValid() && TSoftPieces::Continues(Block.next()));
            QVERIFY2(!InPieces || Block.length() - 1 >= Piece / 4,
                     qPrintable(QString::number(Block.length())));
        }
        // Enter in the middle of a piece: a paragraph of its own, not a piece.
        QTest::keyClick(Memo, Qt::Key_Return);
        QTest::keyClick(Whole, Qt::Key_Return);
        QCOMPARE(Get(*Memo), Get(*Whole));
        QCOMPARE(Memo->ParagraphCount(), 2);
        // Undone step by step (the cut ends the typing's step, where Qt's merging would go on)
        // and redone: the text of each step is one the editor holding it whole passes through.
        QStringList Passed{Whole->WholeText()};
        while (Whole->document()->isUndoAvailable()) {
            QTest::keyClick(Whole, Qt::Key_Z, Qt::ControlModifier);
            Passed << Whole->WholeText();
        }
        while (Memo->document()->isUndoAvailable()) {
            QTest::keyClick(Memo, Qt::Key_Z, Qt::ControlModifier);
            const QString Now = Memo->WholeText();
            QVERIFY(Passed.contains(Now) ||
                    (Now.startsWith(Words.left(5 * Piece)) && Now.endsWith(Words.mid(5 * Piece))));
        }
        QCOMPARE(Memo->WholeText(), Words);
        QCOMPARE(Memo->document()->blockCount(), Blocks);
        while (Memo->document()->isRedoAvailable()) {
            QTest::keyClick(Memo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        }
        QCOMPARE(Memo->WholeText(), Passed.first());
        QCOMPARE(Memo->ParagraphCount(), 2);
    }

    // Keys at a cut of a paragraph of the real piece length, where Qt's own key handling lays
    // out rows of several pieces: a selection across the cut replaced by Enter, then typed
    // over, and undone.
    void keysAcrossARealCut_data()
    {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QString>("Keys");
        const int Real = TSoftPieces(nullptr).Length();
        const QString Across = QStringLiteral("Shift+Right ").repeated(8);
        const QList<std::pair<const char*, QString>> Texts{
            {"words", Repeated(u"word longer shorter a ", 10'204)},
            {"spaceless", Repeated(u"abcdefghij", 10'204)},
        };
        const QList<std::pair<const char*, QString>> Keys{
            {"Enter Shift+Left x", Across + QStringLiteral("Return Shift+Left X")},
            {"Enter Backspace x", Across + QStringLiteral("Return Backspace X")},
            {"x Enter Ctrl+Z", Across + QStringLiteral("X Return Ctrl+Z Ctrl+Z Ctrl+Shift+Z")},
        };
        for (const auto& [TextName, Text] : Texts) {
            const int At = CrLfOffsetOf(Text, FirstCut(Text, Real)) - 2;
            for (const auto& [KeysName, Sequence] : Keys) {
                QTest::addRow("%s, %s", TextName, KeysName)
                    << QString(Text).insert(At, EditorState::Caret) << Sequence;
            }
        }
    }

    void keysAcrossARealCut()
    {
        QFETCH(QString, Text);
        QFETCH(QString, Keys);
        Memo->SetPieceLength(TSoftPieces(nullptr).Length());
        EditorState::Set(*Memo, Text);
        EditorState::Set(*Whole, Text);
        QVERIFY(Memo->document()->blockCount() > 1);
        for (const QString& Key : Keys.split(u' ')) {
            Press(Memo, QKeySequence(Key));
            Press(Whole, QKeySequence(Key));
            QCOMPARE(Get(*Memo), Get(*Whole));
        }
    }

    // A piece's first row is a display row of its own: the commands count it, and a line
    // inserted in front of it goes in at that text position as a paragraph of its own.
    void commandsOnAPiecesFirstRow()
    {
        const QString Text = Repeated(u"abcdefghij", 400);
        Start(Text, 2 * Piece, false);
        const QTextBlock Second = Memo->textCursor().block();
        QVERIFY(TSoftPieces::Continues(Second));
        QCOMPARE(Memo->CaretLine(), Second.firstLineNumber());
        Memo->InsertLine(Memo->CaretLine(), QStringLiteral("[b][/b]"));
        QCOMPARE(Memo->WholeText(), QString(Text).insert(2 * Piece, QStringLiteral("[b][/b]\r\n")));
        QCOMPARE(Memo->ParagraphCount(), 2);
        Memo->ReplaceSelection(QStringLiteral("x\r\ny"));
        QCOMPARE(Memo->WholeText(),
                 QString(Text).insert(2 * Piece, QStringLiteral("[b][/b]\r\nx\r\ny")));
        QCOMPARE(Memo->ParagraphCount(), 3);
    }

    // A command that replaces a selection over many pieces, on a narrow editor, puts the caret
    // after what it inserted once the pieces are settled (found by the framing fuzzer: the
    // caret set while the edit's step was still open met a row the layout no longer had).
    void replacingASelectionOverManyPieces()
    {
        Memo->SetPieceLength(16);
        Memo->resize(100, 300);
        // The fuzzer's text: one paragraph of 330 characters.
        const QString Text = QStringLiteral(
            "Жb ab cdab ab cdab ab cdab ab cdab ab cdab ab cdab ab cdab ab cdab ab cd"
            "ab ab cdab ab cdab ab cdab ab cdabb ab cdab ab cdab ab cdab ab cdab ab c"
            "dab ab cdab ab cdab ab cdab ab cdab ab cdab ab cdab ab cdab ab cdab ab c"
            "dab ab cdab ab cdab ab cdab ab cdab ab cdab ab cdab ab aaaaaaaaaaaaaaaaa"
            "aaaaaaaaaaaaaaaacdaba b b ab cdab ab cdab ");
        Memo->RestoreWholeText(Text);
        const int Length = Memo->document()->characterCount() - 1;
        QTextCursor Selection(Memo->document());
        Selection.setPosition(150);
        Selection.setPosition(67'305'985 % (Length + 1), QTextCursor::KeepAnchor);
        Memo->setTextCursor(Selection);
        const qsizetype From = Memo->OffsetAt(Selection.selectionStart());
        const qsizetype To = Memo->OffsetAt(Selection.selectionEnd());
        Memo->ReplaceSelection(QStringLiteral("[b]") + Memo->SelectedText() +
                               QStringLiteral("[/b]"));
        QCOMPARE(
            Memo->WholeText(),
            QString(Text).insert(To, QStringLiteral("[/b]")).insert(From, QStringLiteral("[b]")));
        QCOMPARE(Memo->OffsetAt(Memo->textCursor().position()), To + 7);
    }

    // Offsets over the accessibility bus count no soft separator, for reading and editing.
    void accessibleOffsets()
    {
        const QString Text = Repeated(u"abcdefghij", 400);
        Memo->ReplaceWholeText(Text);
        QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Memo);
        QAccessibleTextInterface* Accessible = Interface->textInterface();
        const int Cut = 3 * Piece;
        Accessible->setCursorPosition(Cut + 1);
        QCOMPARE(Accessible->cursorPosition(), Cut + 1);
        QCOMPARE(Memo->textCursor().block().blockNumber(), 3);
        QCOMPARE(Accessible->text(Cut - 2, Cut + 2), Text.mid(Cut - 2, 4));
        Accessible->setSelection(0, Cut - 1, Cut + 1);
        int From = 0;
        int To = 0;
        Accessible->selection(0, &From, &To);
        QCOMPARE(std::pair(From, To), std::pair(Cut - 1, Cut + 1));
        QCOMPARE(Memo->SelectedText(), Text.mid(Cut - 1, 2));
        const QRect Character = Accessible->characterRect(Cut);
        QCOMPARE(Accessible->offsetAtPoint(Character.center()), Cut);
        Interface->editableTextInterface()->insertText(Cut, QStringLiteral("\nnew\n"));
        QCOMPARE(Memo->WholeText(), QString(Text).insert(Cut, QStringLiteral("\r\nnew\r\n")));
        Interface->editableTextInterface()->deleteText(Cut - 1, Cut + 5);
        QCOMPARE(Memo->WholeText(), QString(Text).remove(Cut - 1, 1));
    }

    // Opening a long line lays out the pieces on the screen and a few more (Qt lays out the
    // last block too), not all of them.
    void openingLaysOutThePiecesOnScreen()
    {
        // Pieces of the program's own length.
        TBBMemo Editor;
        Editor.resize(400, 300);
        Editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Editor));
        const QString Line = Repeated(u"0123456789abcdef", 5 << 20);
        Editor.ReplaceWholeText(Line);
        QCOMPARE(Editor.ParagraphCount(), 1);
        QVERIFY(Editor.document()->blockCount() >= 100);
        Editor.viewport()->repaint();
        int LaidOut = 0;
        for (QTextBlock Block = Editor.document()->begin(); Block.isValid(); Block = Block.next()) {
            LaidOut += Block.layout()->lineCount() > 0 ? 1 : 0;
        }
        QVERIFY2(LaidOut <= 5, qPrintable(QString::number(LaidOut)));
        QCOMPARE(Editor.WholeText(), Line);
    }
};

TAGSMITH_TEST_MAIN(TSoftPiecesTest)
#include "tst_SoftPieces.moc"
