// Language files applied to the program's five windows, offscreen. Whatever
// the file holds, applying it must neither crash nor hang.
#include "widgets/AppPaths.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "app/i18n/Translator.h"
#include "app/i18n/XmlTree.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdint>

namespace {

TAppWindows& Windows()
{
    static int argc = 1;
    static char name[] = "fuzz_language";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    static QTemporaryDir dir;
    static TAppWindows windows = [] {
        SetSettingsFilePath(dir.filePath(QStringLiteral("vignar.ini")));
        SetLanguagesFolder(dir.path());
        return CreateAppWindows();
    }();
    (void)app;
    return windows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Windows();
    const auto root = ParseXml(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (root)
        ApplyLanguage(*root);
    return 0;
}
