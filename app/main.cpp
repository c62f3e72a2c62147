#include "app/AppWindows.h"
#include "app/AppIcons.h"
#include "app/MainWindow.h"
#include "base/MemoryReuse.h"

#include <QApplication>
#include <QUrl>

int main(int argc, char* argv[])
{
    // A gallery run spends a fifth less processor time with huge pages.
    RestartWithHugePages(argv);
    KeepFreedMemoryForReuse();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vignar");
    // No display name: Qt would add it to every window's title.
    QApplication::setDesktopFileName("vignar");
    QApplication::setWindowIcon(WindowIcon());
    const TAppWindows windows = CreateAppWindows();
    // "vignar FOLDER" or "vignar FILE", as a file manager's "Open with" passes it.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        const QUrl url(arguments.at(1));
        windows.frmThumbs->OpenAtStart(url.isLocalFile() ? url.toLocalFile() : arguments.at(1));
    }
    windows.frmThumbs->show();
    return app.exec();
}
