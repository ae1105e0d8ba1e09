#include "Program.h"

#include <QApplication>

#include "Accessibility.h"
#include "BBMemo.h"
#include "ImageList.h"
#include "MainUnit.h"
#include "PlatformTexts.h"
#include "RegionalFormats.h"
#include "SpellChecking.h"
#include "TerminationRequest.h"
#include "Version.h"

int RunTagsmith(int argc, char* argv[])
{
    QApplication Application(argc, argv);
    // The dictionaries load while the window is made and shown.
    TDictionariesLoad Dictionaries = LoadDictionaries(TDictionaries::SystemFolder());
    // One identity with the package: the desktop entry's name lets Wayland compositors match
    // the window to its entry. No display name is set: Qt would append it to the caption of
    // every other window, and the prompts carry their own caption only.
    QApplication::setApplicationName(QStringLiteral("Tagsmith"));
    QApplication::setApplicationVersion(QStringLiteral(TAGSMITH_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("bbtagsmith.org"));
    QApplication::setDesktopFileName(QStringLiteral("org.bbtagsmith.Tagsmith"));
    ReadRegionalFormats();
    WatchRegionalSettings();
    QApplication::setWindowIcon(MainIcon());
    LoadPlatformTranslations(Application);
    InstallAccessibility();

    TMainForm MainForm;
    MainForm.BBMemo->CheckSpelling(Dictionaries);
    CloseOnTerminationRequest(MainForm);
    MainForm.show();
    MainForm.activateWindow();
    return QApplication::exec();
}
