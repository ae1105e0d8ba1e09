// The program's title, the caption of the window and of its message boxes.

#pragma once

#include <QString>

#include "Version.h"

// The window caption and the caption of error boxes.
inline const QString ApplicationTitle = QStringLiteral("BB Tagsmith v " TAGSMITH_SHORT_VERSION);
