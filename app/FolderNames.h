// Folder names: a new folder's, without clashing with one that exists, and
// hidden ones.
#pragma once

#include <QString>

// Name, or Name followed by " (1)", " (2)", ... : the first that is no folder in Base.
QString FreeFolderName(const QString& base, const QString& name);

// Path cut above its first hidden folder (a name beginning with "."), or Path
// itself when none of its folders is hidden.
QString AboveHiddenFolders(const QString& path);
