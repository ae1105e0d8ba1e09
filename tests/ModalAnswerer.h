#pragma once

// Answers the modal dialogs that a test opens, as a user would, from the event loop that the
// dialog runs. A check that fails inside an answer fails the test and ends the dialog, and
// every dialog that opens after a failure is ended at once, so that a failing test ends
// instead of waiting for its timeout on a dialog that nobody answers.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace ModalAnswerer {

class TModalAnswerer : public QObject {
public:
    // Answer runs once for each showing of a modal dialog, when the dialog is visible and
    // active; it may check with QVERIFY and QCOMPARE.
    explicit TModalAnswerer(std::function<void(QWidget* Dialog)> Answer)
        : FAnswer(std::move(Answer))
    {
        connect(&FPoll, &QTimer::timeout, this, &TModalAnswerer::Poll);
        FPoll.start(5);
    }

private:
    void Poll()
    {
        QWidget* Modal = QApplication::activeModalWidget();
        if (Modal == nullptr || !Modal->isVisible() || QApplication::activeWindow() != Modal ||
            Modal->property(AnsweredProperty).toBool()) {
            return;
        }
        // A dialog may live on and open again: it is answered once per showing.
        Modal->setProperty(AnsweredProperty, true);
        auto* Dialog = qobject_cast<QDialog*>(Modal);
        if (Dialog != nullptr) {
            connect(
                Dialog, &QDialog::finished, Dialog,
                [Dialog] { Dialog->setProperty(AnsweredProperty, false); },
                Qt::SingleShotConnection);
        }
        const QPointer<QWidget> Answered = Modal;
        if (!QTest::currentTestFailed()) {
            FAnswer(Modal);
        }
        if (QTest::currentTestFailed() && Answered != nullptr && Answered->isVisible()) {
            if (Dialog != nullptr) {
                Dialog->reject();
            } else {
                Modal->close();
            }
        }
    }

    static constexpr const char* AnsweredProperty = "answered";
    std::function<void(QWidget*)> FAnswer;
    QTimer FPoll;
};

}  // namespace ModalAnswerer
