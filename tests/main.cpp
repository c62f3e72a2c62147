// Tests run with a QApplication (offscreen) so that fonts, painting and widgets work.
#include "widgets/AppPaths.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The shared thumbnail cache of whatever the tests show stays out of the user's.
    const QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    QApplication app(argc, argv);
    // Windows made by the tests never open the user's folders: a first start finds no folder.
    SetFirstStartFolder(QDir::tempPath() + "/vignar-tests-no-such-folder");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
