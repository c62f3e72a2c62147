/*
 * Path helpers that work on the text alone where they can and ask the file system only about
 * existence, identity or the executable's place.
 */
#include "base/FilePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

QString WithSeparator(const QString& folder)
{
    // An empty folder becomes "/", the root, not the current folder.
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

bool NameNotUtf8(const QString& path)
{
    // A name may hold U+FFFD as its own character; its path then exists and is not reported.
    return path.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(path);
}

QString CleanAbsolutePath(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool SameFileOnDisk(const QString& a, const QString& b)
{
    struct stat x {}, y {};
    return ::stat(QFile::encodeName(a).constData(), &x) == 0 && ::stat(QFile::encodeName(b).constData(), &y) == 0 &&
           x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

QString ProgramFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

QString ProgramDataFolder(const QString& name)
{
    const QString program = ProgramFolder();
    const QString besideProgram = program + QLatin1Char('/') + name;
    if (QFileInfo(besideProgram).isDir())
        return besideProgram;
    // From "/usr/bin" this gives "/usr/share/vignar/" plus the name, returned even when no such
    // folder exists.
    return QDir::cleanPath(program + QStringLiteral("/../share/vignar/") + name);
}
