// Where a gallery's pictures come from and where it may go.
#pragma once

#include "batch/BatchTypes.h"

#include <QString>
#include <QStringList>
#include <vector>

// The folder of Sources (files are passed over) that holds Destination or is
// it, if any: a gallery there would take its own pictures in on the next run.
QString FolderHolding(const QString& destination, const QStringList& sources);

// True when Folder holds an index.html that no gallery manifest goes with: a
// page of another site's, which a gallery made there would replace.
bool HoldsForeignPage(const QString& folder);

// The pictures of a folder, as vignar-batch takes a folder without -r: its
// files with a picture's name, hidden ones and names that are not UTF-8 left
// out, in the listing's order (the run sorts them).
std::vector<TBatchItem> FolderPictures(const QString& folder);
// The pictures of the folders below Folder, as vignar-batch -r takes them,
// each item's SubFolder the album it goes in; folders reached through links
// are left out. Unread is set when some folder could not be listed: what was
// below it is not known.
std::vector<TBatchItem> SubFolderPictures(const QString& folder, bool& unread);
