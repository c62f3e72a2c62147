/*
 * Works out each path anew on every call: an override held in a function-local static wins when it
 * is not empty, otherwise the default comes from the executable's place or the user's standard
 * folders. The setters only store a string, so they affect later calls and not paths already
 * handed out.
 */
#include "widgets/AppPaths.h"

#include "base/FilePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString& SettingsOverride()
{
    static QString path;
    return path;
}

QString& LanguagesOverride()
{
    static QString path;
    return path;
}

QString& FirstFolderOverride()
{
    static QString path;
    return path;
}

} // namespace

QString SettingsFileFor(const QString& executablePath, const QString& configFolder)
{
    // The suffix follows the whole file name: "/opt/app" gives "/opt/app.ini", and "app.exe" gives
    // "app.exe.ini".
    const QString besideProgram = executablePath + ".ini";
    // A folder of that name does not count as a portable copy's settings.
    if (QFileInfo(besideProgram).isFile())
        return besideProgram;
    return configFolder + "/Vignar/" + QFileInfo(besideProgram).fileName();
}

QString SettingsFilePath()
{
    // An override returns before mkpath, so its folder is not created here.
    if (!SettingsOverride().isEmpty())
        return SettingsOverride();
    const QString path = SettingsFileFor(QCoreApplication::applicationFilePath(),
                                         QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    // Written at exit through a temporary file beside it: the folder must exist.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

void SetSettingsFilePath(const QString& path) { SettingsOverride() = path; }

QString LanguagesFolder()
{
    if (!LanguagesOverride().isEmpty())
        return LanguagesOverride();
    return ProgramDataFolder(QStringLiteral("langues"));
}

void SetLanguagesFolder(const QString& path) { LanguagesOverride() = path; }

QString FirstStartFolder()
{
    if (!FirstFolderOverride().isEmpty())
        return FirstFolderOverride();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

void SetFirstStartFolder(const QString& path) { FirstFolderOverride() = path; }
