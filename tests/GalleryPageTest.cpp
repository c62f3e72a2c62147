// The album page: escaping of everything a user or a file brings, the
// <picture> markup per photo, eager and lazy loading, breadcrumbs, albums
// and the download link; `sizes` against the grid's real column widths.
#include "base/Errors.h"
#include "gallery/GalleryData.h"
#include "gallery/GalleryPage.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
const QString kHostile = QStringLiteral("\"><script>alert(1)</script>");

TPagePhoto Photo(const QString& id, QSize size, const QString& title = {})
{
    TPagePhoto photo;
    photo.Id = id;
    photo.FolderUrl = QStringLiteral("vg_pics/");
    photo.Plan = PlanRenditions(size, {}, id);
    photo.Caption.Title = title;
    photo.Colour = 0x4a6b8c;
    return photo;
}

// An album of seven photos, one with a hostile name and caption, one below.
TGalleryPageModel Album()
{
    TGalleryPageModel model;
    model.Title = QStringLiteral("Holiday <2023> & more");
    model.Crumbs = {{QStringLiteral("Home & away"), QStringLiteral("../index.html")}};
    model.AssetsUrl = QStringLiteral("../vg_assets/");
    model.Photos.push_back(Photo("script-alert-1-script", {4000, 3000}, kHostile));
    model.Photos.back().Caption.Description = QStringLiteral("<img src=x onerror=alert(2)>");
    model.Photos.back().Taken = QStringLiteral("2023-07-12T14:03:00");
    for (int i = 2; i <= 7; ++i)
        model.Photos.push_back(Photo(QStringLiteral("p%1").arg(i), {3000, 4000}));
    return model;
}

QString Render(const TGalleryPageModel& model)
{
    return QString::fromUtf8(
        RenderGalleryPage(model, ReadPageTemplate(VIGNAR_GALLERY_DATA), ReadPageStyle(VIGNAR_GALLERY_DATA)));
}

int Count(const QString& text, const QString& what) { return int(text.count(what)); }

// The CSS px a `sizes` value gives at that viewport width: the first entry
// whose media condition holds, of the two forms the writer makes.
double EvaluateSizes(const QString& sizes, int viewport)
{
    static const QRegularExpression entry(
        QStringLiteral("^(?:\\(min-width:(\\d+)px\\) )?(?:(\\d+)px|calc\\(([\\d.]+)vw - ([\\d.]+)px\\))$"));
    for (const QString& part : sizes.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = entry.match(part);
        if (!m.hasMatch())
            ADD_FAILURE() << "unexpected sizes entry: " << part.toStdString();
        if (!m.captured(1).isEmpty() && viewport < m.captured(1).toInt())
            continue;
        return m.captured(2).isEmpty() ? viewport * m.captured(3).toDouble() / 100 - m.captured(4).toDouble()
                                       : m.captured(2).toDouble();
    }
    return -1;
}
}  // namespace

TEST(GalleryPage, HostileTextsShowAsText)
{
    TGalleryPageModel model = Album();
    model.Texts.Lang = QStringLiteral("en\"><script>");
    model.Crumbs.front().PageUrl = QStringLiteral("\" onclick=\"x");
    model.ZipFile = QStringLiteral("a\"b<c>.zip");
    model.ZipBytes = 1234567;
    model.Albums.push_back({kHostile, QStringLiteral("sub album"), 3, Photo("cover", {800, 600})});
    model.Photos.push_back(Photo("photos", {800, 600}));  // photos.jpg
    model.Photos.push_back(Photo("albums", {800, 600}));
    const QString page = Render(model);
    EXPECT_EQ(Count(page, "id=\"photos\""), 1) << "a photo's id is never one of the page's own";
    EXPECT_EQ(Count(page, "id=\"albums\""), 1);

    EXPECT_EQ(Count(page, "<script"), 1) << "only the viewer's own script tag";
    EXPECT_TRUE(page.contains("&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_TRUE(page.contains("&lt;img src=x onerror=alert(2)&gt;"));
    EXPECT_TRUE(page.contains("<title>Holiday &lt;2023&gt; &amp; more \u2013 Home &amp; away</title>"));
    EXPECT_TRUE(page.contains("<html lang=\"en&quot;&gt;&lt;script&gt;\">"));
    EXPECT_TRUE(page.contains("href=\"sub%20album/index.html\""));
    EXPECT_TRUE(page.contains("href=\"a%22b%3Cc%3E.zip\" download=\"Holiday &lt;2023&gt; &amp; more.zip\">"));
    EXPECT_TRUE(page.contains("Download this page&#39;s photos (9 photos, 1.2 MB)")) << "its albums' photos are not in it";
    // Every attribute value is quoted and closed where it should be: with
    // the tags taken out, no < or > is left, so no text opened a tag or an
    // attribute ("onerror=" stays as shown text). The head's style, the
    // program's own, goes first: its selectors hold '>'.
    static const QRegularExpression style(QStringLiteral("<style>[^<]*</style>"));
    static const QRegularExpression tag(QStringLiteral("<[a-z][a-z0-9]*(?:\\s+[a-z-]+(?:=\"[^\"<>]*\")?)*\\s*/?>"));
    const QString stripped = QString(page).remove("<!DOCTYPE html>").remove(style).remove(tag).remove(QRegularExpression(QStringLiteral("</[a-z0-9]+>")));
    EXPECT_FALSE(stripped.contains('<')) << stripped.toStdString();
    EXPECT_FALSE(stripped.contains('>')) << stripped.toStdString();
}

TEST(GalleryPage, PictureMarkupPerPhoto)
{
    const TGalleryPageModel model = Album();
    const QString page = Render(model);
    const TPagePhoto& first = model.Photos.front();

    EXPECT_EQ(Count(page, "<picture>"), 7);
    EXPECT_EQ(Count(page, "<source type=\"image/avif\""), 7);
    EXPECT_EQ(Count(page, "<source type=\"image/webp\""), 7);
    EXPECT_EQ(Count(page, "<source type=\"image/jpeg\""), 0) << "the fallback is the <img>";
    EXPECT_TRUE(page.contains("srcset=\"" + first.Plan.Srcset(TGalleryFormat::Avif, "vg_pics/") + "\""));
    EXPECT_TRUE(page.contains("<img src=\"vg_pics/script-alert-1-script-640.jpg\" srcset=\"vg_pics/script-alert-1-script-320.jpg 320w,"));
    // The link works without script: the largest fallback picture.
    EXPECT_TRUE(page.contains("<a href=\"vg_pics/script-alert-1-script-2400.jpg\" style="));
    EXPECT_TRUE(page.contains("width=\"2400\" height=\"1800\""));
    EXPECT_TRUE(page.contains("width=\"1800\" height=\"2400\"")) << "no taller than the ladder's top";
    // The picture's box shows its colour first, not the caption below it.
    EXPECT_TRUE(page.contains("<li class=\"cell\" id=\"p7\"><figure><a href=\"vg_pics/p7-1800.jpg\" "
                              "style=\"background-color:#4a6b8c\">"));
    EXPECT_TRUE(page.contains("<time datetime=\"2023-07-12T14:03:00\">12 July 2023</time>"));
    // A photo without caption is still named for readers: its place.
    EXPECT_TRUE(page.contains("alt=\"Photo 2\""));
    EXPECT_EQ(Count(page, "alt=\"\""), 0);
    // The first row at the widest layout comes first and at once; the rest waits.
    // The phone's first row comes first, the rest of the widest first row at
    // once, everything below when the reader gets near it.
    // (and the head asks for the first one's picture in the preferred format)
    EXPECT_EQ(Count(page, "fetchpriority=\"high\""), 3);
    EXPECT_EQ(Count(page, "<link rel=\"preload\" as=\"image\" type=\"image/avif\""), 1);
    EXPECT_EQ(Count(page, "loading=\"lazy\" decoding=\"async\" fetchpriority=\"low\""), 7 - model.Layout.MostColumns());
    EXPECT_EQ(Count(page, "<img"), 7);
    // Portraits are cropped nearer their top in the cells; the landscape is not.
    EXPECT_EQ(Count(page, " class=\"tall\""), 6);
    EXPECT_FALSE(page.section("<img", 1, 1).contains("tall"));
    EXPECT_LT(page.lastIndexOf("fetchpriority=\"high\""), page.indexOf("alt=\"Photo 3\""));
    EXPECT_LT(page.indexOf("alt=\"Photo 5\""), page.indexOf("loading=\"lazy\""));
    // Nothing is fetched from elsewhere.
    EXPECT_FALSE(page.contains("http:"));
    EXPECT_FALSE(page.contains("https:"));
    EXPECT_FALSE(page.contains("//"));
}

TEST(GalleryPage, HeaderCrumbsAlbumsAndTemplate)
{
    TGalleryPageModel model = Album();
    model.Albums.push_back({QStringLiteral("Day one"), QStringLiteral("day-one"), 1, Photo("cover", {800, 600})});
    model.Albums.push_back({QStringLiteral("Empty"), QStringLiteral("empty"), 0, std::nullopt});
    const QString page = Render(model);
    EXPECT_TRUE(page.contains("<link rel=\"icon\" href=\"../vg_assets/favicon.svg\""));
    // The styles are in the head, the grid's numbers after them; no style sheet is fetched.
    EXPECT_TRUE(page.contains("<style>" + ReadPageStyle(VIGNAR_GALLERY_DATA) + GridRules(model.Layout) + "</style>"));
    EXPECT_FALSE(page.contains("stylesheet"));
    EXPECT_TRUE(page.contains("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"));
    EXPECT_TRUE(page.contains("<li><a href=\"../index.html\">Home &amp; away</a></li><li aria-current=\"page\">"));
    EXPECT_TRUE(page.contains("<span class=\"name\">Day one</span> <span class=\"count\">1 photo</span>"));
    EXPECT_TRUE(page.contains("<span class=\"count\">0 photos</span>"));
    EXPECT_TRUE(page.contains("href=\"day-one/index.html\""));
    // Album covers count in the first rows.
    EXPECT_EQ(Count(page, "fetchpriority=\"high\""), 2) << "the first album's cover and its preload; the second has none";
    EXPECT_EQ(Count(page, "loading=\"lazy\""), 4) << "the photos after the widest first row";

    // A field's value is never read for fields again; an unknown field is a fault.
    model.Title = QStringLiteral("{{photos}}");
    EXPECT_EQ(Count(QString::fromUtf8(RenderGalleryPage(model, "{{title}}|{{lang}}", {})), "{{photos}}"), 1);
    EXPECT_THROW(RenderGalleryPage(model, "{{nothing}}", {}), EInvalidOperation);
}

// The page's own words, its dates and sizes, and the viewer's buttons follow
// its language; a language is known by its first part.
TEST(GalleryPage, WordsInThePagesLanguage)
{
    struct {
        const char* Lang;
        const char* Html;
        const char* Download;
        const char* Date;
        const char* Close;
        const char* Description;
    } const cases[] = {
        {"en", "en", "Download all (7 photos, 1.2 MB)", ">12 July 2023</time>", "data-close=\"Close\"",
         "content=\"Holiday &lt;2023&gt; &amp; more: 7 photos\""},
        {"fr_FR", "fr", "Tout télécharger (7 photos, 1,2", ">12 juillet 2023</time>", "data-close=\"Fermer\"",
         "content=\"Holiday &lt;2023&gt; &amp; more : 7 photos\""},
        {"FR-ca", "fr", "Tout télécharger", ">12 juillet 2023</time>", "data-next=\"Suivante\"", "more : 7 photos"},
    };
    for (const auto& c : cases) {
        const std::optional<TPageTexts> texts = PageTextsFor(QString::fromLatin1(c.Lang));
        ASSERT_TRUE(texts) << c.Lang;
        TGalleryPageModel model = Album();
        model.Texts = *texts;
        model.ZipFile = QStringLiteral("album.zip");
        model.ZipBytes = 1234567;
        const QString page = Render(model);
        EXPECT_TRUE(page.contains(QStringLiteral("<html lang=\"%1\">").arg(QLatin1String(c.Html)))) << c.Lang;
        for (const char* text : {c.Download, c.Date, c.Close, c.Description})
            EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << c.Lang << ": " << text;
    }
    EXPECT_TRUE(Render(Album()).contains("<nav class=\"crumbs\" aria-label=\"Breadcrumb\">"));
    EXPECT_FALSE(PageTextsFor(QStringLiteral("de")).has_value());
    EXPECT_FALSE(PageTextsFor(QString()).has_value());
}

TEST(GalleryPage, SizesMatchTheColumnsAtEveryBreakpoint)
{
    // Column widths worked out by hand from the default grid: 12 px padding
    // each side, 8 px gaps, 2/3/4/5 columns from 0/600/900/1200 px, at most
    // 1600 px wide; 4:3 cells, so a 3:2 picture shows 9/8 of the column.
    struct Row {
        int viewport;
        double column;
    };
    const Row rows[] = {
        {360, (360 - 24 - 8) / 2.0},
        {412, (412 - 24 - 8) / 2.0},
        {599, (599 - 24 - 8) / 2.0},
        {600, (600 - 24 - 16) / 3.0},
        {899, (899 - 24 - 16) / 3.0},
        {900, (900 - 24 - 24) / 4.0},
        {1280, (1280 - 24 - 32) / 5.0},
        {1600, (1600 - 24 - 32) / 5.0},
        {2560, (1600 - 24 - 32) / 5.0},
    };
    const TGridLayout layout;
    for (const Row& row : rows)
        for (const auto& [size, overflow] : {std::pair{QSize(3000, 4000), 1.0}, {QSize(4000, 3000), 1.0},
                                             {QSize(3000, 2000), 9.0 / 8}, {QSize(6000, 1000), 4.5}}) {
            SCOPED_TRACE(QStringLiteral("%1 px, %2x%3").arg(row.viewport).arg(size.width()).arg(size.height()).toStdString());
            const double shown = EvaluateSizes(GridSizes(layout, size), row.viewport);
            EXPECT_GE(shown, row.column * overflow - 1e-9);
            EXPECT_LE(shown, row.column * overflow + 1);
        }
    EXPECT_EQ(GridRules(layout), ":root{--pad:12px;--gap:8px;--max:1600px;--cell:4/3;--cols:2}"
                                 "@media (min-width:600px){:root{--cols:3}}@media (min-width:900px){:root{--cols:4}}"
                                 "@media (min-width:1200px){:root{--cols:5}}");
}

// Each caption text takes its own direction; readers hear the title once,
// from the photo's link.
TEST(GalleryPage, CaptionTextsTakeTheirDirectionAndAreSaidOnce)
{
    TGalleryPageModel model = Album();
    model.Photos[1].Caption.Title = QStringLiteral("غابة في الصباح");
    model.Photos[2].Caption.Description = QStringLiteral("מים כחולים");
    const QString page = Render(model);
    const char* const expected[] = {
        "alt=\"&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\"",
        "<figcaption><span class=\"title\" dir=\"auto\" aria-hidden=\"true\">&quot;&gt;&lt;script&gt;",
        "<span class=\"desc\" dir=\"auto\">&lt;img src=x onerror=alert(2)&gt;</span><time",
        "alt=\"غابة في الصباح\"",
        "<span class=\"title\" dir=\"auto\" aria-hidden=\"true\">غابة في الصباح</span>",
        "alt=\"מים כחולים\"",
        "<figcaption><span class=\"desc\" dir=\"auto\">מים כחולים</span></figcaption>",
    };
    for (const char* text : expected)
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text;
}

// The window's name: an album's is followed by the gallery's, the top page's is its own.
TEST(GalleryPage, AnAlbumsTitleNamesTheGallery)
{
    struct {
        std::vector<TCrumb> Crumbs;
        const char* Title;
    } const cases[] = {
        {{}, "<title>Holiday &lt;2023&gt; &amp; more</title>"},
        {{{QStringLiteral("Trip"), QStringLiteral("../index.html")}}, "<title>Holiday &lt;2023&gt; &amp; more \u2013 Trip</title>"},
        {{{QStringLiteral("Trip"), QStringLiteral("../../index.html")}, {QStringLiteral("Day one"), QStringLiteral("../index.html")}},
         "<title>Holiday &lt;2023&gt; &amp; more \u2013 Trip</title>"},
    };
    for (const auto& c : cases) {
        TGalleryPageModel model = Album();
        model.Crumbs = c.Crumbs;
        const QString page = Render(model);
        EXPECT_TRUE(page.contains(QString::fromUtf8(c.Title))) << c.Title;
        EXPECT_TRUE(page.contains("<h1>Holiday &lt;2023&gt; &amp; more</h1>")) << "the heading is the album's alone";
    }
}
