// Albums from the sources' folders: slug folders distinct among siblings,
// and the page models made from manifest records alone (order, covers,
// counts, breadcrumbs, relative addresses).
#include "gallery/AlbumTree.h"
#include "gallery/GalleryPages.h"

#include <gtest/gtest.h>

namespace {
// Checks how a list of source paths becomes a tree of albums, and how that tree and manifest
// records become page models; no picture files are made here. Each test builds a TAlbumTree first.
// The page tests then take slugs from that tree into hand-made records and give both to
// BuildPageModels. The sources below are out of name order and hold two clashes, Été with ete and
// E.png with e.jpg, which the slug and order checks rely on.
const QStringList kSources = {"b.jpg", "a.jpg", "x/y/c.jpg", "x/Été/d.jpg", "x/ete/e.jpg", "x/ete/E.png"};

// The slug comes from the tree, so the ids on the pages are those the tree gave. An empty Taken
// leaves ModifiedMs as the date to sort by. At 800 by 600, the picture is large enough for both
// widths asked for in PagesFromRecords.
TManifestPicture Record(const TAlbumTree& tree, const QString& source, const QString& taken, qint64 modified = 0)
{
    TManifestPicture r;
    r.Source = source;
    r.Slug = tree.PlaceOf(source).Slug;
    r.Width = 800;
    r.Height = 600;
    r.Taken = taken;
    r.ModifiedMs = modified;
    r.Colour = "#102030";
    return r;
}

// One record for each of kSources, keyed by source path; erasing a key is how a test plays a
// picture that was not made.
std::map<QString, TManifestPicture> Records(const TAlbumTree& tree)
{
    std::map<QString, TManifestPicture> records;
    // b was taken first; a has no date, only its file's time (in 2024).
    for (const TManifestPicture& r : {Record(tree, "b.jpg", "2020-01-01T00:00:00"), Record(tree, "a.jpg", "", 1717200000000),
                                      Record(tree, "x/y/c.jpg", "2021-01-01T00:00:00"),
                                      Record(tree, "x/Été/d.jpg", "2019-01-01T00:00:00"),
                                      Record(tree, "x/ete/e.jpg", "2022-01-01T00:00:00"),
                                      Record(tree, "x/ete/E.png", "2018-01-01T00:00:00")})
        records[r.Source] = r;
    return records;
}

QStringList PhotoIds(const TGalleryPageModel& page)
{
    QStringList ids;
    for (const TPagePhoto& photo : page.Photos)
        ids << photo.Id;
    return ids;
}
}  // namespace

TEST(GalleryAlbums, FoldersAndSlugs)
{
    const TAlbumTree tree(kSources);
    // Plain character order: É comes after the ASCII letters, so x/Été follows x/y here, unlike on
    // the pages, where it stands beside ete.
    EXPECT_EQ(tree.Albums(), QStringList({"", "x", "x/ete", "x/y", "x/Été"}));
    EXPECT_EQ(tree.ChildrenOf("x"), QStringList({"x/ete", "x/y", "x/Été"}));
    EXPECT_EQ(tree.FolderOf(""), "");
    EXPECT_EQ(tree.FolderOf("x/y"), "x/y");
    EXPECT_EQ(tree.FolderOf("x/ete"), "x/ete");
    EXPECT_TRUE(tree.FolderOf("x/Été").startsWith("x/ete-")) << "a sibling slugged alike gets its own folder";
    // E.png and e.jpg both reduce to e. E.png keeps the plain slug though it is listed later in
    // kSources, and e.jpg gets a suffix, so the two stay apart.
    EXPECT_EQ(tree.PlaceOf("x/ete/E.png").Slug, "e");
    EXPECT_TRUE(tree.PlaceOf("x/ete/e.jpg").Slug.startsWith("e-"));
    EXPECT_EQ(tree.PlaceOf("x/Été/d.jpg").Album, "x/Été");
    EXPECT_EQ(tree.PicturesOf(""), QStringList({"a.jpg", "b.jpg"}));
    EXPECT_EQ(ParentAlbum("x/y"), "x");
    EXPECT_EQ(ParentAlbum("x"), "");
}

// Each album's children, at every depth, from the tree built once: an album
// whose name begins another's is not its parent, and an album holding only
// albums still lists them.
TEST(GalleryAlbums, ChildrenAtEveryDepth)
{
    const TAlbumTree tree({"r.jpg", "2023/06/01/a.jpg", "2023/06/02/b.jpg", "2023/07/c.jpg", "2023 b/d.jpg", "2024/e.jpg"});
    // A space sorts before a slash, so "2023 b" falls between "2023" and "2023/06": in a sorted
    // list, an album's descendants need not follow it directly.
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"", {"2023", "2023 b", "2024"}},
        {"2023", {"2023/06", "2023/07"}},
        {"2023/06", {"2023/06/01", "2023/06/02"}},
        {"2023/06/01", {}},
        {"2023 b", {}},
        {"2023/0", {}},  // no such album
    };
    for (const auto& [album, children] : cases)
        EXPECT_EQ(tree.ChildrenOf(album), children) << album.toStdString();
    EXPECT_EQ(tree.FolderOf("2023/06/02"), "2023/06/02");
    EXPECT_EQ(tree.FolderOf("2023 b"), "2023-b");
}

TEST(GalleryAlbums, PagesFromRecords)
{
    const TAlbumTree tree(kSources);
    TGalleryPagesSettings settings;
    settings.Title = "Root";
    settings.Renditions.Widths = {400, 800};
    std::map<QString, TGalleryPageModel> pages = BuildPageModels(tree, Records(tree), settings);
    ASSERT_EQ(pages.size(), 5u);

    const TGalleryPageModel& root = pages.at("");
    EXPECT_EQ(root.Title, "Root");
    EXPECT_EQ(root.AssetsUrl, "vg_assets/");
    EXPECT_TRUE(root.Crumbs.empty());
    EXPECT_EQ(PhotoIds(root), QStringList({"b", "a"})) << "by date: taken, else the file's time";
    EXPECT_EQ(root.Photos.front().FolderUrl, "vg_pics/");
    EXPECT_EQ(root.Photos.front().Colour, 0x102030u);
    EXPECT_EQ(root.Photos.front().Plan.Widths, (std::vector<int>{400, 800}));
    ASSERT_EQ(root.Albums.size(), 1u);
    EXPECT_EQ(root.Albums[0].Title, "x");
    EXPECT_EQ(root.Albums[0].Count, 4);
    ASSERT_TRUE(root.Albums[0].Cover.has_value());
    EXPECT_EQ(root.Albums[0].Cover->FolderUrl, "x/ete/vg_pics/") << "no photo of its own: its first album's cover";

    const TGalleryPageModel& x = pages.at("x");
    EXPECT_EQ(x.AssetsUrl, "../vg_assets/");
    ASSERT_EQ(x.Albums.size(), 3u);
    EXPECT_EQ(x.Albums[1].Title, "Été") << "beside ete, before y: the order a visitor reads names in";
    // The address is relative to x's own page, so the leading "x/" of the tree's folder is
    // dropped.
    EXPECT_EQ(x.Albums[1].Folder, tree.FolderOf("x/Été").mid(2));
    EXPECT_EQ(x.Albums[2].Title, "y");
    // This is E.png, of 2018; e.jpg, of 2022, would show its suffixed id.
    EXPECT_EQ(x.Albums[0].Cover->Id, "e") << "the earliest photo of x/ete";

    const TGalleryPageModel& y = pages.at("x/y");
    ASSERT_EQ(y.Crumbs.size(), 2u);
    EXPECT_EQ(y.Crumbs[0].Title, "Root");
    EXPECT_EQ(y.Crumbs[0].PageUrl, "../../index.html");
    EXPECT_EQ(y.Crumbs[1].Title, "x");
    EXPECT_EQ(y.Crumbs[1].PageUrl, "../index.html");
    EXPECT_EQ(y.AssetsUrl, "../../vg_assets/");

    // By name; a source without a record (not made) is left out, and an
    // album left empty goes with it.
    settings.SortByDate = false;
    std::map<QString, TManifestPicture> records = Records(tree);
    records.erase("x/y/c.jpg");
    // The assignment ends the life of the models that root, x and y refer to, so the checks below
    // look the pages up again.
    pages = BuildPageModels(tree, records, settings);
    EXPECT_EQ(PhotoIds(pages.at("")), QStringList({"a", "b"}));
    EXPECT_EQ(pages.count("x/y"), 0u);
    EXPECT_EQ(pages.at("").Albums[0].Count, 3);
    EXPECT_EQ(pages.at("x").Albums.size(), 2u);
}

// By date, photos of the same time keep the name order a reader expects,
// on the album's page and for its cover above.
TEST(GalleryAlbums, DateTiesKeepNameOrder)
{
    const TAlbumTree tree({"d/img10.jpg", "d/img9.jpg", "d/b.jpg", "d/a.jpg", "d/c.jpg"});
    const qint64 time = 1717200000000;  // 2024-06-01
    std::map<QString, TManifestPicture> records;
    for (const TManifestPicture& r : {Record(tree, "d/img10.jpg", "", time), Record(tree, "d/img9.jpg", "", time),
                                      Record(tree, "d/b.jpg", "2024-06-01T00:00:00Z"), Record(tree, "d/a.jpg", "", time + 1000),
                                      Record(tree, "d/c.jpg", "2001-01-01T00:00:00")})
        records[r.Source] = r;
    TGalleryPagesSettings settings;
    const std::map<QString, TGalleryPageModel> pages = BuildPageModels(tree, records, settings);
    // c is from 2001. b's date is the same instant as the file times of img9 and img10, so those
    // three tie and go by name, 9 before 10 as numbers. a is one second later and comes last,
    // though its name sorts first.
    EXPECT_EQ(PhotoIds(pages.at("d")), QStringList({"c", "b", "img9", "img10", "a"}));
    ASSERT_EQ(pages.at("").Albums.size(), 1u);
    EXPECT_EQ(pages.at("").Albums[0].Count, 5);
    EXPECT_EQ(pages.at("").Albums[0].Cover->Id, "c");
}
