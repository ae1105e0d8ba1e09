// Character classes of ASCII that the commands and the spelling scope share.

#pragma once

#include <QChar>

// Letters and digits of ASCII only: the names of tags and the letters of format patterns.
inline bool IsAsciiLetter(QChar Char)
{
    return (Char >= u'a' && Char <= u'z') || (Char >= u'A' && Char <= u'Z');
}

inline bool IsAsciiDigit(QChar Char) { return Char >= u'0' && Char <= u'9'; }
