// Naming a new folder without clashing with one that exists.
#pragma once

#include <QString>

// Name, or Name followed by " (1)", " (2)", ... : the first that is no folder in Base.
QString FreeFolderName(const QString& base, const QString& name);
