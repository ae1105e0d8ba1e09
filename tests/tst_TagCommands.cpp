// The fixed tag and snippet commands, run from their real tool buttons and colour-menu
// entries on the main window.

#include <QAction>
#include <QTest>
#include <QToolButton>

#include "BBMemo.h"
#include "EditorState.h"
#include "MainFormDriver.h"
#include "MainUnit.h"
#include "TestMain.h"

using EditorState::Get;
using EditorState::Set;

// Checks what each command does to the text, the caret and the undo history of the memo. A test
// writes a text with its selection marked into the memo, uses a control by its name, and compares
// the marked text read back. In the marked texts | is the caret and ^ the other end of the
// selection. Tags frame a selection, or go in as a line of their own when there is none; a snippet
// takes its own line either way.
class TTagCommandsTest : public MainFormDriver::TMainFormTestCase {
    Q_OBJECT

private slots:
    void bothModes_data()
    {
        QTest::addColumn<QString>("Control");
        QTest::addColumn<QString>("Opening");
        QTest::addColumn<QString>("Closing");
        // The control's name also names the row. The tags come as pointers so that a snippet can
        // pass nullptr, which fromUtf16 turns into a null string.
        const auto Row = [](const char* Control, const char16_t* Opening, const char16_t* Closing) {
            QTest::newRow(Control) << QString::fromLatin1(Control) << QString::fromUtf16(Opening)
                                   << QString::fromUtf16(Closing);
        };
        Row("CodeButton", u"[code]", u"[/code]");
        Row("QuoteButton", u"[quote]", u"[/quote]");
        Row("Bold", u"[b]", u"[/b]");
        // Nested tags close in the reverse of the order they open in.
        Row("BoldItalicButton", u"[b][i]", u"[/i][/b]");
        Row("ItalicButton", u"[i]", u"[/i]");
        Row("UnderlinedButton", u"[u]", u"[/u]");
        Row("StrikeButton", u"[s]", u"[/s]");
        Row("LeftButton", u"[left]", u"[/left]");
        Row("CenterButton", u"[center]", u"[/center]");
        Row("RightButton", u"[right]", u"[/right]");
        // The value is left empty, and the caret still ends up behind the closing tag.
        Row("ColorButton", u"[color=]", u"[/color]");
        Row("RedButton", u"[color=red]", u"[/color]");
        Row("GreenButton", u"[color=green]", u"[/color]");
        Row("BlueButton", u"[color=blue]", u"[/color]");
        Row("OrangeButton", u"[color=orange]", u"[/color]");
        Row("YellowButton", u"[color=yellow]", u"[/color]");
        // The value in the tag need not follow the control's name (purple here, gray below), and
        // its case counts in the comparison, as in Lawngreen.
        Row("VioletButton", u"[color=purple]", u"[/color]");
        Row("GreyButton", u"[color=gray]", u"[/color]");
        Row("BrownButton", u"[color=brown]", u"[/color]");
        Row("LightGreenButton", u"[color=Lawngreen]", u"[/color]");
        Row("WhiteButton", u"[color=White]", u"[/color]");
        // A snippet is never framed: it always goes in as a line of its own.
        Row("ImhoButton", u"[b][i]ИМХО[/i][/b], ", nullptr);
        Row("PostScriptumButton", u"[b]P.S.[/b]", nullptr);
    }

    // Framing a selection, then line mode on the caret that framing left behind; a snippet
    // goes in front of the line in both cases.
    void bothModes()
    {
        QFETCH(QString, Control);
        QFETCH(QString, Opening);
        QFETCH(QString, Closing);
        // A null closing tag, not merely an empty one, marks the row as a snippet.
        const bool Snippet = Closing.isNull();

        Set(Form->Memo(), QStringLiteral("one\r\ntwo ^three| four\r\nfive"));
        MainFormDriver::Use(Form, Control);
        // A tag leaves the caret behind its closing part with nothing selected. A snippet leaves
        // the selected word unchanged and the caret at the start of the line it was put in front
        // of.
        const QString Framed = Snippet ? QStringLiteral("one\r\n") + Opening +
                                             QStringLiteral("\r\n|two three four\r\nfive")
                                       : QStringLiteral("one\r\ntwo ") + Opening +
                                             QStringLiteral("three") + Closing +
                                             QStringLiteral("| four\r\nfive");
        QCOMPARE(Get(Form->Memo()), Framed);
        // The command has to leave nothing to undo, even right after its own change.
        QVERIFY(!Form->Memo().document()->isUndoAvailable());

        MainFormDriver::Use(Form, Control);
        QString Lined = Framed;
        const qsizetype CaretAt = Lined.indexOf(EditorState::Caret);
        // The search finds a break that ends right at the caret too, so a caret at a line start
        // gives that same place. The text always has a break before the caret, after "one", so the
        // result is never -1.
        const qsizetype LineStart = Lined.lastIndexOf(QStringLiteral("\r\n"), CaretAt) + 2;
        // The caret mark is never before LineStart, so removing it first does not shift the place
        // of insertion. For Bold the second line becomes "[b][/b]", and the caret stands before
        // "two [b]three[/b] four" below it. The null closing part of a snippet adds nothing.
        Lined.remove(CaretAt, 1).insert(LineStart, Opening + Closing + QStringLiteral("\r\n|"));
        QCOMPARE(Get(Form->Memo()), Lined);
    }

    void edgeCases_data()
    {
        QTest::addColumn<QString>("Control");
        QTest::addColumn<QString>("Before");
        QTest::addColumn<QString>("After");
        QTest::newRow("empty editor") << "Bold"
                                      << "|"
                                      << "[b][/b]\r\n|";
        // The tags do not split the word: they go in front of the whole line, and the caret moves
        // from inside it to its start.
        QTest::newRow("caret mid-text, no break") << "Bold"
                                                  << "wo|rd"
                                                  << "[b][/b]\r\n|word";
        QTest::newRow("caret on the empty last line") << "Bold"
                                                      << "text\r\n|"
                                                      << "text\r\n[b][/b]\r\n|";
        // The caret ends up behind the closing tag even when the selection was made from right to
        // left.
        QTest::newRow("backward selection frames alike") << "Bold"
                                                         << "a |word^ b"
                                                         << "a [b]word[/b]| b";
        QTest::newRow("selection over lines keeps its breaks") << "ItalicButton"
                                                               << "a^b\r\nc\r\nd|e"
                                                               << "a[i]b\r\nc\r\nd[/i]|e";
        // White space counts as a selection: a lone tab, or the lone line break below, is framed
        // and does not switch to line mode.
        QTest::newRow("lone tab is framed") << "Bold"
                                            << "a^\t|b"
                                            << "a[b]\t[/b]|b";
        QTest::newRow("lone line break is framed") << "Bold"
                                                   << "a^\r\n|b"
                                                   << "a[b]\r\n[/b]|b";
        QTest::newRow("tabs inside a selection") << "CodeButton"
                                                 << "^x\ty\t|"
                                                 << "[code]x\ty\t[/code]|";
        // The break after "two" is part of the selection, so the closing tag lands at the start of
        // the next line.
        QTest::newRow("selection ending at a line start names that line")
            << "UnderlinedButton"
            << "one\r\n^two\r\n|three"
            << "one\r\n[u]two\r\n[/u]|three";
        QTest::newRow("snippet, selection ending at a line start")
            << "PostScriptumButton"
            << "one\r\n^two\r\n|three"
            << "one\r\ntwo\r\n[b]P.S.[/b]\r\n|three";
        // The line is chosen by the later end of the selection, not by the caret: the caret is in
        // the first line, yet the snippet goes in front of "four".
        QTest::newRow("snippet, backward selection over three lines")
            << "PostScriptumButton"
            << "one |two\r\nthree\r\nfo^ur"
            << "one two\r\nthree\r\n[b]P.S.[/b]\r\n|four";
        QTest::newRow("snippet in an empty editor") << "ImhoButton"
                                                    << "|"
                                                    << "[b][i]ИМХО[/i][/b], \r\n|";
        // Text that already looks like tags is framed again as plain characters, so using Bold
        // twice nests it and does not take it off.
        QTest::newRow("tags already present are not parsed") << "Bold"
                                                             << "^[b]x[/b]|"
                                                             << "[b][b]x[/b][/b]|";
    }

    void edgeCases()
    {
        QFETCH(QString, Control);
        QFETCH(QString, Before);
        QFETCH(QString, After);
        Set(Form->Memo(), Before);
        MainFormDriver::Use(Form, Control);
        QCOMPARE(Get(Form->Memo()), After);
    }

    // Typing before a command cannot be undone afterwards, nor can the command.
    void commandEmptiesUndo()
    {
        Form->Memo().setFocus();
        // Real key events build the undo history that the check below needs. The editor has to be
        // empty at the start, as the text expected at the end holds nothing else.
        QTest::keyClicks(&Form->Memo(), QStringLiteral("typed"));
        QVERIFY(Form->Memo().document()->isUndoAvailable());
        MainFormDriver::Use(Form, QStringLiteral("Bold"));
        QVERIFY(!Form->Memo().document()->isUndoAvailable());
        // With the history empty this has to change nothing: both the typed word and the tags
        // stay.
        Form->Memo().undo();
        QCOMPARE(Get(Form->Memo()), QStringLiteral("[b][/b]\r\n|typed"));
    }
};

TAGSMITH_TEST_MAIN(TTagCommandsTest)
#include "tst_TagCommands.moc"
