#pragma once

#include <QString>

// The editor keeps a hard line break as Qt's paragraph separator (U+2029); every text that
// leaves it uses CR LF.

// CR LF, a lone CR and a lone LF each become one paragraph separator.
QString ToParagraphSeparators(QString Text);
// Every paragraph separator becomes CR LF; nothing else changes.
QString ToCrLf(QStringView Text);
