/*
 * Builds output paths and the normalised keys by which paths are compared.
 */
#include "batch/OutputPath.h"

#include "base/FilePaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString WithoutExtension(const QString& name)
{
    // "a.b.png" gives "a.b", and ".png" gives an empty name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

}  // namespace

QString OutputPath(const QString& folder, const QString& name, const QString& prefix, const QString& extension)
{
    return WithSeparator(folder) + prefix + WithoutExtension(name) + extension.toLower();
}

QString PathKey(const QString& path)
{
    // Symbolic links are not resolved, so a link and its target have different keys.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}
