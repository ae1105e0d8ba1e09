// The program's body: the application, its process-wide settings, the window with its
// journal, the dictionaries and spell checking, run until the window closes.

#include "Program.h"

#include <QApplication>
#include <QStandardPaths>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "Accessibility.h"
#include "BBMemo.h"
#include "FirstFrame.h"
#include "ImageList.h"
#include "InstanceWindows.h"
#include "MainUnit.h"
#include "Notice.h"
#include "PlatformTexts.h"
#include "RecoveryJournal.h"
#include "RegionalFormats.h"
#include "RegionalSettingsWatcher.h"
#include "SpellChecking.h"
#include "Spelling.h"
#include "StartNotice.h"
#include "TerminationRequest.h"
#include "Version.h"

namespace {
// A folder of the program's own in the user's data folder.
QString DataFolder(const QString& Name)
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + u'/' + Name;
}
}  // namespace

int RunTagsmith(int argc, char* argv[])
{
    // A file-size limit (ulimit -f) makes a save fail with its message, instead of ending
    // the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication Application(argc, argv);
    // One identity with the package: the desktop entry's name lets Wayland compositors match
    // the window to its entry. No display name is set: Qt would append it to the caption of
    // every other window, and the prompts carry their own caption only.
    QApplication::setApplicationName(QStringLiteral("Tagsmith"));
    QApplication::setApplicationVersion(QStringLiteral(TAGSMITH_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("bbtagsmith.org"));
    QApplication::setDesktopFileName(QStringLiteral("org.bbtagsmith.Tagsmith"));
    TRegionalFormats Formats;
    const TRegionalSettingsWatcher RegionalSettings(Formats);
    LoadPlatformTranslations(Application);
    InstallAccessibility();

    TMainForm MainForm(Formats, [] { return QDateTime::currentDateTime(); });
    // A second instance's window opens down and right of the first's, not on top of it.
    TInstanceWindows Windows(DataFolder(QStringLiteral("windows")));
    MainForm.StandClearOf(Windows.OthersAt());
    // The post is kept in a journal until the user closes the window, and brought back when
    // the last run ended any other way (a signal, the session's end, a crash).
    TRecoveryJournal Journal(MainForm.Memo(), DataFolder(QStringLiteral("journals")));
    CloseOnTerminationRequest(MainForm, [&Journal] { Journal.Keep(); });
    MainForm.show();
    // Restored once the editor has its width, before anything is drawn: a change of width
    // makes Qt's plain-text layout give every paragraph a layout object of its own, about a
    // hundred megabytes for a post of a hundred.
    RestoreAndTell(MainForm, Journal);
    TellJournalWrites(MainForm, Journal);
    MainForm.activateWindow();
    // The dictionaries load on another thread once the window is on the screen: loading
    // them beside its making would slow its showing by a third. The application's icon (a
    // window without a parent's, the dock's on macOS) is drawn then too; the window and the
    // prompts and messages it owns take its own.
    TDictionariesLoad Dictionaries;
    OnFirstFrame(*MainForm.windowHandle(), {}, [&MainForm, &Dictionaries, &Windows] {
        Windows.At(MainForm.frameGeometry().topLeft());
        QApplication::setWindowIcon(MainIcon());
        Dictionaries = LoadDictionaries(TDictionaries::SystemFolder());
        const TSpellChecking* Checker =
            AttachSpelling(MainForm.Memo(), Dictionaries,
                           QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        TellWordsLeftAlone(MainForm, Checker->Personal());
        QObject::connect(Checker, &TSpellChecking::Told, &MainForm.Notice(), &TNotice::Tell);
    });
    const int Status = QApplication::exec();
    Journal.EndOfRun();
    if (Dictionaries.IsRunning()) {
        // Qt's application waits for its threads when it goes, and a dictionary on a slow or
        // hung disk may keep its thread for minutes. Everything of the user's is written by
        // now, so the process ends without waiting for it.
        std::fflush(nullptr);
        std::_Exit(Status);
    }
    return Status;
}
