#include "OutputPath.h"

namespace {

bool EndsWithSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/'))
#ifdef Q_OS_WIN
           || folder.endsWith(QLatin1Char('\\'))
#endif
        ;
}

QString WithoutExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

}  // namespace

QString OutputPath(const QString& folder, const QString& name, const QString& prefix, const QString& extension)
{
    QString path = folder;
    if (!EndsWithSeparator(path))
        path += QLatin1Char('/');
    return path + prefix + WithoutExtension(name) + extension.toLower();
}
