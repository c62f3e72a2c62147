/*
 * Works out folder names by testing numbered candidates on the disk, and shortens paths by looking
 * at their parts alone.
 */
#include "app/FolderNames.h"

#include <QDir>
#include <QFileInfo>

QString FreeFolderName(const QString& base, const QString& name)
{
    const QDir folder(base);
    QString candidate = name;
    // With "New" and "New (1)" present the result is "New (2)".
    for (int number = 1; QFileInfo(folder.filePath(candidate)).isDir(); ++number)
        candidate = QString("%1 (%2)").arg(name).arg(number);
    return candidate;
}

QString AboveHiddenFolders(const QString& path)
{
    // "/data/a/.cache/x" gives the parts "", "data", "a", ".cache" and "x"; the hidden one has
    // index 3, so "/data/a" is returned. For "/.cache" the index is 1 and joining would leave an
    // empty text, hence "/".
    const QStringList parts = path.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (parts[i].startsWith(u'.') && parts[i] != QLatin1String(".") && parts[i] != QLatin1String(".."))
            return i <= 1 ? QStringLiteral("/") : parts.mid(0, i).join(u'/');
    return path;
}
