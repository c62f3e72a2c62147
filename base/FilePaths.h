// Path text shared by the file search, the batch run and the batch dialog.
#pragma once

#include <QString>

// Folder with a separator at its end, added only when missing.
QString WithSeparator(const QString& folder);

// Path made absolute and clean ("a/../b" is "b"); empty stays empty.
QString CleanAbsolutePath(const QString& path);

// The same file or folder: one device and inode. A bind mount shows a folder
// at a second path that shares nothing with the first, links resolved or not.
// False when either cannot be looked at.
bool SameFileOnDisk(const QString& a, const QString& b);

// The folder of the running program (vignar-batch has no Qt application object).
QString ProgramFolder();
// A data folder of the program's, Name: beside the executable (the build tree
// copies it there), else that of an installed program,
// <prefix>/share/vignar/Name for <prefix>/bin/vignar.
QString ProgramDataFolder(const QString& name);

// Qt decodes a file name that is not UTF-8 with replacement characters, so
// the decoded path leads nowhere: true for such a path (which must be told
// apart from a missing file).
bool NameNotUtf8(const QString& path);
// Why such a file cannot be read, as every window and the batch tool say it.
inline constexpr char NameNotUtf8Reason[] = "file name is not valid UTF-8";
