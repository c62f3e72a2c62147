// Where the program keeps its settings, finds its language files and pages,
// and which folder a first start opens; tests point each at folders of their own.
#pragma once

#include <QString>

// A portable copy keeps its settings next to the executable: when a file named
// like the executable with ".ini" added is already there (the build tree puts
// an empty one beside the program it builds), that file is used. Otherwise an
// installed program keeps "<name>.ini" in ConfigFolder/Vignar.
QString SettingsFileFor(const QString& executablePath, const QString& configFolder);
// SettingsFileFor this program and the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config), which it creates when needed.
QString SettingsFilePath();
// An empty path returns to the default location.
void SetSettingsFilePath(const QString& path);

// The folder "langues": next to the executable, else the installed data folder.
QString LanguagesFolder();
void SetLanguagesFolder(const QString& path);

// The folder shown when none is stored: the user's pictures folder when it
// exists, else the home folder.
QString FirstStartFolder();
void SetFirstStartFolder(const QString& path);
