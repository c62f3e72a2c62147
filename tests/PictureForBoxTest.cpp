// The one loading path: orientation, colour profiles, reduced decoding on the
// upright picture, metadata blocks and transparency, on photos made by the test.
#include "imaging/core/Bitmap.h"
#include "imaging/formats/JpegCodec.h"
#include "tests/PhotoFixtures.h"
#include "imaging/core/Picture.h"
#include "imaging/load/PictureForBox.h"
#include "imaging/metadata/ExifThumb.h"
#include "imaging/formats/PngCodec.h"
#include "tests/TestUtil.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// Gives every loaded picture the same opaque format, so that pixels compare alike whatever format
// the loader chose. Alpha reads as 255 here, so transparency has to be checked on the picture
// itself.
QImage PixelsOf(const TLoadedPicture& loaded)
{
    return loaded.Picture->Image().convertToFormat(QImage::Format_RGB32);
}

// Every quadrant shows the colour Expected says (JPEG's loss allowed for).
void ExpectQuadrants(const QImage& image, const QColor (&expected)[4], int tolerance)
{
    for (int q = 0; q < 4; ++q)
        EXPECT_LE(ColourDistance(QuadrantColour(image, q), expected[q]), tolerance) << "quadrant " << q;
}

TLoadOptions Box(int width, int height)
{
    TLoadOptions options;
    options.BoxWidth = width;
    options.BoxHeight = height;
    return options;
}

}  // namespace

TEST(PictureForBox, EveryOrientationComesOutUprightInJpegPngAndTiff)
{
    TempDir dir;
    const QImage upright = Quadrants(64, 32);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QImage stored = StoredForOrientation(upright, orientation);
        const QString files[] = {PhotoJpeg(dir.Path(QStringLiteral("o%1.jpg").arg(orientation)), stored, orientation),
                                 PhotoPng(dir.Path(QStringLiteral("o%1.png").arg(orientation)), stored, orientation),
                                 PhotoTiff(dir.Path(QStringLiteral("o%1.tif").arg(orientation)), stored, orientation)};
        for (const QString& file : files) {
            SCOPED_TRACE(file.toStdString());
            const TLoadedPicture loaded = LoadPictureForBox(file, {});
            EXPECT_EQ(loaded.Orientation, orientation);
            EXPECT_EQ(loaded.FullSize, QSize(64, 32));
            ASSERT_EQ(loaded.Picture->Image().size(), QSize(64, 32));
            ExpectQuadrants(PixelsOf(loaded), QuadrantColours, 16);

            // Turned off: the pixels as stored, the orientation still told.
            TLoadOptions asStored;
            asStored.AutoRotate = false;
            const TLoadedPicture raw = LoadPictureForBox(file, asStored);
            EXPECT_EQ(raw.Orientation, orientation);
            EXPECT_EQ(raw.FullSize, stored.size());
            EXPECT_LE(ColourDistance(QuadrantColour(PixelsOf(raw), 0), QuadrantColour(stored, 0)), 16);
        }
        // The head alone tells the same upright size, its EXIF block before
        // the frame header or behind it.
        EXPECT_EQ(JpegUprightSize(files[0]), QSize(64, 32));
        const QString behind =
            WriteFile(dir.Path(QStringLiteral("b%1.jpg").arg(orientation)), ExifBehindTheFrame(ReadBytes(files[0])));
        EXPECT_EQ(JpegUprightSize(behind), QSize(64, 32)) << orientation;
        EXPECT_EQ(LoadPictureForBox(behind, {}).FullSize, QSize(64, 32)) << orientation;
    }
}

TEST(PictureForBox, ReducedDecodingCoversTheUprightBox)
{
    TempDir dir;
    // Stored 1024 x 768, shown 768 x 1024: 1/8 (96 x 128 upright) covers a
    // 96 x 128 box; judged on the stored size it would need 1/4.
    const QString photo = PhotoJpeg(dir.Path("portrait.jpg"), StoredForOrientation(Quadrants(768, 1024), 6), 6);
    const TLoadedPicture loaded = LoadPictureForBox(photo, Box(96, 128));
    // The scale is a power of two: 3 stands for 1/8, and 768 / 8 = 96 and 1024 / 8 = 128 fill the
    // box exactly. FullSize still tells the size before the reduction.
    EXPECT_EQ(loaded.JpegScale, 3);
    EXPECT_EQ(loaded.FullSize, QSize(768, 1024));
    EXPECT_EQ(loaded.Picture->Image().size(), QSize(96, 128));
    ExpectQuadrants(PixelsOf(loaded), QuadrantColours, 16);

    // A TIFF's reduced page of 100 x 75 stored, 75 x 100 upright, is the one for a 75 x 100 box.
    const QString scan =
        PhotoTiff(dir.Path("portrait.tif"), StoredForOrientation(Quadrants(150, 200), 6), 6, {{100, 75}, {40, 30}});
    // The smaller page is 30 x 40 upright and cannot cover the box, and the full page is twice as
    // large as needed. Judged as stored, the 100 x 75 page would seem too low for a height of 100.
    const TLoadedPicture page = LoadPictureForBox(scan, Box(75, 100));
    EXPECT_EQ(page.FullSize, QSize(150, 200));
    EXPECT_EQ(page.Picture->Image().size(), QSize(75, 100));
    ExpectQuadrants(PixelsOf(page), QuadrantColours, 16);
}

TEST(PictureForBox, EmbeddedProfileIsConvertedToSrgbOrKept)
{
    TempDir dir;
    // Converting amounts to exchanging the red and green values: (230, 220, 30) is shown as (220,
    // 230, 30), and blue stays. The profile's 2.2 curve is not quite sRGB's, which the tolerance
    // of 16 absorbs.
    const QByteArray profile = SwappedPrimariesProfile();
    // In that profile's colours, red is sRGB's green and green sRGB's red.
    const QColor shown[4] = {QColor(30, 220, 30), QColor(200, 30, 30), QuadrantColours[2], QColor(220, 230, 30)};
    const QImage pixels = Quadrants(64, 48);
    const QString files[] = {PhotoJpeg(dir.Path("p.jpg"), pixels, 0, profile),
                             PhotoPng(dir.Path("p.png"), pixels, 0, profile)};
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        TLoadOptions convert;
        // Metadata is asked for so that the empty profile below comes from the conversion and not
        // from blocks left unread.
        convert.ReadMetadata = true;
        const TLoadedPicture converted = LoadPictureForBox(file, convert);
        ExpectQuadrants(PixelsOf(converted), shown, 16);
        EXPECT_TRUE(converted.Metadata.IccProfile.isEmpty()) << "converted: nothing left to embed";

        TLoadOptions keep;
        // ReadMetadata stays off, yet the profile must come back: without it the unconverted
        // pixels could not be shown in their right colours.
        keep.ConvertToSrgb = false;
        const TLoadedPicture kept = LoadPictureForBox(file, keep);
        ExpectQuadrants(PixelsOf(kept), QuadrantColours, 16);
        EXPECT_EQ(kept.Metadata.IccProfile, profile);
    }

    // A broken profile is no profile: the pixels are taken as sRGB.
    const QString broken = PhotoJpeg(dir.Path("broken.jpg"), pixels, 0, QByteArray(200, 'x'));
    ExpectQuadrants(PixelsOf(LoadPictureForBox(broken, {})), QuadrantColours, 16);
}

TEST(PictureForBox, MetadataBlocksOfJpegAndPng)
{
    TempDir dir;
    const QByteArray exif = ExifWithOrientation(3);
    const QByteArray xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    // The 10 bytes are the tag marker 1C, record 2, dataset 74 hex (116), the length 00 05 and
    // five letters. The length is passed explicitly because the data contains a zero byte, where a
    // C string would end.
    const QByteArray iim("\x1C\x02\x74\x00\x05Vigna", 10);  // 2:116 Copyright Notice
    // The 22 bytes are the signature with its zero (14), 8BIM (4), the resource number 0404 (2)
    // and an empty padded name (2). The four bytes after them give the size of the IPTC data, 10,
    // which is even and needs no padding.
    const QByteArray photoshop = QByteArray("Photoshop 3.0\0" "8BIM\x04\x04\0\0", 22) +
                                 QByteArray("\0\0\0\x0A", 4) + iim;
    const QByteArray profile = SwappedPrimariesProfile();
    QByteArray jpeg = ReadBytes(PhotoJpeg(dir.Path("m.jpg"), Quadrants(16, 16), 0, profile));
    // Each segment goes in right after SOI, so the file ends up with EXIF first, then XMP, then
    // the Photoshop block, then what the encoder wrote. The loader has to tell the two APP1
    // segments apart by their prefixes.
    jpeg = WithJpegSegment(jpeg, 0xED, photoshop);
    jpeg = WithJpegSegment(jpeg, 0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + xmp);
    jpeg = WithJpegSegment(jpeg, 0xE1, QByteArray("Exif\0\0", 6) + exif);
    // Orientation 3 makes the PNG carry the same EXIF bytes as the JPEG, so both are compared with
    // one block.
    QByteArray png = ReadBytes(PhotoPng(dir.Path("m.png"), Quadrants(16, 16), 3, profile));
    // The keyword of 17 letters is followed by five zeros: its end, no compression, the
    // compression method, an empty language and an empty translated keyword.
    png = WithPngChunk(png, "iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + xmp);

    TLoadOptions options;
    options.ReadMetadata = true;
    // A converted picture would come without its profile, and the comparisons with it below would
    // fail.
    options.ConvertToSrgb = false;
    // The finished file replaces the plain one of the same name, and the last check loads it again
    // with default options.
    const TLoadedPicture fromJpeg = LoadPictureForBox(WriteFile(dir.Path("m.jpg"), jpeg), options);
    EXPECT_EQ(fromJpeg.Metadata.Exif, exif);
    EXPECT_EQ(fromJpeg.Metadata.Xmp, xmp);
    EXPECT_EQ(fromJpeg.Metadata.Iptc, iim);
    EXPECT_EQ(fromJpeg.Metadata.IccProfile, profile);
    EXPECT_EQ(fromJpeg.Orientation, 3);
    const TLoadedPicture fromPng = LoadPictureForBox(WriteFile(dir.Path("m.png"), png), options);
    EXPECT_EQ(fromPng.Metadata.Exif, exif);
    EXPECT_EQ(fromPng.Metadata.Xmp, xmp);
    EXPECT_EQ(fromPng.Metadata.IccProfile, profile);

    // Not asked for: nothing but what the options still need.
    EXPECT_TRUE(LoadPictureForBox(dir.Path("m.jpg"), {}).Metadata.Exif.isEmpty());
}

TEST(PictureForBox, TransparencyKeptWhenAskedElseOverWhite)
{
    TempDir dir;
    QImage rgba(4, 2, QImage::Format_ARGB32);
    // The transparent pixels hide pure blue, so a loader that merely dropped the alpha channel
    // would show blue instead of white.
    rgba.fill(qRgba(0, 0, 255, 0));
    rgba.setPixel(0, 0, qRgba(200, 0, 0, 255));
    const QString file = WriteFile(dir.Path("a.png"), [&] {
        // EncodePng writes RGB only: the alpha channel goes in through Qt's writer.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        rgba.save(&buffer, "PNG");
        return bytes;
    }());
    TLoadOptions keep;
    keep.KeepAlpha = true;
    const TLoadedPicture kept = LoadPictureForBox(file, keep);
    EXPECT_TRUE(kept.HasAlpha);
    // PNG is lossless, so the opaque pixel must come back exactly.
    EXPECT_EQ(kept.Picture->Image().pixel(0, 0), qRgba(200, 0, 0, 255));
    EXPECT_EQ(qAlpha(kept.Picture->Image().pixel(1, 0)), 0);

    const TLoadedPicture flat = LoadPictureForBox(file, {});
    EXPECT_FALSE(flat.HasAlpha);
    EXPECT_EQ(flat.Picture->PixelFormat(), TPixelFormat::pf32bit);
    // With an alpha of 0 nothing of the blue is left over the white: 255, 255, 255.
    EXPECT_EQ(PixelsOf(flat).pixel(1, 0), qRgb(255, 255, 255));
}

TEST(PictureForBox, Errors)
{
    TempDir dir;
    // The kind of exception tells how far loading got: the file could not be opened, its contents
    // are no picture, or the header was read and the data after it failed.
    EXPECT_THROW(LoadPictureForBox(dir.Path("gone.jpg"), {}), EFOpenError);
    EXPECT_THROW(LoadPictureForBox(WriteFile(dir.Path("t.jpg"), "just words"), {}), EReadError);
    // A readable header, then damaged data: a progressive file whose second
    // scan has no component.
    JpegEncodeOptions progressive;
    progressive.Progressive = true;
    QByteArray jpeg = JpegEncode(Quadrants(64, 64), progressive);
    // The second search starts past the first scan marker and so finds the next one. After the
    // marker's two bytes and a length of two bytes, offset 4 holds the number of components in
    // that scan.
    jpeg[jpeg.indexOf("\xFF\xDA", jpeg.indexOf("\xFF\xDA") + 2) + 4] = 0;
    EXPECT_THROW(LoadPictureForBox(WriteFile(dir.Path("d.jpg"), jpeg), {}), EDamagedPicture);
}
