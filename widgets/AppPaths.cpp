#include "AppPaths.h"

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

QString ExecutableFolder() { return QCoreApplication::applicationDirPath(); }
} // namespace

QString SettingsFilePath()
{
    if (!SettingsOverride().isEmpty())
        return SettingsOverride();
    const QString besideProgram = QCoreApplication::applicationFilePath() + ".ini";
    if (QFileInfo(ExecutableFolder()).isWritable())
        return besideProgram;
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(configFolder);
    return configFolder + "/" + QFileInfo(besideProgram).fileName();
}

void SetSettingsFilePath(const QString& path) { SettingsOverride() = path; }

QString LanguagesFolder()
{
    if (!LanguagesOverride().isEmpty())
        return LanguagesOverride();
    const QString besideProgram = ExecutableFolder() + "/langues";
    if (QFileInfo(besideProgram).isDir())
        return besideProgram;
    // An installed program: <prefix>/bin/vignar with <prefix>/share/vignar/langues.
    return QDir::cleanPath(ExecutableFolder() + "/../share/vignar/langues");
}

void SetLanguagesFolder(const QString& path) { LanguagesOverride() = path; }
