// The failure display: an exception that escapes a command ends in one error box, whose
// text follows the final-period rule, and goes no further.

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <new>
#include <stdexcept>

#include "Failure.h"
#include "FailureDisplay.h"
#include "ModalAnswerer.h"
#include "TestMain.h"

namespace {
// Holds copies of a box's properties, so a test can still compare them after the box has closed
// and gone.
struct TShownBox {
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
};

// Records each error box that shows up, counts it and presses its OK button.
class TBoxAnswerer {
public:
    TShownBox Shown;
    int Boxes = 0;

private:
    // Declared after Shown and Boxes, so both exist before the callback can run and outlive it.
    // The lambda keeps this, which ties it to the object's address.
    ModalAnswerer::TModalAnswerer FModal{[this](QWidget* Modal) {
        auto* Box = qobject_cast<QMessageBox*>(Modal);
        // A failed check returns from the lambda only: another kind of modal widget is recorded as
        // a failure, and Boxes keeps its count.
        QVERIFY2(Box != nullptr, Modal->metaObject()->className());
        ++Boxes;
        // Read before the key press, which closes the box.
        Shown = {Box->windowTitle(), Box->text(), Box->icon(), Box->standardButtons()};
        QTest::keyClick(Box, Qt::Key_Return);
    }};
};
}  // namespace

class TFailureDisplayTest : public QObject {
    Q_OBJECT

private slots:
    void finalPeriod_data()
    {
        QTest::addColumn<QString>("Message");
        QTest::addColumn<QString>("Shown");
        QTest::newRow("plain") << "Stream write error"
                               << "Stream write error.";
        QTest::newRow("empty stays empty") << ""
                                           << "";
        QTest::newRow("ends with a period") << "Done."
                                            << "Done.";
        QTest::newRow("ends with a blank") << "Cannot open file \"x\". "
                                           << "Cannot open file \"x\". ";
        QTest::newRow("ends with a comma") << "a,"
                                           << "a,";
        QTest::newRow("ends with a hyphen") << "a-"
                                            << "a-";
        // Slash is the first character after the period in code order. In these rows blank, quote,
        // comma and hyphen, all with lower codes, leave the message alone, while slash, digit and
        // Cyrillic letter gain a period.
        QTest::newRow("ends with a slash") << "a/"
                                           << "a/.";
        QTest::newRow("ends with a digit") << "error 5"
                                           << "error 5.";
        QTest::newRow("ends with a quote") << "file \"x\""
                                           << "file \"x\"";
        QTest::newRow("ends with Cyrillic") << "Ошибка"
                                            << "Ошибка.";
    }

    void finalPeriod()
    {
        QFETCH(QString, Message);
        QFETCH(QString, Shown);
        QCOMPARE(WithFinalPeriod(Message), Shown);
    }

    // Kind picks the exception the guarded lambda throws. Texts for kinds 0 and 2 end in a period
    // that the thrown messages lack, so the final-period rule is checked on this path too.
    void escapingFailureIsShown_data()
    {
        QTest::addColumn<int>("Kind");
        QTest::addColumn<QString>("Text");
        QTest::newRow("command failure") << 0 << "Text exceeds memo capacity.";
        // The expected text is fixed wording, since what() of std::bad_alloc differs between
        // standard libraries.
        QTest::newRow("out of memory") << 1 << "Out of memory.";
        QTest::newRow("other exception") << 2 << "bad thing.";
    }

    void escapingFailureIsShown()
    {
        QFETCH(int, Kind);
        QFETCH(QString, Text);
        QWidget Window;
        Window.show();
        // Must exist before RunGuarded() starts, so that something is there to press OK when the
        // box opens.
        TBoxAnswerer Answerer;
        RunGuarded(&Window, [&] {
            if (Kind == 0) {
                throw EFailure(QStringLiteral("Text exceeds memo capacity"));
            }
            if (Kind == 1) {
                throw std::bad_alloc();
            }
            // Reached for any Kind other than 0 or 1, so the lambda never returns normally.
            throw std::runtime_error("bad thing");
        });
        // The failure went no further than the guard, and showed one box.
        QCOMPARE(Answerer.Boxes, 1);
        QCOMPARE(Answerer.Shown.Caption, QStringLiteral("BB Tagsmith v 0.1"));
        QCOMPARE(Answerer.Shown.Text, Text);
        QCOMPARE(Answerer.Shown.Icon, QMessageBox::Critical);
        QCOMPARE(Answerer.Shown.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
};

TAGSMITH_TEST_MAIN(TFailureDisplayTest)
#include "tst_FailureDisplay.moc"
