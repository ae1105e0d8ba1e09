// The failure display: an exception that escapes a command ends in one error box, whose
// text follows the final-period rule, and goes no further.

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <new>
#include <stdexcept>

#include "Failure.h"
#include "FailureDisplay.h"

namespace {
struct TShownBox {
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
};

// Records the error box that shows up next, counts it and presses its OK button.
void AnswerNextBox(QObject* Context, TShownBox& Shown, int& Boxes)
{
    QTimer::singleShot(0, Context, [&Shown, &Boxes] {
        auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(Box != nullptr);
        ++Boxes;
        Shown = {Box->windowTitle(), Box->text(), Box->icon(), Box->standardButtons()};
        QTest::keyClick(Box, Qt::Key_Return);
    });
}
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

    void escapingFailureIsShown_data()
    {
        QTest::addColumn<int>("Kind");
        QTest::addColumn<QString>("Text");
        QTest::newRow("command failure") << 0 << "Text exceeds memo capacity.";
        QTest::newRow("out of memory") << 1 << "Out of memory.";
        QTest::newRow("other exception") << 2 << "bad thing.";
    }

    void escapingFailureIsShown()
    {
        QFETCH(int, Kind);
        QFETCH(QString, Text);
        QWidget Window;
        Window.show();
        TShownBox Shown;
        int Boxes = 0;
        AnswerNextBox(this, Shown, Boxes);
        RunGuarded(&Window, [&] {
            if (Kind == 0) {
                throw EFailure(QStringLiteral("Text exceeds memo capacity"));
            }
            if (Kind == 1) {
                throw std::bad_alloc();
            }
            throw std::runtime_error("bad thing");
        });
        // The failure went no further than the guard, and showed one box.
        QCOMPARE(Boxes, 1);
        QCOMPARE(Shown.Caption, QStringLiteral("BB Tagsmith v 0.1"));
        QCOMPARE(Shown.Text, Text);
        QCOMPARE(Shown.Icon, QMessageBox::Critical);
        QCOMPARE(Shown.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
};

QTEST_MAIN(TFailureDisplayTest)
#include "tst_FailureDisplay.moc"
