/*
 * Turns the album tree and the recorded pictures into one page model per album that has a picture
 * in it or below. Build walks the albums and Page assembles each model: crumbs upward, child
 * albums with count and cover, then the album's own photos. Photos, Count and Cover share one
 * cache of sorted photo lists, filled on first use. Paths in a model are relative to the page it
 * belongs to, so the same picture gets a different folder on its own page than as a cover higher
 * up.
 */
#include "gallery/GalleryPages.h"

#include "gallery/GalleryNames.h"
#include "gallery/GalleryRenditions.h"
#include "gallery/HtmlText.h"
#include "gallery/PictureColour.h"

#include <QDateTime>
#include <algorithm>

namespace {
QString Up(int levels) { return QStringLiteral("../").repeated(levels); }

// The root is the empty name, at 0; "a" is 1 and "a/b", with one slash, is 2.
int Depth(const QString& album) { return album.isEmpty() ? 0 : int(album.count(QLatin1Char('/'))) + 1; }

// When a photo was taken, else when its file was last written.
QString SortDate(const TManifestPicture& record)
{
    // Both forms are ISO 8601 text, year first, so comparing them as strings puts them in time
    // order. UTC keeps the file's time independent of the local zone.
    return record.Taken.isEmpty()
               ? QDateTime::fromMSecsSinceEpoch(record.ModifiedMs, Qt::UTC).toString(Qt::ISODate)
               : record.Taken;
}

class TPagesBuilder {
public:
    TPagesBuilder(const TAlbumTree& tree, const std::map<QString, TManifestPicture>& records,
                  const TGalleryPagesSettings& settings)
        : tree_(tree), records_(records), settings_(settings)
    {
    }

    std::map<QString, TGalleryPageModel> Build()
    {
        std::map<QString, TGalleryPageModel> pages;
        for (const QString& album : tree_.Albums())
            if (Count(album) > 0)
                pages.emplace(album, Page(album));
        return pages;
    }

private:
    // The recorded pictures right in Album, in the page's order. Asked for
    // each album by its own page and by those above it: sorted once.
    const std::vector<const TManifestPicture*>& Photos(const QString& album) const
    {
        // Though const, this fills the cache, so a builder must not be shared between threads.
        if (const auto known = photos_.find(album); known != photos_.end())
            return known->second;
        std::vector<const TManifestPicture*> photos;
        for (const QString& source : tree_.PicturesOf(album))
            if (const auto it = records_.find(source); it != records_.end())
                photos.push_back(&it->second);
        // Sorted by name even when dates decide afterwards: the stable sort below leaves photos of
        // equal date in this order.
        std::sort(photos.begin(), photos.end(), [](const TManifestPicture* a, const TManifestPicture* b) {
            return NameOrderLess(a->Source, b->Source);
        });
        if (settings_.SortByDate) {
            // Each date made once, not at every comparison.
            std::vector<std::pair<QString, const TManifestPicture*>> dated;
            for (const TManifestPicture* photo : photos)
                dated.emplace_back(SortDate(*photo), photo);
            std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (std::size_t i = 0; i < dated.size(); ++i)
                photos[i] = dated[i].second;
        }
        // A map's elements stay where they are when others are added, so the returned reference
        // holds through later calls. The pointers lead into the caller's records.
        return photos_.emplace(album, std::move(photos)).first->second;
    }

    // The albums right below Album, in the order a visitor reads names in.
    QStringList Children(const QString& album) const
    {
        QStringList children = tree_.ChildrenOf(album);
        std::sort(children.begin(), children.end(), NameOrderLess);
        return children;
    }

    int Count(const QString& album) const
    {
        int count = int(Photos(album).size());
        for (const QString& child : Children(album))
            count += Count(child);
        return count;
    }

    // The first photo of the album, else of its first album with one.
    const TManifestPicture* Cover(const QString& album) const
    {
        // The album's own photos win over those of its children, which are then searched depth
        // first in name order. Null when the whole branch has none.
        if (const auto& photos = Photos(album); !photos.empty())
            return photos.front();
        for (const QString& child : Children(album))
            if (const TManifestPicture* cover = Cover(child))
                return cover;
        return nullptr;
    }

    // Photo as shown on the page of album From.
    TPagePhoto PagePhoto(const TManifestPicture& record, const QString& from) const
    {
        const QString folder = tree_.FolderOf(tree_.PlaceOf(record.Source).Album);
        const QString base = tree_.FolderOf(from);
        // Cuts the page's folder and its slash: base "a" and folder "a/b" give "b". Equal folders
        // give an empty text, as the cut starts past the end. The picture must therefore lie in
        // the page's album or below.
        const QString relative = base.isEmpty() ? folder : folder.mid(base.size() + 1);
        TPagePhoto photo;
        photo.Id = record.Slug;
        photo.FolderUrl = (relative.isEmpty() ? QString() : UrlPath(relative) + QLatin1Char('/')) +
                          kGalleryPicturesFolder + QLatin1Char('/');
        photo.Plan = PlanRenditions({record.Width, record.Height}, RenditionOptionsOfKey(record.Options, settings_.Renditions),
                                    record.Slug);
        photo.Caption = {record.Title, record.Description};
        photo.Taken = record.Taken;
        photo.Colour = ParseColourText(record.Colour);
        return photo;
    }

    TGalleryPageModel Page(const QString& album) const
    {
        TGalleryPageModel page;
        page.Title = album.isEmpty() ? settings_.Title : AlbumName(album);
        page.AssetsUrl = Up(Depth(album)) + kGalleryAssetsFolder + QLatin1Char('/');
        page.Texts = settings_.Texts;
        page.Layout = settings_.Layout;
        // Steps to the parent before adding, so the album itself is no crumb and the root is the
        // last one made. Each goes in front: "a/b" first gets "a" at "../index.html", then the
        // root at "../../index.html" before it.
        for (QString above = album; !above.isEmpty();) {
            above = ParentAlbum(above);
            page.Crumbs.insert(page.Crumbs.begin(),
                               {above.isEmpty() ? settings_.Title : AlbumName(above),
                                Up(Depth(album) - Depth(above)) + QStringLiteral("index.html")});
        }
        for (const QString& child : Children(album)) {
            const int count = Count(child);
            // Build makes no page for such an album, so an entry would lead nowhere.
            if (count == 0)
                continue;
            const QString base = tree_.FolderOf(album);
            TPageAlbum entry{AlbumName(child), tree_.FolderOf(child).mid(base.isEmpty() ? 0 : base.size() + 1), count, {}};
            // Relative to this page, not to the child's own.
            if (const TManifestPicture* cover = Cover(child))
                entry.Cover = PagePhoto(*cover, album);
            page.Albums.push_back(entry);
        }
        for (const TManifestPicture* record : Photos(album))
            page.Photos.push_back(PagePhoto(*record, album));
        return page;
    }

    const TAlbumTree& tree_;
    const std::map<QString, TManifestPicture>& records_;
    const TGalleryPagesSettings& settings_;
    mutable std::map<QString, std::vector<const TManifestPicture*>> photos_;  // by album
};
}  // namespace

// The builder keeps references to the arguments, which is sound because it lives only for this
// call.
std::map<QString, TGalleryPageModel> BuildPageModels(const TAlbumTree& tree,
                                                     const std::map<QString, TManifestPicture>& records,
                                                     const TGalleryPagesSettings& settings)
{
    return TPagesBuilder(tree, records, settings).Build();
}
