/*
 * Holds the path of the settings file, which is worked out on each call unless an override was
 * set.
 */
#include "AppPaths.h"

#include <QCoreApplication>

namespace {
// Being local to a function, the string exists by the time of its first use, even during static
// initialisation elsewhere.
QString& OverridePath()
{
    static QString path;
    return path;
}
} // namespace

QString SettingsFilePath()
{
    if (!OverridePath().isEmpty())
        return OverridePath();
    return QCoreApplication::applicationFilePath() + ".ini";
}

void SetSettingsFilePath(const QString& path) { OverridePath() = path; }
