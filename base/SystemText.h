// The system's own text for an error number, in the user's language, as the file messages
// show it.

#pragma once

#include <QString>

// The system's text for an error number, in the user's language, as a file message shows
// it: trimmed by TrimmedSystemText.
QString SystemErrorText(int Error);

// The text without its trailing blanks, control characters and periods.
QString TrimmedSystemText(const QString& Text);
