// The name a batch run gives each file it writes.
#pragma once

#include <QString>

// Folder, a separator unless it ends with one, Prefix, then Name with its
// extension (from its last dot on) replaced by Extension; a name without a dot
// gets Extension appended. Extension is lower-cased.
QString OutputPath(const QString& folder, const QString& name, const QString& prefix, const QString& extension);
