/*
 * Works out the text of the destination field and the folder the browser opens at; the functions
 * keep no state and take an empty answer as a cancel.
 */
#include "batch/ui/BatchDestination.h"

#include "base/FilePaths.h"

#include <QDir>
#include <QFileInfo>

QString ProposedDestination(TBatchMode mode, const QString& selectedFolder, const QString& savDir)
{
    const QString folder = WithSeparator(selectedFolder);
    return mode == TBatchMode::Thumbnails ? folder + savDir : folder;
}

QString ThumbnailBrowseStart(const QString& repertoire, const QString& savDir)
{
    // With savDir "thumbnail" (9 characters), "C:/pics/thumbnail" starts at "C:/pics/"; 9
    // characters or fewer start at nothing.
    return repertoire.size() > savDir.size() ? repertoire.chopped(savDir.size()) : QString();
}

QString ThumbnailBrowseResult(const QString& chosen, const QString& repertoire, const QString& savDir)
{
    return chosen.isEmpty() ? repertoire : WithSeparator(chosen) + savDir;
}

QString FolderBrowseResult(const QString& chosen, const QString& repertoire)
{
    if (!chosen.isEmpty())
        return chosen;
    return !repertoire.isEmpty() && QFileInfo(repertoire).isDir() ? repertoire : QString();
}
