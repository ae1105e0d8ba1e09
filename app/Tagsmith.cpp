#include <QApplication>

#include "ApplicationTitle.h"
#include "ImageList.h"
#include "MainUnit.h"
#include "RegionalFormats.h"

int main(int argc, char* argv[])
{
    QApplication Application(argc, argv);
    ReadRegionalFormats();
    WatchRegionalSettings();
    QApplication::setWindowIcon(MainIcon());

    TMainForm MainForm;
    MainForm.show();
    MainForm.activateWindow();
    return QApplication::exec();
}
