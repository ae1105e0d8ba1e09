// Keeps the regional formats the dated quotation writes with current when the system's
// locale changes while the program runs.

#include "RegionalSettingsWatcher.h"

#include <QCoreApplication>
#include <QEvent>

TRegionalSettingsWatcher::TRegionalSettingsWatcher(TRegionalFormats& Formats) : FFormats(Formats)
{
    FFormats = RegionalFormatsOf(QLocale::system());
    QCoreApplication::instance()->installEventFilter(this);
}

bool TRegionalSettingsWatcher::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::LocaleChange && Watched == QCoreApplication::instance()) {
        FFormats = RegionalFormatsOf(QLocale::system());
    }
    // False lets the event go on to its receiver.
    return false;
}
