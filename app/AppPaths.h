// Where the program keeps its settings: next to the executable, with ".ini"
// added to the executable's name; tests point it at a folder of their own.
#pragma once

#include <QString>

QString SettingsFilePath();
// An empty path returns to the default location.
void SetSettingsFilePath(const QString& path);
