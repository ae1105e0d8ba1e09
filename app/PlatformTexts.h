// Qt's own translations for what the platform draws in the window (the editor's menu, the file
// dialogs, the message box's buttons), loaded in the user's language.

#pragma once

#include <QLocale>

class QCoreApplication;

// Loads Qt's own translations for the locale (Debian's qt6-translations-l10n), so that the
// platform's parts speak the user's language as the platform's own texts do: the editor's
// context menu, the file dialogs, the error box's button. The program's own texts are not
// translated: they stand as given in every locale.
void LoadPlatformTranslations(QCoreApplication& Application, const QLocale& Locale = QLocale());
