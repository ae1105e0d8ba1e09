#include <QApplication>

#include "ApplicationTitle.h"
#include "ImageList.h"
#include "MainUnit.h"

int main(int argc, char* argv[])
{
    QApplication Application(argc, argv);
    QApplication::setWindowIcon(MainIcon());

    TMainForm MainForm;
    MainForm.show();
    MainForm.activateWindow();
    return QApplication::exec();
}
