// The prompted commands and their one-line prompt, answered for real: typing into the
// entry, Enter, Esc, the Cancel button and the close box.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "BBMemo.h"
#include "EditorState.h"
#include "MainFormDriver.h"
#include "MainUnit.h"
#include "ModalAnswerer.h"
#include "PromptDialog.h"
#include "TestMain.h"

using EditorState::Get;
using EditorState::Set;

namespace {
// What the user saw in one prompt, and what the editor held meanwhile.
struct TSeenPrompt {
    QString Caption;
    QString Prompt;
    // Holds only the selected part of the entry, so a default that is shown but not fully selected
    // fails the comparison too.
    QString Offered;
    // The text in EditorState's notation, where | marks the caret and ^ the other end of a
    // selection, so a moved caret is noticed as well as changed text.
    QString Editor;
};

// Answers every prompt that opens, in turn, with the next of its answers:
// "type:TEXT" types TEXT over the selected default and presses Enter; "ok" presses Enter;
// "clear" empties the entry and presses Enter; "esc" presses Esc; "cancel" clicks Cancel;
// "close" closes the dialog by its close box.
class TPromptAnswerer {
public:
    // Has to be constructed before the command runs: prompts are answered while the command is
    // still running, not after it returns.
    TPromptAnswerer(TMainForm* Form, QStringList Answers)
        : FForm(Form), FAnswers(std::move(Answers)), FModal([this](QWidget* Modal) { Poll(Modal); })
    {
    }

    QList<TSeenPrompt> Seen;
    // Runs while a prompt is open, before it is answered.
    std::function<void(TPromptDialog*)> WhileOpen;

private:
    // Records the prompt first, then runs WhileOpen, then answers. The order matters, because both
    // later steps may change the entry or the editor.
    void Poll(QWidget* Modal)
    {
        // A modal widget of another type gives null here. The check then fails with that widget's
        // class name and leaves Poll before an answer is used up.
        auto* Dialog = qobject_cast<TPromptDialog*>(Modal);
        QVERIFY2(Dialog != nullptr, Modal->metaObject()->className());
        Seen.append({Dialog->windowTitle(), Dialog->PromptLabel->text(),
                     Dialog->Entry->selectedText(), Get(FForm->Memo())});
        if (WhileOpen) {
            WhileOpen(Dialog);
        }
        // With no answers left, Enter closes the prompt, so an unexpected one does not block the
        // test. It still adds an entry to Seen, which the callers compare.
        Answer(Dialog, FAnswers.isEmpty() ? QStringLiteral("ok") : FAnswers.takeFirst());
    }

    // An answer that matches none of the branches does nothing to the dialog.
    static void Answer(TPromptDialog* Dialog, const QString& Answer)
    {
        if (Answer.startsWith(QStringLiteral("type:"))) {
            // Nothing is cleared first: the keys replace the default only because the prompt opens
            // with it selected. "type:Ann" drops its five-character prefix and types "Ann".
            QTest::keyClicks(Dialog->Entry, Answer.mid(5));
            QTest::keyClick(Dialog->Entry, Qt::Key_Return);
        } else if (Answer.startsWith(QStringLiteral("paste:"))) {
            // "paste:TEXT" goes through the real clipboard and the paste shortcut, since key
            // clicks could not bring a line break into the entry as one piece of text. The
            // clipboard keeps TEXT afterwards.
            QGuiApplication::clipboard()->setText(Answer.mid(6));
            Dialog->Entry->selectAll();
            QTest::keySequence(Dialog->Entry, QKeySequence::Paste);
            QTest::keyClick(Dialog->Entry, Qt::Key_Return);
        } else if (Answer == QStringLiteral("ok")) {
            QTest::keyClick(Dialog->Entry, Qt::Key_Return);
        } else if (Answer == QStringLiteral("clear")) {
            // An empty entry confirmed with Enter is an answer in its own right, unlike Esc, which
            // yields the default.
            Dialog->Entry->clear();
            QTest::keyClick(Dialog->Entry, Qt::Key_Return);
        } else if (Answer == QStringLiteral("esc")) {
            QTest::keyClick(Dialog->Entry, Qt::Key_Escape);
        } else if (Answer == QStringLiteral("cancel")) {
            for (QPushButton* Button : Dialog->findChildren<QPushButton*>()) {
                if (Button->text() == QStringLiteral("Cancel")) {
                    QTest::mouseClick(Button, Qt::LeftButton);
                }
            }
        } else if (Answer == QStringLiteral("close")) {
            Dialog->close();
        }
    }

    TMainForm* FForm;
    QStringList FAnswers;
    // Declared last, so it is constructed after the members its callback uses and destroyed before
    // them.
    ModalAnswerer::TModalAnswerer FModal;
};

// Each expected prompt is "caption;prompt;default", the same form commands() builds from a
// TSeenPrompt. The separator works because none of the three parts contains a semicolon.
const QString LinkAddress = QStringLiteral("Ссылка;Введите URL адрес:;http://www.quorvi.ru/");
const QString LinkText = QStringLiteral("Ссылка;Введите текст ссылки:;Quorvi");
const QString EMailAddress = QStringLiteral("EMail;Введите адрес EMail:;info@quorvi.ru");
const QString EMailText = QStringLiteral("EMail;Введите текст ссылки:;Vestrel");
const QString QuoteName = QStringLiteral("Имя;Введите желаемое имя:;Vestrel");
const QString ImageAddress = QStringLiteral("Изображение;Введите адрес изображения:;http://");
}  // namespace

class TPromptedCommandsTest : public MainFormDriver::TMainFormTestCase {
    Q_OBJECT

private slots:
    void commands_data()
    {
        // Control names the control to use, Answers are consumed one per prompt, and Prompts lists
        // what must be seen, in order. Before and After are in EditorState's notation.
        QTest::addColumn<QString>("Control");
        QTest::addColumn<QString>("Before");
        QTest::addColumn<QStringList>("Answers");
        QTest::addColumn<QStringList>("Prompts");
        QTest::addColumn<QString>("After");
        // A caret inside a line with nothing selected: the markup becomes a line of its own above,
        // and the caret ends at the start of the line it was in, so "tw|o" turns into "|two".
        const QString Line = QStringLiteral("one\r\ntw|o");
        // A selection is framed instead: the tags go around "two" on the same line, and the caret
        // ends after the closing tag.
        const QString Selected = QStringLiteral("one\r\n^two|");

        QTest::newRow("name, line, typed")
            << "QuoteName" << Line << QStringList{"type:Ann"} << QStringList{QuoteName}
            << "one\r\n[quote=Ann][/quote]\r\n|two";
        // Esc does not call the command off. It stands for the default, so the quote is still
        // inserted, with Vestrel as the name.
        QTest::newRow("name, line, Esc")
            << "QuoteName" << Line << QStringList{"esc"} << QStringList{QuoteName}
            << "one\r\n[quote=Vestrel][/quote]\r\n|two";
        QTest::newRow("name, line, empty answer")
            << "QuoteName" << Line << QStringList{"clear"} << QStringList{QuoteName}
            << "one\r\n[quote=][/quote]\r\n|two";
        QTest::newRow("name, framing, typed")
            << "QuoteName" << Selected << QStringList{"type:Ann"} << QStringList{QuoteName}
            << "one\r\n[quote=Ann]two[/quote]|";
        QTest::newRow("name, framing, Cancel button")
            << "QuoteName" << Selected << QStringList{"cancel"} << QStringList{QuoteName}
            << "one\r\n[quote=Vestrel]two[/quote]|";
        QTest::newRow("name, a pasted two-line text keeps its first line")
            << "QuoteName" << Line << QStringList{"paste:Ann\nSmith"} << QStringList{QuoteName}
            << "one\r\n[quote=Ann][/quote]\r\n|two";
        // The carriage return must go along with the line feed; a leftover one would stand between
        // "Ann" and the bracket.
        QTest::newRow("name, pasted with CR LF")
            << "QuoteName" << Line << QStringList{"paste:Ann\r\nSmith"} << QStringList{QuoteName}
            << "one\r\n[quote=Ann][/quote]\r\n|two";
        // The name "[b] x]" is neither escaped nor cut at its first bracket, so its own last
        // bracket is followed directly by the one that ends the tag.
        QTest::newRow("name, brackets go in verbatim")
            << "QuoteName" << Line << QStringList{"type:[b] x]"} << QStringList{QuoteName}
            << "one\r\n[quote=[b] x]][/quote]\r\n|two";

        QTest::newRow("image, line, typed")
            << "ImageButton" << Line << QStringList{"type:http://a.b/c.png"}
            << QStringList{ImageAddress} << "one\r\n[img]http://a.b/c.png[/img]\r\n|two";
        QTest::newRow("image, line, close box")
            << "ImageButton" << Line << QStringList{"close"} << QStringList{ImageAddress}
            << "one\r\n[img]http://[/img]\r\n|two";
        QTest::newRow("image, line, empty answer")
            << "ImageButton" << Line << QStringList{"clear"} << QStringList{ImageAddress}
            << "one\r\n[img][/img]\r\n|two";
        // Both lists are empty: if a prompt did open, the answerer would confirm it and Seen would
        // hold one entry against none expected.
        QTest::newRow("image, framing asks nothing") << "ImageButton" << Selected << QStringList{}
                                                     << QStringList{} << "one\r\n[img]two[/img]|";

        QTest::newRow("link, line, both typed")
            << "LinkButton" << Line << QStringList{"type:http://x.y/", "type:Site"}
            << QStringList{LinkAddress, LinkText} << "one\r\n[url=http://x.y/]Site[/url]\r\n|two";
        // Esc on the first prompt uses up only the first answer, so "Site" still reaches the
        // second, next to the default address.
        QTest::newRow("link, line, first cancelled still asks the second")
            << "LinkButton" << Line << QStringList{"esc", "type:Site"}
            << QStringList{LinkAddress, LinkText}
            << "one\r\n[url=http://www.quorvi.ru/]Site[/url]\r\n|two";
        QTest::newRow("link, line, both cancelled")
            << "LinkButton" << Line << QStringList{"cancel", "close"}
            << QStringList{LinkAddress, LinkText}
            << "one\r\n[url=http://www.quorvi.ru/]Quorvi[/url]\r\n|two";
        QTest::newRow("link, framing asks the address only")
            << "LinkButton" << Selected << QStringList{"type:http://x.y/"}
            << QStringList{LinkAddress} << "one\r\n[url=http://x.y/]two[/url]|";
        QTest::newRow("link, framing, empty answer")
            << "LinkButton" << Selected << QStringList{"clear"} << QStringList{LinkAddress}
            << "one\r\n[url=]two[/url]|";

        QTest::newRow("e-mail, line, both typed")
            << "EMailButton" << Line << QStringList{"type:a@b.c", "type:Me"}
            << QStringList{EMailAddress, EMailText} << "one\r\n[email=a@b.c]Me[/email]\r\n|two";
        QTest::newRow("e-mail, line, first closed, second Esc")
            << "EMailButton" << Line << QStringList{"close", "esc"}
            << QStringList{EMailAddress, EMailText}
            << "one\r\n[email=info@quorvi.ru]Vestrel[/email]\r\n|two";
        // The selected text serves as the link text, so a second prompt here would make the list
        // of seen prompts too long.
        QTest::newRow("e-mail, framing asks the address only")
            << "EMailButton" << Selected << QStringList{"ok"} << QStringList{EMailAddress}
            << "one\r\n[email=info@quorvi.ru]two[/email]|";
    }

    // Every prompt shows its caption, text and default, all selected; the editor stays as
    // it was while a prompt is open and takes the markup once the last one has closed.
    void commands()
    {
        QFETCH(QString, Control);
        QFETCH(QString, Before);
        QFETCH(QStringList, Answers);
        QFETCH(QStringList, Prompts);
        QFETCH(QString, After);
        Set(Form->Memo(), Before);
        TPromptAnswerer Answerer(Form, Answers);
        MainFormDriver::Use(Form, Control);
        QStringList Seen;
        for (const TSeenPrompt& Prompt : Answerer.Seen) {
            Seen << Prompt.Caption + u';' + Prompt.Prompt + u';' + Prompt.Offered;
            // Checked for each prompt, so with two of them nothing may have been inserted between
            // the first and the second.
            QCOMPARE(Prompt.Editor, Before);
        }
        // Comparing whole lists checks the number and order of the prompts as well as their
        // wording.
        QCOMPARE(Seen, Prompts);
        QCOMPARE(Get(Form->Memo()), After);
        // The inserted markup leaves no undo step behind.
        QVERIFY(!Form->Memo().document()->isUndoAvailable());
    }

    // A second run offers the built-in default again, not the previous answer.
    void defaultOfferedAfresh()
    {
        Set(Form->Memo(), QStringLiteral("|"));
        TPromptAnswerer Answerer(Form, {QStringLiteral("type:Ann"), QStringLiteral("ok")});
        MainFormDriver::Use(Form, QStringLiteral("QuoteName"));
        MainFormDriver::Use(Form, QStringLiteral("QuoteName"));
        QCOMPARE(Answerer.Seen.size(), 2);
        QCOMPARE(Answerer.Seen[1].Offered, QStringLiteral("Vestrel"));
        // The first run leaves the caret on the empty line below its quote, so the second quote
        // lands under the first.
        QCOMPARE(Get(Form->Memo()),
                 QStringLiteral("[quote=Ann][/quote]\r\n[quote=Vestrel][/quote]\r\n|"));
    }

    // Line mode takes the caret's line only after the prompts have closed.
    void caretLineReadAfterPrompts()
    {
        Set(Form->Memo(), QStringLiteral("one\r\n|two"));
        TPromptAnswerer Answerer(Form, {QStringLiteral("ok")});
        // Moves the caret from the second line to the first while the prompt is open. Had the
        // command noted the line beforehand, the image would land between "one" and "two".
        Answerer.WhileOpen = [this](TPromptDialog*) {
            Form->Memo().moveCursor(QTextCursor::Start);
        };
        MainFormDriver::Use(Form, QStringLiteral("ImageButton"));
        QCOMPARE(Get(Form->Memo()), QStringLiteral("[img]http://[/img]\r\n|one\r\ntwo"));
    }

    // The prompt itself: a fixed dialog centred on the screen, entry with focus and the
    // default selected, 255 characters at most, OK and Cancel of one size side by side.
    void promptDialog()
    {
        TPromptAnswerer Answerer(Form, {"type:" + QString(300, u'x')});
        // A failed check in here leaves only this lambda; Poll still goes on to answer, so the
        // dialog closes and the failure stays recorded.
        Answerer.WhileOpen = [](TPromptDialog* Dialog) {
            QCOMPARE(QApplication::focusWidget(), Dialog->Entry);
            QCOMPARE(Dialog->Entry->width(), Dialog->PromptLabel->width());
            QVERIFY(Dialog->PromptLabel->wordWrap());
            // Equal minimum and maximum sizes are what makes the dialog impossible to resize.
            QCOMPARE(Dialog->minimumSize(), Dialog->maximumSize());
            QVERIFY(!(Dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
            QVERIFY(!(Dialog->windowFlags() & Qt::WindowMinimizeButtonHint));
            QVERIFY(Dialog->windowFlags() & Qt::WindowCloseButtonHint);
            const QPoint ScreenCentre = Dialog->screen()->availableGeometry().center();
            // Allows two pixels in all, horizontal and vertical together, for centres rounded to
            // whole pixels.
            QVERIFY((Dialog->frameGeometry().center() - ScreenCentre).manhattanLength() <= 2);

            const QList<QPushButton*> Buttons = Dialog->findChildren<QPushButton*>();
            QCOMPARE(Buttons.size(), 2);
            QCOMPARE(Buttons[0]->text(), "OK");
            QCOMPARE(Buttons[1]->text(), "Cancel");
            QVERIFY(Buttons[0]->isDefault());
            QCOMPARE(Buttons[0]->size(), Buttons[1]->size());
            QCOMPARE(Buttons[0]->y(), Buttons[1]->y());
            QVERIFY(Buttons[0]->x() < Buttons[1]->x());
            // The pair of buttons is centred under the entry when the gaps on both sides match; an
            // odd number of spare pixels makes them differ by one.
            const int LeftGap = Buttons[0]->x() - Dialog->Entry->x();
            const int RightGap = Dialog->Entry->geometry().right() - Buttons[1]->geometry().right();
            QVERIFY(qAbs(LeftGap - RightGap) <= 1);
        };
        const QString Answer = PromptText(Form, "Ссылка", "Введите URL адрес:", "http://");
        QCOMPARE(Answerer.Seen.size(), 1);
        QCOMPARE(Answerer.Seen[0].Offered, "http://");
        // Of the 300 characters typed, the first 255 are kept and the rest are dropped, while the
        // answer is still accepted.
        QCOMPARE(Answer, QString(255, u'x'));
        // The dialog must be gone once PromptText returns, or each prompt would leave another
        // child on the form.
        QVERIFY(Form->findChild<TPromptDialog*>() == nullptr);
    }

    // A prompt text wider than the entry breaks onto further lines; the dialog grows in
    // height only.
    void longPromptWraps()
    {
        // Filled through a reference by WhileOpen, one size per prompt, so it is declared before
        // the answerer and outlives it.
        QList<QSize> Sizes;
        TPromptAnswerer Answerer(Form, {"esc", "esc"});
        Answerer.WhileOpen = [&Sizes](TPromptDialog* Dialog) { Sizes << Dialog->size(); };
        PromptText(Form, "x", "Короткий текст:", QString());
        // Thirty characters repeated eight times make a text of 240, against the short one
        // measured first.
        PromptText(Form, "x", QString("очень длинный текст подсказки ").repeated(8), QString());
        QCOMPARE(Sizes.size(), 2);
        QCOMPARE(Sizes[1].width(), Sizes[0].width());
        QVERIFY(Sizes[1].height() > Sizes[0].height());
    }
};

TAGSMITH_TEST_MAIN(TPromptedCommandsTest)
#include "tst_PromptedCommands.moc"
