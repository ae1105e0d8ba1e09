// The system's own text for an error number, in the user's language, as the file messages
// show it.

#include "SystemText.h"

#include <cstring>

QString SystemErrorText(int Error)
{
    return TrimmedSystemText(QString::fromLocal8Bit(std::strerror(Error)));
}

QString TrimmedSystemText(const QString& Text)
{
    qsizetype End = Text.size();
    while (End > 0 && (Text[End - 1] <= u' ' || Text[End - 1] == u'.')) {
        --End;
    }
    return Text.left(End);
}
