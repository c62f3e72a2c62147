// Where each source picture goes in a gallery: its album (the source folder
// it lies in, relative to the sources' root), that album's folder in the
// gallery (each folder name a slug, distinct among its siblings) and its own
// slug (distinct within the album). Depends only on the set of sources and
// on the names already published.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <map>

struct TPicturePlace {
    QString Album;  // "" for the root, else "Trips/Été 2023"
    QString Slug;
};

// The names a gallery published: they stay while their sources do.
struct TPublishedNames {
    QHash<QString, QString> Slugs;  // by source
    QHash<QString, QString> Folders;  // by album, its folder's own name
};

class TAlbumTree {
public:
    // Sources relative to their root, '/' between folders.
    explicit TAlbumTree(const QStringList& sources, const TPublishedNames& published = {});

    const TPicturePlace& PlaceOf(const QString& source) const { return places_.at(source); }
    // Every album holding pictures, and every album above one, sorted; "" first.
    const QStringList& Albums() const { return albums_; }
    // The album's folder in the gallery, relative to its root ("" for the root).
    QString FolderOf(const QString& album) const { return folders_.value(album); }
    // The albums right below Album, sorted.
    QStringList ChildrenOf(const QString& album) const { return children_.value(album); }
    // The pictures right in Album, sorted.
    QStringList PicturesOf(const QString& album) const { return pictures_.value(album); }

private:
    std::map<QString, TPicturePlace> places_;
    QStringList albums_;
    QHash<QString, QString> folders_;
    QHash<QString, QStringList> pictures_;
    QHash<QString, QStringList> children_;  // by album, sorted
};

// The album above Album ("" above a top-level one); Album must not be the root.
QString ParentAlbum(const QString& album);
// The album's own folder name ("Été 2023" of "Trips/Été 2023").
QString AlbumName(const QString& album);
