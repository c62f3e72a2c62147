/*
 * Builds and checks path text, and finds the program's own folders from where its executable lies.
 */
#include "base/FilePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString WithSeparator(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

bool NameNotUtf8(const QString& path)
{
    // A name that really contains the replacement character exists under that path and is not
    // reported.
    return path.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(path);
}

QString CleanAbsolutePath(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString ProgramFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Resolving the link gives the real executable, whose folder is wanted, not "/proc/self".
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

QString ProgramDataFolder(const QString& name)
{
    const QString program = ProgramFolder();
    const QString besideProgram = program + QLatin1Char('/') + name;
    if (QFileInfo(besideProgram).isDir())
        return besideProgram;
    return QDir::cleanPath(program + QStringLiteral("/../share/vignar/") + name);
}
