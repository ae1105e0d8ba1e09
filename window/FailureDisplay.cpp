// The error box every click handler's failure ends in, and the guard that turns an exception
// into it.

#include "FailureDisplay.h"

#include <QMessageBox>

#include "ApplicationTitle.h"

QString WithFinalPeriod(const QString& Message)
{
    if (Message.isEmpty() || Message.back() <= QLatin1Char('.')) {
        return Message;
    }
    return Message + QLatin1Char('.');
}

void ShowFailure(QWidget* Parent, const QString& Message)
{
    QMessageBox Box(QMessageBox::Critical, ApplicationTitle, WithFinalPeriod(Message),
                    QMessageBox::Ok, Parent);
    // A file name such as "<b>x</b>.bbc" is shown as it is, never as markup.
    Box.setTextFormat(Qt::PlainText);
    Box.exec();
}
