// The pictures a run takes from the files and folders it is given: a
// folder brings its pictures and, walked with its sub-folders, theirs, each
// with the folder below the given one that it is in.
#pragma once

#include "batch/BatchTypes.h"

#include <QStringList>
#include <vector>

// One input file; Error is set for a file that cannot be handled at all.
struct TInputFile {
    TBatchItem Item;
    QString Error;
    // A folder that could not be listed, or a path that is not there: what
    // was below it is not known.
    bool Unread = false;
};

// Files in the order given; a folder brings the files matching
// PictureNamePatterns in name order (letter case ignored, then exact; names
// beginning with "." left out). Recursive: sub-folders too, each file's
// folder below the given one kept as its item's SubFolder, and a file given
// by a relative path keeps its folder (when not above the current one).
// A name the system gives in bytes that are not UTF-8 cannot be carried to
// the file: it comes with an error, and so does a folder that cannot be
// listed (an Unread input; so is a path that is not there, which its run
// reports when it opens it).
// A recursive walk leaves Destination out (when given and there): what a run
// wrote there would be taken in by the next one.
std::vector<TInputFile> ExpandInputs(const QStringList& paths, bool recursive, const QString& destination = {});
