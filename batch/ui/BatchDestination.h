// The batch dialog's destination folder: what it proposes and what the folder
// browser's answer makes of it.
#pragma once

#include "batch/BatchTypes.h"

#include <QString>

// Thumbnails: the selected folder, a separator and SavDir; the other modes:
// the selected folder with a separator.
QString ProposedDestination(TBatchMode mode, const QString& selectedFolder, const QString& savDir);
// Thumbnails: the browser starts at the field without its last SavDir-length
// characters (whether or not the field ends in SavDir), or at nothing.
QString ThumbnailBrowseStart(const QString& repertoire, const QString& savDir);
// Thumbnails: the chosen folder, a separator and SavDir; the field as it was on cancel.
QString ThumbnailBrowseResult(const QString& chosen, const QString& repertoire, const QString& savDir);
// Convert and resize: the chosen folder; on cancel the former text when it
// names an existing folder, else nothing.
QString FolderBrowseResult(const QString& chosen, const QString& repertoire);
