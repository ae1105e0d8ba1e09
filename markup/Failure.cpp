// A command's failure, and the message the error box shows for any exception that escaped a
// command.

#include "Failure.h"

#include <new>

QString FailureMessage(const std::exception& Error)
{
    if (const auto* Failure = dynamic_cast<const EFailure*>(&Error)) {
        return Failure->Message();
    }
    if (dynamic_cast<const std::bad_alloc*>(&Error) != nullptr) {
        return QStringLiteral("Out of memory");
    }
    return QString::fromLocal8Bit(Error.what());
}
