// The editor operations on the real editor: texts with CR LF at the boundary, characters
// that must survive, and display lines of wrapped paragraphs.

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include "BBMemo.h"
#include "EditorState.h"
#include "MemoLayout.h"
#include "TestMain.h"

using EditorState::Get;
using EditorState::Set;

class TBBMemoTest : public QObject {
    Q_OBJECT

private:
    TBBMemo* Memo = nullptr;

    // A paragraph long enough to wrap over several rows at the test's width.
    static QString LongParagraph()
    {
        QString Text;
        for (int Word = 0; Word < 60; ++Word) {
            Text += QStringLiteral("word%1 ").arg(Word);
        }
        return Text.trimmed();
    }

    // Where each display row of the block starts, as the real layout reports it.
    QList<int> RowStarts(int BlockNumber)
    {
        return EditorState::RowStarts(Memo->document()->findBlockByNumber(BlockNumber));
    }

    void PlaceCaret(int Position)
    {
        QTextCursor Cursor = Memo->textCursor();
        Cursor.setPosition(Position);
        Memo->setTextCursor(Cursor);
    }

private slots:
    void init()
    {
        Memo = new TBBMemo;
        Memo->resize(300, 400);
        Memo->show();
        QVERIFY(QTest::qWaitForWindowExposed(Memo));
    }
    void cleanup() { delete Memo; }

    void selectedText_data()
    {
        QTest::addColumn<QString>("State");
        QTest::addColumn<QString>("Selected");
        QTest::newRow("nothing selected") << "ab|c"
                                          << "";
        QTest::newRow("forward") << "a^bc|d"
                                 << "bc";
        QTest::newRow("backward") << "a|bc^d"
                                  << "bc";
        QTest::newRow("line breaks as CR LF") << "a^b\r\n\r\nc|d"
                                              << "b\r\n\r\nc";
        QTest::newRow("a lone line break") << "a^\r\n|b"
                                           << "\r\n";
        QTest::newRow("tab, no-break space, line separator")
            << QString::fromUtf16(u"^\t\u00A0\u2028x|") << QString::fromUtf16(u"\t\u00A0\u2028x");
    }

    void selectedText()
    {
        QFETCH(QString, State);
        QFETCH(QString, Selected);
        Set(*Memo, State);
        QCOMPARE(Memo->SelectedText(), Selected);
    }

    // The whole text leaves with CR LF and keeps the characters that toPlainText() would change.
    void wholeTextKeepsEveryCharacter()
    {
        const QString Text = QString::fromUtf16(u"a\u00A0b\u2028c\r\n\td\r\n");
        Set(*Memo, Text + EditorState::Caret);
        QCOMPARE(Memo->WholeText(), Text);
    }

    void replaceSelection_data()
    {
        QTest::addColumn<QString>("Before");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QString>("After");
        QTest::newRow("insert at the caret") << "ab|c"
                                             << "X"
                                             << "abX|c";
        QTest::newRow("replace backward selection") << "a|bc^d"
                                                    << "X"
                                                    << "aX|d";
        QTest::newRow("CR LF becomes a line break") << "^ab|"
                                                    << "1\r\n2"
                                                    << "1\r\n2|";
        QTest::newRow("empty text deletes") << "a^bc|d"
                                            << ""
                                            << "a|d";
    }

    void replaceSelection()
    {
        QFETCH(QString, Before);
        QFETCH(QString, Text);
        QFETCH(QString, After);
        Set(*Memo, Before);
        Memo->ReplaceSelection(Text);
        QCOMPARE(Get(*Memo), After);
        QCOMPARE(Memo->document()->blockCount(), After.count(QStringLiteral("\r\n")) + 1);
        QVERIFY(!Memo->document()->isUndoAvailable());
    }

    void caretLine_data()
    {
        QTest::addColumn<QString>("State");
        QTest::addColumn<int>("Line");
        QTest::newRow("empty") << "|" << 0;
        QTest::newRow("second line") << "a\r\nb|c\r\nd" << 1;
        QTest::newRow("empty last line") << "a\r\n|" << 1;
        QTest::newRow("later end of a forward selection") << "^a\r\nb\r\n|c" << 2;
        QTest::newRow("later end of a backward selection") << "|a\r\nb^\r\nc" << 1;
        QTest::newRow("later end at a line start") << "a^b\r\n|c" << 1;
    }

    void caretLine()
    {
        QFETCH(QString, State);
        QFETCH(int, Line);
        Set(*Memo, State);
        QCOMPARE(Memo->CaretLine(), Line);
    }

    // Each wrapped row counts as a line; a position exactly at a wrap point belongs to the
    // row it starts, and InsertLine on a later row splits the paragraph there.
    void wrappedParagraph()
    {
        const QString Paragraph = LongParagraph();
        Memo->RestoreWholeText(QStringLiteral("head\n") + Paragraph + QStringLiteral("\ntail"));
        const int ParagraphStart = Memo->document()->findBlockByNumber(1).position();
        PlaceCaret(ParagraphStart);
        const QList<int> Starts = RowStarts(1);
        QVERIFY2(Starts.size() >= 3, "the paragraph must wrap over three rows or more");

        PlaceCaret(ParagraphStart + Starts[2]);
        QCOMPARE(Memo->CaretLine(), 3);
        PlaceCaret(ParagraphStart + Starts[2] - 1);
        QCOMPARE(Memo->CaretLine(), 2);
        PlaceCaret(Memo->document()->lastBlock().position());
        QCOMPARE(Memo->CaretLine(), 1 + int(Starts.size()));

        PlaceCaret(ParagraphStart + Starts[2] + 2);
        Memo->InsertLine(Memo->CaretLine(), QStringLiteral("[b][/b]"));
        const QString Expected = QStringLiteral("head\r\n") + Paragraph.left(Starts[2]) +
                                 QStringLiteral("[b][/b]\r\n|") + Paragraph.mid(Starts[2]) +
                                 QStringLiteral("\r\ntail");
        QCOMPARE(Get(*Memo), Expected);
    }

    // The first row of a wrapped paragraph gets a line of its own in front of it.
    void wrappedParagraphFirstRow()
    {
        const QString Paragraph = LongParagraph();
        Set(*Memo, QStringLiteral("head\r\n") + Paragraph.left(12) + EditorState::Caret +
                       Paragraph.mid(12));
        Memo->InsertLine(Memo->CaretLine(), QStringLiteral("X"));
        QCOMPARE(Get(*Memo), QStringLiteral("head\r\nX\r\n|") + Paragraph);
    }

    // Tab types a tab and the editor keeps the focus.
    void tabTypesATab()
    {
        Memo->setFocus();
        QTest::keyClick(Memo, Qt::Key_Tab);
        QTest::keyClicks(Memo, QStringLiteral("x"));
        QCOMPARE(Memo->WholeText(), QStringLiteral("\tx"));
        QVERIFY(Memo->hasFocus());
    }

    // Rows break between words: each row after the first starts a word, and no word is
    // split while it fits on a row.
    void wrapsAtWordBoundaries()
    {
        Memo->RestoreWholeText(LongParagraph());
        const QString Text = Memo->WholeText();
        const QList<int> Starts = RowStarts(0);
        QVERIFY(Starts.size() > 3);
        for (const int Start : Starts.mid(1)) {
            QVERIFY2(Text.at(Start - 1) == u' ' && Text.at(Start) == u'w',
                     qPrintable(Text.mid(Start - 5, 10)));
        }
    }

    // A line with nowhere to break it is cut into rows at the same places that Qt's
    // word-boundary wrapping gives (which falls back to breaking anywhere, row by row), and
    // its rows count as display lines.
    void unbrokenLineWrapsAsWordWrapWould()
    {
        QString Line;
        for (int At = 0; At < 3 * TMemoLayout::LongestRun; ++At) {
            Line += QChar(u'a' + At * 7 % 26);
        }
        Memo->RestoreWholeText(QStringLiteral("short words first\n") + Line);
        QVERIFY(TMemoLayout::HasLongUnbrokenRun(Memo->document()->lastBlock()));
        QPlainTextEdit WordWise;
        WordWise.setFont(Memo->font());
        WordWise.setFrameStyle(Memo->frameStyle());
        WordWise.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        WordWise.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        WordWise.resize(Memo->size());
        WordWise.setPlainText(Line);
        WordWise.show();
        QVERIFY(QTest::qWaitForWindowExposed(&WordWise));
        const QList<int> ExpectedStarts = EditorState::RowStarts(WordWise.document()->firstBlock());
        QVERIFY(ExpectedStarts.size() > 5);
        PlaceCaret(Memo->document()->lastBlock().position());
        QCOMPARE(RowStarts(1), ExpectedStarts);
        PlaceCaret(Memo->document()->characterCount() - 1);
        QCOMPARE(Memo->CaretLine(), 1 + int(ExpectedStarts.size()) - 1);
    }

    // A text of several megabytes is taken a piece at a time, whatever stands where the pieces
    // meet: a character beyond the plane, a line break. Caret at the start, nothing to undo.
    void largeTextTakenWhole()
    {
        // Pieces of a megabyte are taken from the end: the line break begins the last one,
        // and the one before it begins with the second half of the character.
        constexpr qsizetype Megabyte = 1 << 20;
        const QString Text = QStringLiteral("x") + QString::fromUcs4(U"\U0001F600", 1) +
                             QString(Megabyte - 1, u'b') + QStringLiteral("\r\n") +
                             QString(Megabyte - 1, u'c');
        Memo->ReplaceWholeText(Text);
        QCOMPARE(Memo->WholeText(), Text);
        QCOMPARE(Memo->ParagraphCount(), 2);
        QCOMPARE(Memo->textCursor().position(), 0);
        QVERIFY(!Memo->document()->isUndoAvailable());
    }

    // Only the paragraph that holds the caret keeps its shapes, and only when it is long: Qt
    // would otherwise shape it whole again for every blink of the caret.
    void caretParagraphKeepsItsShapes()
    {
        const QString Long(TBBMemo::LongParagraph + 1, u'x');
        Memo->RestoreWholeText(QStringLiteral("short\n") + Long + u'\n' + Long);
        const auto Keeps = [&](int Paragraph) {
            return Memo->document()->findBlockByNumber(Paragraph).layout()->cacheEnabled();
        };
        const int Second = Memo->document()->findBlockByNumber(1).position();
        const int Third = Memo->document()->findBlockByNumber(2).position();
        PlaceCaret(Second + 5);
        QVERIFY(!Keeps(0) && Keeps(1) && !Keeps(2));
        PlaceCaret(Third);
        QVERIFY(!Keeps(0) && !Keeps(1) && Keeps(2));
        PlaceCaret(0);
        QVERIFY(!Keeps(0) && !Keeps(1) && !Keeps(2));
        // A short paragraph that a paste makes long keeps its shapes from then on.
        Memo->textCursor().insertText(QString(TBBMemo::LongParagraph, u'y'));
        QVERIFY(Keeps(0));
        // Removing the paragraph that kept them leaves nothing behind to let go.
        QTextCursor All(Memo->document());
        All.select(QTextCursor::Document);
        All.insertText(QStringLiteral("gone"));
        PlaceCaret(2);
        QVERIFY(!Keeps(0));
    }

    void hardLineBreakKeys_data()
    {
        QTest::addColumn<int>("Key");
        QTest::addColumn<int>("Modifiers");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier);
        QTest::newRow("Shift+Enter on the keypad")
            << int(Qt::Key_Enter) << int(Qt::ShiftModifier | Qt::KeypadModifier);
    }

    // Every Enter key makes the one hard line break there is, CR LF.
    void hardLineBreakKeys()
    {
        QFETCH(int, Key);
        QFETCH(int, Modifiers);
        Memo->setFocus();
        QTest::keyClicks(Memo, "a");
        QTest::keyClick(Memo, Qt::Key(Key), Qt::KeyboardModifiers(Modifiers));
        QTest::keyClicks(Memo, "b");
        QCOMPARE(Get(*Memo), "a\r\nb|");
    }

    // Copy, cut and the primary selection carry the selected characters exactly, with LF
    // line breaks; pasting takes them back as they were.
    void clipboardCarriesCharactersExactly()
    {
        const QString Text = u"a\u00A0b\u2028c\r\nЖ\u2029\uFDD0\uFEFF"_qs;
        const QString OnClipboard = u"a\u00A0b\u2028c\nЖ\u2029\uFDD0\uFEFF"_qs;
        QClipboard* Clipboard = QGuiApplication::clipboard();
        Memo->setFocus();
        Memo->ReplaceWholeText(Text);
        Memo->selectAll();
        Memo->copy();
        QCOMPARE(Clipboard->text(), OnClipboard);
        if (Clipboard->supportsSelection()) {
            QCOMPARE(Clipboard->text(QClipboard::Selection), OnClipboard);
        }
        Memo->cut();
        QCOMPARE(Clipboard->text(), OnClipboard);
        QCOMPARE(Memo->WholeText(), "");
        Memo->paste();
        QCOMPARE(Memo->WholeText(), Text);
    }

    // The selection is drawn while the editing area has the keyboard focus or a popup menu
    // has taken it for a moment, and not while the focus is elsewhere (a prompt, a dialog,
    // another control).
    void selectionDrawnOnlyWithFocus()
    {
        QWidget Window;
        auto* Elsewhere = new QLineEdit(&Window);
        Memo->setParent(&Window);
        Memo->move(0, 30);
        Window.resize(320, 430);
        Window.show();
        QApplication::setActiveWindow(&Window);
        QVERIFY(QTest::qWaitForWindowActive(&Window));
        Memo->RestoreWholeText(QStringLiteral("selected words"));
        Memo->selectAll();
        const QColor Highlight = Memo->palette().color(QPalette::Active, QPalette::Highlight);
        const auto HighlightedPixels = [&] {
            const QImage Shot = Memo->viewport()->grab().toImage();
            int Count = 0;
            for (int Y = 0; Y < Shot.height(); ++Y) {
                for (int X = 0; X < Shot.width(); ++X) {
                    Count += Shot.pixelColor(X, Y) == Highlight ? 1 : 0;
                }
            }
            return Count;
        };
        Memo->setFocus();
        QTRY_VERIFY(Memo->hasFocus());
        QVERIFY(HighlightedPixels() > 50);
        // A popup menu leaves the selection drawn.
        QMenu Popup;
        Popup.addAction(QStringLiteral("entry"));
        int WhileOpen = -1;
        QTimer::singleShot(0, &Popup, [&] {
            QTRY_VERIFY(Popup.isVisible());
            WhileOpen = HighlightedPixels();
            Popup.close();
        });
        Popup.exec(Memo->mapToGlobal(QPoint(10, 10)));
        QVERIFY(WhileOpen > 50);
        QApplication::setActiveWindow(&Window);  // offscreen activates nothing after a popup
        QVERIFY(QTest::qWaitForWindowActive(&Window));
        Elsewhere->setFocus();
        QTRY_VERIFY(Elsewhere->hasFocus());
        QCOMPARE(HighlightedPixels(), 0);
        Memo->setParent(nullptr);
    }
};

TAGSMITH_TEST_MAIN(TBBMemoTest)
#include "tst_BBMemo.moc"
