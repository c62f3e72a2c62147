#include "gallery/GalleryFolders.h"

#include "base/FilePaths.h"
#include "batch/FolderInputs.h"
#include "gallery/GalleryNames.h"

#include <QDir>
#include <QFileInfo>

namespace {
// The path with its links resolved as far as it exists and the rest added as
// given: a destination not made yet is seen where it will be, and a link to
// or into a source folder is seen as that folder.
QString ResolvedPath(const QString& path, QString* existingPart = nullptr)
{
    QString existing = CleanAbsolutePath(path);
    QString rest;
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        rest = QLatin1Char('/') + QFileInfo(existing).fileName() + rest;
        existing = QFileInfo(existing).path();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (existingPart)
        *existingPart = canonical.isEmpty() ? existing : canonical;
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

// The part of Path that is there, its links resolved.
QString ExistingPart(const QString& path)
{
    QString existing;
    ResolvedPath(path, &existing);
    return existing;
}

std::vector<TBatchItem> Pictures(const QString& folder, bool belowOnly, bool& unread)
{
    std::vector<TBatchItem> items;
    for (const TInputFile& input : ExpandInputs({folder}, belowOnly)) {
        unread = unread || input.Unread;
        if (input.Error.isEmpty() && (!belowOnly || !input.Item.SubFolder.isEmpty()))
            items.push_back(input.Item);
    }
    return items;
}
}  // namespace

QString FolderHolding(const QString& destination, const QStringList& sources)
{
    const QString target = ResolvedPath(destination) + QLatin1Char('/');
    for (const QString& source : sources)
        if (QFileInfo(source).isDir() && target.startsWith(ResolvedPath(source) + QLatin1Char('/')))
            return source;
    // A source also reached through a bind mount has a path of its own there:
    // each folder the destination is in is looked at on the disk.
    for (QString folder = ExistingPart(destination);; folder = QFileInfo(folder).path()) {
        for (const QString& source : sources)
            if (QFileInfo(source).isDir() && SameFileOnDisk(folder, source))
                return source;
        if (folder == QLatin1String("/") || folder.isEmpty())
            return {};
    }
}

bool HoldsForeignPage(const QString& folder)
{
    const QDir dir(folder);
    return QFileInfo::exists(dir.filePath(kGalleryPageFile)) && !QFileInfo::exists(dir.filePath(kGalleryManifestFile));
}

std::vector<TBatchItem> FolderPictures(const QString& folder)
{
    bool unread = false;
    return Pictures(folder, false, unread);
}

std::vector<TBatchItem> SubFolderPictures(const QString& folder, bool& unread)
{
    unread = false;
    return Pictures(folder, true, unread);
}
