/*
 * Checks on a gallery's destination, and the listing of a source folder's pictures. These
 * functions look at the disk but change nothing on it.
 */
#include "gallery/GalleryFolders.h"

#include "base/FilePaths.h"
#include "base/FileMask.h"
#include "base/FolderListing.h"
#include "gallery/GalleryNames.h"
#include "imaging/formats/FormatDetect.h"

#include <QDir>
#include <QFileInfo>

QString FolderHolding(const QString& destination, const QStringList& sources)
{
    // The slash added to both paths makes a folder match itself and what lies below it, but not a
    // neighbour: "/a/photos" holds "/a/photos/web" and not "/a/photos2".
    const QString target = CleanAbsolutePath(destination) + QLatin1Char('/');
    for (const QString& source : sources)
        if (QFileInfo(source).isDir() && target.startsWith(CleanAbsolutePath(source) + QLatin1Char('/')))
            return source;
    return {};
}

bool HoldsForeignPage(const QString& folder)
{
    const QDir dir(folder);
    return QFileInfo::exists(dir.filePath(kGalleryPageFile)) && !QFileInfo::exists(dir.filePath(kGalleryManifestFile));
}

std::vector<TBatchItem> FolderPictures(const QString& folder)
{
    // Built once, on the first call, and shared by later ones.
    static const TNamePatterns pictureNames(PictureNamePatterns());
    std::vector<TBatchItem> items;
    const QDir dir(folder);
    for (const TFolderEntry& entry : ListFolderEntries(folder))
        if (!entry.RealFolder() && entry.Decodable && !entry.Name.startsWith(u'.') && pictureNames.Matches(entry.Name))
            items.push_back(ItemForFile(dir.filePath(entry.Name)));
    return items;
}
