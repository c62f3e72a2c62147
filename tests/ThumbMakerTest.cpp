/*
 * Tests how MakeThumb turns a file into a cell picture: a reduced image within a box of 130 by
 * 130, or an icon when the file cannot be decoded. The tests write pictures in several formats,
 * damage some of them and compare the result's size, JPEG scale, pixel format and damage text.
 * Icons come from a TIconImages that is prepared beforehand for files expected to fail; MakeThumb
 * then works with what it holds. Photos with an orientation and a colour profile are checked for
 * upright size and converted colours.
 */
#include "imaging/core/Bitmap.h"
#include "imaging/formats/JpegImage.h"
#include "imaging/formats/FormatDetect.h"
#include "tests/PhotoFixtures.h"
#include "grid/SearchFiles.h"
#include "tests/TestUtil.h"
#include "grid/ThumbMaker.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Fills only the three name fields and leaves the size, date and attributes unset, so it also
// serves for a path where no file exists. The folder gets its closing separator here.
TFile FileAt(const QString& path)
{
    const QFileInfo info(path);
    TFile file;
    file.Name = info.fileName();
    file.Path = info.absolutePath() + '/';
    file.FullName = path;
    return file;
}

// A progressive JPEG whose header reads well but whose second scan header is
// broken, so that the failure only shows when the pixels are decoded.
QString DamagedJpeg(const QString& path)
{
    TBitmap bitmap;
    bitmap.SetImage(Gradient(300, 200));
    TIJpeg jpeg;
    jpeg.Assign(&bitmap);
    // A progressive file holds several scans, which the damage below depends on: the first stays
    // whole and the second is broken.
    jpeg.Progressive = true;
    QByteArray bytes = jpeg.SaveToBytes();
    // FF DA is the JPEG marker that opens a scan. The second lookup starts two bytes further on,
    // past the first marker, or it would find the same one again.
    const qsizetype firstScan = bytes.indexOf("\xFF\xDA");
    const qsizetype secondScan = bytes.indexOf("\xFF\xDA", firstScan + 2);
    if (firstScan < 0 || secondScan < 0)
        return {};
    // After the two marker bytes come two length bytes, then the number of components, hence
    // offset 4.
    bytes[secondScan + 4] = 0;  // no component in the scan
    return WriteFile(path, bytes);
}

// Cuts the file to half its length in place, which keeps its beginning and loses the end of its
// data.
QString TruncatedFile(const QString& path)
{
    QByteArray bytes = ReadBytes(path);
    bytes.truncate(bytes.size() / 2);
    return WriteFile(path, bytes);
}

}  // namespace

TEST(ThumbMaker, FitsPicturesIntoTheBoxWithTheSmallestCoveringJpegDecoding)
{
    struct Case {
        int kind, width, height, scale, thumbWidth, thumbHeight;
    };
    // A scale of n decodes at 1 / 2^n, as long as the reduced picture still covers the final
    // thumbnail. For 1040 the scale is 3, as 1040 / 8 = 130. The final size keeps the proportions
    // and drops fractions: 1039 x 2000 gives 130 * 1039 / 2000 = 67 wide, and 20 x 300 gives 8.
    const Case cases[] = {
        {ikJpeg, 1040, 1040, 3, 130, 130},  // 1040 / 8 = 130 still covers the box
        {ikJpeg, 1039, 2000, 2, 67, 130},   // 1039 / 8 = 129 is too narrow
        {ikJpeg, 259, 300, 0, 112, 130},    // 259 / 2 = 129
        {ikJpeg, 100, 50, 0, 100, 50},      // never enlarged
        {ikPng, 100, 50, 0, 100, 50},
        {ikBmp, 400, 40, 0, 130, 13},
        {ikGif, 20, 300, 0, 8, 130},
    };
    TempDir dir;
    const TIconImages icons;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << ": " << c.width << "x" << c.height);
        // The extension is the number of the kind, so the format has to be recognised without a
        // customary extension, and the two pictures of 100 x 50 do not overwrite each other.
        const QString path = MakePicture(dir.Path(QStringLiteral("p%1x%2.%3").arg(c.width).arg(c.height).arg(c.kind)),
                                         c.kind, c.width, c.height);
        const TThumbResult thumb = MakeThumb(FileAt(path), 7, icons);
        EXPECT_TRUE(thumb.Decoded);
        EXPECT_EQ(thumb.PicWidth, c.width);
        EXPECT_EQ(thumb.PicHeight, c.height);
        EXPECT_EQ(thumb.JpegScale, c.scale);
        EXPECT_EQ(thumb.Image.size(), QSize(c.thumbWidth, c.thumbHeight));
        EXPECT_EQ(thumb.Image.format(), QImage::Format_BGR888);
    }
}

TEST(ThumbMaker, EveryMethodGivesAPictureWithinTheBox)
{
    TempDir dir;
    const TIconImages icons;
    const TFile file = FileAt(MakePicture(dir.Path("a.png"), ikPng, 300, 200));
    // Whichever method is used, 300 x 200 has to come out as 130 x 86, since 200 * 130 / 300 =
    // 86.67 loses its fraction.
    for (int method = 0; method <= 7; ++method) {
        SCOPED_TRACE(method);
        const TThumbResult thumb = MakeThumb(file, method, icons);
        EXPECT_TRUE(thumb.Decoded);
        EXPECT_EQ(thumb.Image.size(), QSize(130, 86));
        EXPECT_EQ(thumb.Image.format(), QImage::Format_BGR888);
    }
}

TEST(ThumbMaker, WhatCannotBeDecodedBecomesTheIconOfItsType)
{
    TempDir dir;
    const QString folder = dir.Path("x.jpg");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString damagedJpeg = DamagedJpeg(dir.Path("damaged.jpg"));
    ASSERT_FALSE(damagedJpeg.isEmpty());
    // Loading must succeed and give the width, or this case would only repeat that of the
    // unreadable header.
    TIJpeg probe;  // the damage only shows when the pixels are decoded
    probe.LoadFromFile(damagedJpeg);
    ASSERT_EQ(probe.Width(), 300);
    const QString cases[] = {
        folder,  // first, so that its extension is met first as a folder
        TruncatedFile(MakePicture(dir.Path("cut.png"), ikPng, 64, 64)),
        WriteFile(dir.Path("notes.txt"), "not a picture"),
        WriteFile(dir.Path("header.jpg"), "\xFF\xD8\xFF garbage instead of a header"),
        damagedJpeg,
        dir.Path("vanished.jpg"),
    };
    // Icons for the whole list are prepared before the first thumbnail is made, so a later file
    // with the same extension has its chance to disturb an earlier entry before the comparisons.
    TIconImages icons;
    for (const QString& path : cases)
        icons.Prepare(FileAt(path));
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        const TFile file = FileAt(path);
        const TThumbResult thumb = MakeThumb(file, 7, icons);
        EXPECT_FALSE(thumb.Decoded);
        EXPECT_FALSE(thumb.Image.isNull());
        EXPECT_EQ(thumb.Image, icons.Find(file));
        EXPECT_EQ(thumb.Image.format(), QImage::Format_BGR888);
        // The size reported is that of the icon, even for the damaged JPEG, whose header does give
        // 300 x 200.
        EXPECT_EQ(QSize(thumb.PicWidth, thumb.PicHeight), thumb.Image.size());
    }
    // The folder named like a picture shows a folder, and lends its icon to no picture.
    EXPECT_NE(MakeThumb(FileAt(folder), 7, icons).Image, MakeThumb(FileAt(damagedJpeg), 7, icons).Image);
}

TEST(ThumbMaker, PhotosShowUprightInSrgbWithTheirUprightSize)
{
    TempDir dir;
    // The pixels are stored turned by a quarter, 1300 x 1040, and orientation 6 tells the reader
    // to turn them upright.
    const TFile photo = FileAt(PhotoJpeg(dir.Path("phone.jpg"), StoredForOrientation(Quadrants(1040, 1300), 6), 6,
                                         SwappedPrimariesProfile()));
    const TIconImages icons;
    const TThumbResult thumb = MakeThumb(photo, 7, icons);
    EXPECT_EQ(QSize(thumb.PicWidth, thumb.PicHeight), QSize(1040, 1300));
    // 1040 / 8 = 130 and 1300 / 8 = 162 still cover the box, so the strongest reduction applies.
    EXPECT_EQ(thumb.JpegScale, 3);
    EXPECT_EQ(thumb.Image.height(), 130);
    // 1040 * 130 / 1300 is exactly 104; one pixel of tolerance allows for rounding in the reduced
    // decoding.
    EXPECT_NEAR(thumb.Image.width(), 104, 1);
    const QImage pixels = thumb.Image.convertToFormat(QImage::Format_RGB32);
    EXPECT_LE(ColourDistance(QuadrantColour(pixels, 0), QColor(30, 220, 30)), 20) << "red of the profile is sRGB green";
    EXPECT_LE(ColourDistance(QuadrantColour(pixels, 2), QuadrantColours[2]), 20);

    // With the turning switched off, the same file must show its stored shape, so width and height
    // change places.
    TLoadOptions asStored;
    asStored.AutoRotate = false;
    const TThumbResult sideways = MakeThumb(photo, 7, icons, asStored);
    EXPECT_EQ(QSize(sideways.PicWidth, sideways.PicHeight), QSize(1300, 1040));
    EXPECT_EQ(sideways.Image.width(), 130);
    EXPECT_NEAR(sideways.Image.height(), 104, 1);
}

// A JPEG or GIF whose data ends early is an icon cell that says why.
TEST(ThumbMaker, ADamagedPictureIsAnIconThatSaysWhy)
{
    TempDir dir;
    // The damage text serves twice: it is the message expected in the result, and it decides
    // whether the file is cut. The complete GIF is there for contrast with the cut one.
    const struct {
        const char* name;
        int kind;
        const char* damage;
    } cases[] = {
        {"cut.jpg", ikJpeg, "Error reading JPEG: the picture's data ends early"},
        {"cut.gif", ikGif, "Error reading GIF: the picture's data ends early"},
        {"whole.gif", ikGif, ""},
    };
    TIconImages icons;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString path = MakePicture(dir.Path(c.name), c.kind, 300, 200);
        if (*c.damage)
            path = TruncatedFile(path);
        // Prepared after the cutting and before MakeThumb, which needs the icon for a file it
        // cannot decode.
        icons.Prepare(FileAt(path));
        const TThumbResult thumb = MakeThumb(FileAt(path), 7, icons);
        EXPECT_EQ(thumb.Decoded, !*c.damage);
        EXPECT_EQ(thumb.Damage, c.damage);
    }
}
