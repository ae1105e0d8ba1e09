#pragma once

#include <QString>

// The window caption, the application's display name and the caption of error boxes.
inline const QString ApplicationTitle = QStringLiteral("BB Tagsmith v 0.1");
