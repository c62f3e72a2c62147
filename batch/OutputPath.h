// The name a batch run gives each file it writes.
#pragma once

#include <QString>

// Folder, a separator unless it ends with one, Prefix, then Name with its
// extension (from its last dot on) replaced by Extension; a name without a dot
// gets Extension appended. Extension is lower-cased.
QString OutputPath(const QString& folder, const QString& name, const QString& prefix, const QString& extension);

// The same text for two spellings of one path ("a/./b", "/cwd/a/b"): absolute
// and cleaned, for telling when two items share a file.
QString PathKey(const QString& path);
