#include "Program.h"

#include <QApplication>

#include "ImageList.h"
#include "MainUnit.h"
#include "RegionalFormats.h"
#include "TerminationRequest.h"

int RunTagsmith(int argc, char* argv[])
{
    QApplication Application(argc, argv);
    ReadRegionalFormats();
    WatchRegionalSettings();
    QApplication::setWindowIcon(MainIcon());

    TMainForm MainForm;
    CloseOnTerminationRequest(MainForm);
    MainForm.show();
    MainForm.activateWindow();
    return QApplication::exec();
}
