// The program's failure, the message the error box shows, with the description's final
// period rule.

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
