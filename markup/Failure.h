// A command's failure, and the message the error box shows for any exception that escaped a
// command.

#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// A command's failure: carries the message that the failure display shows.
class EFailure : public std::exception {
public:
    explicit EFailure(QString Message) : FMessage(std::move(Message)), FUtf8(FMessage.toUtf8()) {}
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// The message to show for any exception that escaped a command.
QString FailureMessage(const std::exception& Error);
