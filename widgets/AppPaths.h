// Where the program keeps its settings and finds its language files and pages;
// tests point both at folders of their own.
#pragma once

#include <QString>

// Next to the executable, with ".ini" added to the executable's name; in the
// user's configuration folder when the executable's folder is not writable
// (an installed program).
QString SettingsFilePath();
// An empty path returns to the default location.
void SetSettingsFilePath(const QString& path);

// The folder "langues": next to the executable, else the installed data folder.
QString LanguagesFolder();
void SetLanguagesFolder(const QString& path);
