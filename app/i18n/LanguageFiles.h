// The language files: "*.xml" files directly in the folder "langues", and
// which one a chosen index stands for.
#pragma once

#include <QString>
#include <QStringList>

// Full names of the language files, in the order the file search lists them
// (an index into this list is what the options store). Empty when the folder
// is missing or holds none.
QStringList ListLanguageFiles();

// The name shown for a language file: its file name without the extension.
QString LanguageName(const QString& fileName);

// The file to apply for the chosen index Language. With no language file at
// all, returns Previous and leaves Language alone. Otherwise a negative
// Language becomes 0; an index within the list gives that file, an index
// beyond it gives Previous.
QString ChooseLanguageFile(int& language, const QString& previous);
