#include "AppWindows.h"
#include "ImageList.h"
#include "MainThumbs.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vignar");
    QApplication::setApplicationDisplayName("Vignar");
    QApplication::setWindowIcon(WindowIcon());
    const TAppWindows windows = CreateAppWindows();
    windows.frmThumbs->show();
    return app.exec();
}
