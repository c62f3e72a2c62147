/*
 * Works out the whole placement in the constructor; the accessors then only look up what it
 * stored. Sources are first grouped by album and the albums above them added, then each album's
 * pictures get their slugs, and last the folders are named from the root down. Names already
 * published go to the slug functions as the kept ones.
 */
#include "gallery/AlbumTree.h"

#include "gallery/GalleryNames.h"

#include <QSet>

QString ParentAlbum(const QString& album) { return PathFolder(album); }

QString AlbumName(const QString& album) { return PathName(album); }

TAlbumTree::TAlbumTree(const QStringList& sources, const TPublishedNames& published)
{
    // The root is there from the start, so Albums() holds it even when no source lies in it.
    QSet<QString> albums{QString()};
    QHash<QString, QStringList> names;  // per album, the pictures' file names
    for (const QString& source : sources) {
        const QString album = source.contains(QLatin1Char('/')) ? ParentAlbum(source) : QString();
        pictures_[album] << source;
        names[album] << PathName(source);
        // For "Trips/Été 2023" this adds that album, then "Trips", and stops at the root's empty
        // name.
        for (QString a = album; !a.isEmpty(); a = ParentAlbum(a))
            albums.insert(a);
    }
    albums_ = QStringList(albums.begin(), albums.end());
    albums_.sort();
    // Once here: asked of every album, a scan of all albums each time made
    // galleries of thousands of albums slow to build.
    for (const QString& album : albums_)
        if (!album.isEmpty())
            children_[ParentAlbum(album)] << album;
    for (auto it = pictures_.begin(); it != pictures_.end(); ++it) {
        it->sort();
        it->removeDuplicates();
        QHash<QString, QString> kept;
        // Published slugs are found by the full source but passed on by file name, which is unique
        // within one album.
        for (const QString& source : *it)
            if (const auto slug = published.Slugs.constFind(source); slug != published.Slugs.constEnd())
                kept.insert(PathName(source), *slug);
        const QHash<QString, QString> slugs = DistinctFileSlugs(names.value(it.key()), kept);
        for (const QString& source : *it)
            places_[source] = {it.key(), slugs.value(PathName(source))};
    }
    // Sorted, so each parent's folder is known before its children's.
    folders_.insert(QString(), QString());
    for (const QString& parent : albums_) {
        QStringList childNames;
        QHash<QString, QString> kept;
        for (const QString& child : ChildrenOf(parent)) {
            childNames << AlbumName(child);
            if (const auto folder = published.Folders.constFind(child); folder != published.Folders.constEnd())
                kept.insert(AlbumName(child), *folder);
        }
        const QHash<QString, QString> slugs = DistinctFolderSlugs(childNames, kept);
        for (const QString& child : ChildrenOf(parent)) {
            const QString base = folders_.value(parent);
            // The root's folder is empty, so a top-level album gets no leading slash; deeper down,
            // "a" and the slug "b" give "a/b".
            folders_.insert(child, (base.isEmpty() ? QString() : base + QLatin1Char('/')) + slugs.value(AlbumName(child)));
        }
    }
}
