#include "MainThumbs.h"
#include "PlaceholderDialogs.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vignar");
    QApplication::setApplicationDisplayName("Vignar");
    TfrmThumbs frmThumbs;
    for (const char* name : {"frmOptions", "frmAbout", "frmOption", "frmCreation"})
        CreateNamedDialog(name, &frmThumbs);
    frmThumbs.show();
    return app.exec();
}
