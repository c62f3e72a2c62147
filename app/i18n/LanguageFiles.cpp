/*
 * Finds the XML files directly in the languages folder and turns a chosen index into one of them.
 * Each call searches the folder again, so an index stands for the same file only while the
 * folder's contents stay the same.
 */
#include "app/i18n/LanguageFiles.h"

#include "widgets/AppPaths.h"
#include "grid/SearchFiles.h"

#include <QFileInfo>

QStringList ListLanguageFiles()
{
    TSearchFiles search;
    search.Mask = {QStringLiteral("*.xml")};
    search.Recursive = false;
    search.SearchPath = LanguagesFolder();
    search.Search();
    QStringList files;
    // A folder named like a language file is not one.
    for (const QString& name : search.FileNames())
        if (!QFileInfo(name).isDir())
            files << name;
    return files;
}

// Only the last extension goes: "a.b.xml" gives "a.b".
QString LanguageName(const QString& fileName) { return QFileInfo(fileName).completeBaseName(); }

QString ChooseLanguageFile(int& language, const QString& previous)
{
    const QStringList files = ListLanguageFiles();
    // Tested before the index is corrected, so the caller's choice survives a folder without
    // language files.
    if (files.isEmpty())
        return previous;
    if (language < 0)
        language = 0;
    return language < files.size() ? files.at(language) : previous;
}
