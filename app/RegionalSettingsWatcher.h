// Keeps the regional formats the dated quotation writes with current when the system's
// locale changes while the program runs.

#pragma once

#include <QObject>

#include "RegionalFormats.h"

// Keeps the formats those of the user's regional settings: reads them when made, and again
// whenever the application is told the settings have changed. The formats must outlive it.
class TRegionalSettingsWatcher : public QObject {
public:
    explicit TRegionalSettingsWatcher(TRegionalFormats& Formats);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TRegionalFormats& FFormats;
};
