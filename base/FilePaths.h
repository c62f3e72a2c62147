// Path text shared by the file search, the batch run and the batch dialog.
#pragma once

#include <QString>

// Folder with a separator at its end, added only when missing.
QString WithSeparator(const QString& folder);
