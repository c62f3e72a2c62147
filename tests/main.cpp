// Tests run with a QApplication (offscreen) so that fonts, painting and widgets work.
#include "widgets/AppPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // The offscreen screen is a desktop's (1600 x 1000), not the plugin's 800 x 600, which the
    // main window's design bounds would not fit.
    QTemporaryDir screenConfig;
    const QString screenFile = screenConfig.filePath("screen.json");
    QFile screen(screenFile);
    if (screen.open(QIODevice::WriteOnly))
        screen.write(R"({"screens": [{"name": "Desktop", "x": 0, "y": 0, "width": 1600, "height": 1000,)"
                     R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screen.close();
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() || platform == "offscreen"
                                   ? "offscreen:configfile=" + QFile::encodeName(screenFile)
                                   : platform);
    // The shared thumbnail cache of whatever the tests show stays out of the user's.
    const QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    QApplication app(argc, argv);
    // Windows made by the tests never open the user's folders: a first start finds no folder.
    SetFirstStartFolder(QDir::tempPath() + "/vignar-tests-no-such-folder");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
