// One picture's files: one decode at the strongest JPEG reduction that still
// covers the ladder's top width, every width and format made from it, upright.
#include "gallery/GalleryRenditions.h"
#include "imaging/load/PictureForBox.h"
#include "tests/PhotoFixtures.h"
#include "tests/TestUtil.h"

#include <QDir>
#include <QList>
#include <algorithm>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(GalleryRenditions, OneDecodeAtTheReductionTheTopWidthAllows)
{
    TempDir dir;
    const QString photo = PhotoJpeg(dir.Path("photo.jpg"), Quadrants(4000, 3000), 0);
    const QString turned = PhotoJpeg(dir.Path("turned.jpg"), StoredForOrientation(Quadrants(3000, 4000), 6), 6);
    struct Row {
        QString source;
        std::vector<int> widths;
        int scale;  // 1/2^scale
        int top;  // the largest width made
    };
    const Row rows[] = {
        {photo, {160, 480}, 3, 480},  // 500 px wide at 1/8 covers 480
        {photo, {160, 500}, 3, 500},
        {photo, {160, 501}, 2, 501},
        {photo, {320, 1600}, 1, 1600},
        {photo, {320, 2001}, 0, 2001},
        {photo, {320, 8000}, 0, 4000},  // its own width on top, from the whole picture
        // Turned: the upright width (the stored height) decides, the top
        // held to the width whose height is the ladder's top.
        {turned, {160, 500}, 3, 375},
        {turned, {160, 502}, 2, 376},
        // Decoded for that top, not for the width asked: 1000 would need 1/2.
        {turned, {160, 1000}, 2, 750},
    };
    TGalleryPictureOptions options;
    options.Renditions.Formats = {TGalleryFormat::Webp, TGalleryFormat::Jpeg};
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QFileInfo(row.source).fileName()).arg(row.widths.back()).toStdString());
        options.Renditions.Widths = row.widths;
        const QString out = dir.Path(QString::number(row.widths.back()) + QFileInfo(row.source).baseName());
        QDir().mkpath(out);
        const TRenditions made = MakeRenditions(row.source, "p", options, out);
        EXPECT_EQ(made.JpegScale, row.scale);
        EXPECT_EQ(made.Plan.LargestWidth(), row.top);
        EXPECT_EQ(made.Files.size(), 4);
        for (const TRendition& output : made.Plan.Outputs)
            EXPECT_EQ(LoadPictureForBox(out + "/" + output.FileName, {}).FullSize, QSize(output.Width, output.Height))
                << output.FileName.toStdString();
    }
    // An EXIF block behind the frame header still turns the photo, and its
    // top is never made from fewer pixels.
    const QString hidden = dir.Path("hidden.jpg");
    PhotoJpeg(hidden, StoredForOrientation(Quadrants(4000, 3000), 6), 6);
    WriteFile(hidden, ExifBehindTheFrame(ReadBytes(hidden)));
    options.Renditions.Widths = {160, 1200};
    QDir().mkpath(dir.Path("hidden"));
    const TRenditions turnedLate = MakeRenditions(hidden, "h", options, dir.Path("hidden"));
    EXPECT_EQ(turnedLate.Upright, QSize(4000, 3000));
    EXPECT_EQ(turnedLate.Plan.LargestWidth(), 1200);
    EXPECT_GE(4000 >> turnedLate.JpegScale, 1200) << "decoded at 1/" << (1 << turnedLate.JpegScale);

    // Upright pixels: the top left quadrant of the turned photo is red.
    options.Renditions.Widths = {300};
    const TRenditions upright = MakeRenditions(turned, "u", options, dir.Path());
    EXPECT_EQ(upright.Upright, QSize(3000, 4000));
    const TLoadedPicture small = LoadPictureForBox(dir.Path("u-300.jpg"), {});
    EXPECT_EQ(small.FullSize, QSize(300, 400));
    EXPECT_LE(ColourDistance(QuadrantColour(small.Picture->Image(), 0), QuadrantColours[0]), 24);
}

// The fast speeds follow the width's area; a chosen slow speed is kept
// everywhere, and the manifest's key tells the rules apart.
TEST(GalleryRenditions, AvifSpeedOfAWidth)
{
    struct Row {
        int speed;
        QSize size;
        int used;
    };
    const Row rows[] = {
        {7, {640, 480}, 6},     {8, {320, 240}, 7},    {7, {1000, 600}, 7},  {7, {999, 600}, 6},
        {7, {1024, 768}, 7},    {7, {1600, 1200}, 7},  {8, {1600, 1200}, 8},
        {7, {2000, 1500}, 9},   {7, {1999, 1500}, 7},  {8, {2400, 1800}, 9},
        {7, {1600, 2133}, 9},   // a portrait 1600 is a large width
        {6, {2400, 1800}, 6},   {6, {640, 480}, 5},    {6, {1024, 768}, 6},  {5, {320, 240}, 5},
        {9, {320, 240}, 9},     {0, {4000, 3000}, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(GalleryAvifSpeedFor(row.speed, row.size), row.used)
            << row.speed << " at " << row.size.width() << "x" << row.size.height();
    TGalleryPictureOptions seven, six, five;
    seven.Save.AvifSpeed = 7;
    six.Save.AvifSpeed = 6;
    five.Save.AvifSpeed = 5;
    EXPECT_TRUE(seven.Key().contains("avif=60/7:6,7,9q;"));
    EXPECT_TRUE(six.Key().contains("avif=60/6:5,6,6q;"));
    EXPECT_TRUE(five.Key().contains("avif=60/5q;"));

    // An encoder's settings count where its format is made.
    TGalleryPictureOptions web;
    web.Save.JpgQuality = 82;
    web.Save.WebpQuality = 81;
    EXPECT_EQ(web.Key(), "widths=320,400,640,1024,1600,2400;formats=avif,webp,jpg;within=top;jpeg=82;png=0;webp=81;"
                         "avif=60/6:5,6,6q;meta=0;rotate=1");
    // Keys written before heights were bounded plan as they did then.
    EXPECT_FALSE(RenditionOptionsOfKey("widths=320;formats=jpg;jpeg=82", {}).WithinTop);
    EXPECT_TRUE(RenditionOptionsOfKey(web.Key(), {}).WithinTop);
    web.Renditions.Formats = {TGalleryFormat::Webp, TGalleryFormat::Jpeg};
    TGalleryPictureOptions otherAvif = web;
    otherAvif.Save.AvifQuality = 30;
    EXPECT_EQ(otherAvif.Key(), web.Key());
    TGalleryPictureOptions otherJpeg = web;
    otherJpeg.Save.JpgQuality = 90;
    EXPECT_NE(otherJpeg.Key(), web.Key());
    // Which formats a change of settings makes again; none when it changes anything beside them.
    const auto changedFrom = [&](const TGalleryPictureOptions& options) { return FormatsReencodedBetween(options.Key(), web.Key()); };
    using TFormats = std::vector<TGalleryFormat>;
    EXPECT_EQ(changedFrom(otherJpeg), TFormats{TGalleryFormat::Jpeg});
    EXPECT_EQ(changedFrom(web), TFormats{});
    TGalleryPictureOptions interlaced = web;  // PNG is not one of its formats
    interlaced.Save.PNGEntrlaced = true;
    EXPECT_EQ(changedFrom(interlaced), TFormats{});
    TGalleryPictureOptions both = otherJpeg;
    both.Save.WebpQuality = 60;
    EXPECT_EQ(changedFrom(both), (TFormats{TGalleryFormat::Jpeg, TGalleryFormat::Webp}));
    TGalleryPictureOptions unturned = otherJpeg, narrower = otherJpeg;
    unturned.AutoRotate = false;
    narrower.Renditions.Widths = {320};
    EXPECT_EQ(changedFrom(unturned), std::nullopt);
    EXPECT_EQ(changedFrom(narrower), std::nullopt);
    QString locatedBefore = web.Key();  // as keys were written when the location counted without all metadata
    locatedBefore.replace("meta=0", "meta=0g");
    EXPECT_EQ(FormatsReencodedBetween(web.Key(), locatedBefore), TFormats{});
    // The location counts only where the files carry metadata at all.
    TGalleryPictureOptions located = web;
    located.Save.KeepLocation = true;
    EXPECT_EQ(located.Key(), web.Key());
    located.Save.Metadata = TMetadataChoice::All;
    TGalleryPictureOptions all = located;
    all.Save.KeepLocation = false;
    EXPECT_NE(located.Key(), all.Key());
}
