// Qt's own translations for what the platform draws in the window (the editor's menu, the file
// dialogs, the message box's buttons), loaded in the user's language.

#include "PlatformTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

void LoadPlatformTranslations(QCoreApplication& Application, const QLocale& Locale)
{
    auto* Translator = new QTranslator(&Application);
    if (Translator->load(Locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(Translator);
    } else {
        delete Translator;
    }
}
