// Slugs of file and folder names: URL-safe, folded, short, never empty, and
// distinct within a folder whatever order the names come in.
#include "gallery/GalleryNames.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {
bool IsSafeSlug(const QString& slug)
{
    static const QRegularExpression safe(QStringLiteral("^[a-z0-9]+(?:-[a-z0-9]+)*$"));
    return slug.size() <= 40 && safe.match(slug).hasMatch();
}
}  // namespace

TEST(GalleryNames, FileNameSlugs)
{
    struct Row {
        QString name;
        QString slug;  // "photo-": that prefix and a hash
    };
    const Row rows[] = {
        {"Café.JPG", "cafe"},
        {"cafe.jpg", "cafe"},
        {"\"><script>alert(1)</script>.jpg", "script-alert-1-script"},
        {"IMG_1234.JPG", "img-1234"},
        {"  --Hello__World--  .jpeg", "hello-world"},
        {"Ærøskøbing Straße.png", "aeroskobing-strasse"},
        {"Łódź – Świętokrzyska.tif", "lodz-swietokrzyska"},
        {QString::fromUtf8("\xEF\xAC\x81le \xEF\xBC\xA1\xEF\xBC\xA2.jpg"), "file-ab"},  // "ﬁle ＡＢ": ligature, full-width letters
        {"a.tar.gz", "a-tar"},
        {".hidden", "hidden"},
        {"no extension", "no-extension"},
        {"Été 2023.webp", "ete-2023"},
        {"l'été à Paris, 14h30 (1).jpg", "l-ete-a-paris-14h30-1"},
        {"東京タワー.jpg", "photo-"},
        {"Ελλάδα.jpg", "photo-"},
        {"....jpg", "photo-"},
        {"%2e%2e%2f.png", "2e-2e-2f"},
        {QString(100, 'x') + ".jpg", QString(40, 'x')},
        {QString(39, 'x') + " y.jpg", QString(39, 'x')},  // no '-' left at the cut
    };
    QSet<QString> nonLatin;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        const QString slug = FileNameSlug(row.name);
        EXPECT_TRUE(IsSafeSlug(slug)) << slug.toStdString();
        if (row.slug == "photo-") {
            EXPECT_TRUE(slug.startsWith("photo-")) << slug.toStdString();
            nonLatin.insert(slug);
        } else {
            EXPECT_EQ(slug, row.slug);
        }
    }
    EXPECT_EQ(nonLatin.size(), 3) << "names with nothing to keep still differ";
    EXPECT_EQ(Slug("Vacances 2023.07"), "vacances-2023-07") << "folders keep their dots' parts";
}

TEST(GalleryNames, NamesThatSlugAlikeGetDistinctStableSlugs)
{
    const QStringList names = {"Café.JPG", "cafe.jpg", "CAFE.png", "café.webp", "b.jpg", "東京.jpg", "大阪.jpg", "cafe-2.jpg"};
    const QHash<QString, QString> slugs = DistinctFileSlugs(names);
    ASSERT_EQ(slugs.size(), names.size());
    QSet<QString> seen;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(IsSafeSlug(slugs[name])) << slugs[name].toStdString();
        EXPECT_FALSE(seen.contains(slugs[name])) << "taken twice: " << slugs[name].toStdString();
        seen.insert(slugs[name]);
    }
    // The first in code-point order keeps the plain slug; a name that was
    // alone keeps it whatever joins the folder.
    EXPECT_EQ(slugs["CAFE.png"], "cafe");
    EXPECT_EQ(slugs["b.jpg"], "b");
    EXPECT_EQ(slugs["cafe-2.jpg"], "cafe-2");

    // Any order of the same names gives the same slugs.
    std::mt19937 random(7);
    QStringList shuffled = names;
    for (int round = 0; round < 5; ++round) {
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        EXPECT_EQ(DistinctFileSlugs(shuffled), slugs);
    }
    // A new name changes no other's slug unless it comes first among its kind.
    QStringList more = names;
    more << "d.jpg" << "cafe.tif";
    const QHash<QString, QString> moreSlugs = DistinctFileSlugs(more);
    for (const QString& name : names)
        EXPECT_EQ(moreSlugs[name], slugs[name]) << name.toStdString();
}

// A name keeps the slug it was published under when a newcomer that slugs
// alike comes first in code-point order; a published slug that is no longer
// one of that name's is not kept.
TEST(GalleryNames, PublishedSlugsStay)
{
    const QStringList names = {"cafe.jpg", "Café.jpg", "b.jpg"};
    const struct {
        QHash<QString, QString> Kept;
        QHash<QString, QString> Expected;
    } cases[] = {
        {{}, {{"Café.jpg", "cafe"}, {"cafe.jpg", "cafe-" + DistinctFileSlugs(names).value("cafe.jpg").mid(5)}, {"b.jpg", "b"}}},
        {{{"cafe.jpg", "cafe"}}, {{"cafe.jpg", "cafe"}, {"Café.jpg", "cafe-" + DistinctFileSlugs({"Café.jpg", "cafe.jpg", "x"}, {{"cafe.jpg", "cafe"}}).value("Café.jpg").mid(5)}, {"b.jpg", "b"}}},
        {{{"b.jpg", "cafe"}}, {{"Café.jpg", "cafe"}, {"cafe.jpg", DistinctFileSlugs(names).value("cafe.jpg")}, {"b.jpg", "b"}}},
    };
    for (const auto& c : cases) {
        const QHash<QString, QString> slugs = DistinctFileSlugs(names, c.Kept);
        EXPECT_EQ(slugs, c.Expected);
    }
    EXPECT_EQ(DistinctFolderSlugs({"A B", "A-B"}, {{"A-B", "a-b"}}).value("A-B"), "a-b");
    EXPECT_NE(DistinctFolderSlugs({"A B", "A-B"}, {{"A-B", "a-b"}}).value("A B"), "a-b");
}

TEST(GalleryNames, NamesInTheOrderAVisitorReadsThem)
{
    QStringList names = {"b.jpg", "A.jpg", "img10.jpg", "Z.jpg", "é.jpg", "a2.jpg", "img9.jpg", "e.jpg", "img009.jpg",
                         "Zoo", "alpha", "2021 trip"};
    std::sort(names.begin(), names.end(), NameOrderLess);
    EXPECT_EQ(names, (QStringList{"2021 trip", "A.jpg", "a2.jpg", "alpha", "b.jpg", "e.jpg", "é.jpg", "img009.jpg",
                                  "img9.jpg", "img10.jpg", "Z.jpg", "Zoo"}));
}

TEST(GalleryNames, FolderSlugsAndRenditionNames)
{
    const QHash<QString, QString> folders = DistinctFolderSlugs({"Été", "ete", "2023"});
    EXPECT_EQ(folders["2023"], "2023");
    EXPECT_EQ(folders["ete"], "ete");
    EXPECT_TRUE(folders["Été"].startsWith("ete-"));

    EXPECT_EQ(RenditionFileName("cafe", 960, TGalleryFormat::Avif), "cafe-960.avif");
    EXPECT_EQ(RenditionFileName("img-1234", 320, TGalleryFormat::Jpeg), "img-1234-320.jpg");
    // What a gallery keeps beside the albums can never be an album's slug.
    for (const QString& reserved : {kGalleryAssetsFolder, kGalleryPicturesFolder, kGalleryManifestFile})
        EXPECT_NE(Slug(reserved), reserved);
}
