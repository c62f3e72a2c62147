#include "app/FolderNames.h"

#include <QDir>
#include <QFileInfo>

QString FreeFolderName(const QString& base, const QString& name)
{
    const QDir folder(base);
    QString candidate = name;
    for (int number = 1; QFileInfo(folder.filePath(candidate)).isDir(); ++number)
        candidate = QString("%1 (%2)").arg(name).arg(number);
    return candidate;
}
