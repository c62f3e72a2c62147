// Pictures with alpha keep it from reading through resizing into PNG and GIF,
// without fringes; formats without alpha get it composed over white; screens
// show it over a checkerboard.
#include "imaging/core/Bitmap.h"
#include "imaging/formats/BmpCodec.h"
#include "imaging/core/Checkerboard.h"
#include "imaging/formats/JpegImage.h"
#include "imaging/ops/PictureOps.h"
#include "imaging/formats/GifCodec.h"
#include "imaging/formats/GifImage.h"
#include "imaging/formats/JpegCodec.h"
#include "imaging/formats/PngCodec.h"
#include "imaging/formats/PngImage.h"
#include "tests/TestUtil.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Builds small pictures in memory with known pixels, sends them through the program's encoders,
// decoders and resizing, and compares what comes back pixel by pixel. The red block on hidden
// green is the common source for the decoder, resize and batch tool tests, because a wrong blend
// shows up there as a wrong colour and not just a wrong alpha. Decoders take a flag that asks them
// to keep alpha, so most checks decode with it on to see what the encoder really stored. Each test
// makes its own pictures and temporary folder, so their order does not matter.
constexpr QRgb Clear = 0;  // fully transparent

// A tiny RGBA picture: an opaque red disc-like block on a transparent ground
// whose hidden colour is pure green. Resampling with straight alpha lets that
// green bleed into the block's edges; premultiplied, it never shows.
QImage RedOnHiddenGreen()
{
    // The block covers 3 to 8 on both axes, leaving a transparent border three pixels wide. Tests
    // rely on that border: row 0 and the corner must be fully transparent, and still are at 7x7 or
    // 8x8.
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(qRgba(0, 255, 0, 0));
    for (int y = 3; y < 9; ++y)
        for (int x = 3; x < 9; ++x)
            image.setPixel(x, y, qRgba(255, 0, 0, 255));
    return image;
}


// A 40-byte-header BMP with alpha bit fields, one row of 32-bit pixels.
QByteArray AlphaBmp(const std::vector<quint32>& pixels)
{
    auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    // Pixels of 32 bits fill a row to a multiple of four bytes by themselves, so the body needs no
    // row padding.
    QByteArray body;
    for (quint32 p : pixels)
        body += le32(p);
    // File header, info header and four masks of four bytes: pixels start at 70, so two pixels
    // give a file of 78 bytes. Adding or dropping a mask means changing the 16 here.
    const quint32 offset = 14 + 40 + 16;
    QByteArray file = "BM" + le32(offset + quint32(body.size())) + le32(0) + le32(offset);
    file += le32(40) + le32(quint32(pixels.size())) + le32(1) + le16(1) + le16(32) + le32(6) + le32(quint32(body.size())) +
            le32(2835) + le32(2835) + le32(0) + le32(0);
    // Masks in the order red, green, blue, alpha. With them 0x80FF0040 reads as alpha 128, red
    // 255, green 0, blue 64.
    file += le32(0xFF0000) + le32(0xFF00) + le32(0xFF) + le32(0xFF000000);
    return file + body;
}

std::vector<QRgb> Row0(const QImage& image)
{
    std::vector<QRgb> row;
    for (int x = 0; x < image.width(); ++x)
        row.push_back(image.pixel(x, 0));
    return row;
}

// Every pixel that shows at all is red: no trace of the hidden green, no dark
// edge. Smooth: some edge pixels are expected partly transparent.
void ExpectNoFringe(const QImage& image, bool smooth)
{
    // A fatal assertion leaves only this helper; the calling test goes on with its next line.
    ASSERT_EQ(image.format(), QImage::Format_ARGB32);
    int partial = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The colour of a fully transparent pixel is never seen, so hidden green is allowed to
            // survive there.
            if (qAlpha(p) == 0)
                continue;
            partial += qAlpha(p) < 255;
            // The margins allow for rounding only. An edge pixel mixed half from red and half from
            // hidden green would come out near (127, 127, 0) with straight alpha and fail both
            // checks; with premultiplied alpha it stays (255, 0, 0) at half opacity.
            EXPECT_GE(qRed(p), 250) << x << "," << y << " alpha " << qAlpha(p);
            EXPECT_LE(qGreen(p), 4) << x << "," << y << " alpha " << qAlpha(p);
        }
    if (smooth) {
        EXPECT_GT(partial, 0) << "the edges were expected to be partly transparent";
    }
}

}  // namespace

TEST(Transparency, ReadersKeepAlphaOnlyWhenAsked)
{
    // One entry each of partial, full and no opacity, so a reader that treats palette alpha as all
    // or nothing fails on the first pixel.
    QImage indexed(3, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(255, 0, 64, 128), qRgb(1, 2, 3), qRgba(9, 9, 9, 0)});
    indexed.scanLine(0)[0] = 0;
    indexed.scanLine(0)[1] = 1;
    indexed.scanLine(0)[2] = 2;
    QImage greyAlpha(2, 1, QImage::Format_ARGB32);
    greyAlpha.setPixel(0, 0, qRgba(80, 80, 80, 64));
    greyAlpha.setPixel(1, 0, qRgba(200, 200, 200, 255));
    QImage opaqueRgba(2, 1, QImage::Format_ARGB32);
    opaqueRgba.fill(qRgba(10, 20, 30, 255));
    QImage gifSource(3, 1, QImage::Format_ARGB32);
    gifSource.setPixel(0, 0, qRgb(200, 10, 10));
    gifSource.setPixel(1, 0, Clear);
    gifSource.setPixel(2, 0, qRgb(10, 10, 200));

    struct Case {
        const char* name;
        // The lambdas hold the pictures above by reference and encode them afresh on each call;
        // the argument is the decoder's wish to keep alpha.
        std::function<QImage(bool)> decode;
        // Must hold one entry per column of the picture, since the comparison below indexes it by
        // column.
        std::vector<QRgb> kept;  // straight alpha; empty: no alpha to keep
    } cases[] = {
        {"PNG RGBA", [&](bool k) { return DecodePng(QtPng(RedOnHiddenGreen()), k, nullptr); },
         std::vector<QRgb>(12, Clear)},
        {"PNG palette with tRNS", [&](bool k) { return DecodePng(QtPng(indexed), k, nullptr); },
         {qRgba(255, 0, 64, 128), qRgb(1, 2, 3), qRgba(9, 9, 9, 0)}},
        {"PNG grey and alpha",
         [&](bool k) { return DecodePng(QtPng(greyAlpha.convertToFormat(QImage::Format_ARGB32)), k, nullptr); },
         {qRgba(80, 80, 80, 64), qRgb(200, 200, 200)}},
        {"PNG RGBA all opaque", [&](bool k) { return DecodePng(QtPng(opaqueRgba), k, nullptr); }, {}},
        {"GIF transparent index", [&](bool k) { return DecodeGif(EncodeGif(gifSource), k); },
         {qRgb(200, 10, 10), Clear, qRgb(10, 10, 200)}},
        {"BMP 32 bit with alpha", [&](bool k) { return DecodeBmp(AlphaBmp({0x80FF0040, 0x00123456}), k); },
         {qRgba(255, 0, 64, 128), qRgba(0x12, 0x34, 0x56, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.decode(false).hasAlphaChannel());
        const QImage kept = c.decode(true);
        if (c.kept.empty()) {
            EXPECT_FALSE(kept.hasAlphaChannel()) << "an all-opaque picture takes the opaque path";
            continue;
        }
        ASSERT_EQ(kept.format(), QImage::Format_ARGB32);
        // A decoded pixel takes the expected value only when both are fully transparent. If the
        // decoder made it visible, it stays as decoded and the row comparison fails.
        std::vector<QRgb> row = Row0(kept);
        // Fully transparent pixels may carry any colour.
        for (size_t i = 0; i < row.size(); ++i)
            if (qAlpha(c.kept[i]) == 0)
                row[i] = qAlpha(row[i]) == 0 ? c.kept[i] : row[i];
        EXPECT_EQ(row, c.kept);
    }
}

TEST(Transparency, ResizedIntoPngAndGifWithoutFringes)
{
    TempDir dir;
    const QString source = WriteFile(dir.Path("rgba.png"), QtPng(RedOnHiddenGreen()));
    TBitmap loaded;
    loaded.SetImage(DecodePng(ReadBytes(source), true, nullptr));
    // Without alpha in the source, the resize checks below would say nothing about transparency.
    ASSERT_TRUE(loaded.HasAlpha());

    for (int method : {1, 5, 6, 7}) {  // Box, B-Spline, Lanczos3, Mitchell
        SCOPED_TRACE(method);
        TPNGImage png;
        ResizeToBox(loaded, png, 7, 7, method);
        const QImage back = DecodePng(png.SaveToBytes(), true, nullptr);
        EXPECT_EQ(back.size(), QSize(7, 7));
        EXPECT_EQ(qAlpha(back.pixel(0, 0)), 0);
        EXPECT_GE(qAlpha(back.pixel(3, 3)), 240);
        // Box is not required to give partly transparent edges, but its visible pixels must still
        // be pure red.
        ExpectNoFringe(back, method != 1);

        TGIFImage gif;
        ResizeToBox(loaded, gif, 7, 7, method);
        const QImage shown = DecodeGif(gif.SaveToBytes(), true);
        ASSERT_EQ(shown.format(), QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x) {
                const QRgb p = shown.pixel(x, y);
                EXPECT_TRUE(qAlpha(p) == 0 || (qAlpha(p) == 255 && qGreen(p) <= 4)) << x << "," << y;
                // One transparent entry: what was below half opacity, nothing else.
                EXPECT_EQ(qAlpha(p) == 0, qAlpha(back.pixel(x, y)) < 128) << x << "," << y;
            }
    }
    // The plain stretch keeps alpha too.
    TPNGImage stretched;
    // Exactly half the size: pixel (3, 3) stands for source pixels 6 and 7, well inside the block,
    // so its red can be compared exactly.
    ResizeToBox(loaded, stretched, 6, 6, 0);
    const QImage back = DecodePng(stretched.SaveToBytes(), true, nullptr);
    EXPECT_EQ(qAlpha(back.pixel(0, 0)), 0);
    EXPECT_EQ(back.pixel(3, 3), qRgb(255, 0, 0));
}

TEST(Transparency, GifOfManyColoursKeepsOneTransparentEntry)
{
    // More than 256 colours: the quantizer's path.
    QImage image = Gradient(40, 40).convertToFormat(QImage::Format_ARGB32);
    // Outside a circle around (20, 20) the alpha alternates between 0 and 100 by column. Both lie
    // below 128, so both must end up in the transparent entry, and neither may show its green.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if ((x - 20) * (x - 20) + (y - 20) * (y - 20) > 300)
                image.setPixel(x, y, qRgba(0, 255, 0, x % 2 ? 0 : 100));
    const QImage back = DecodeGif(EncodeGif(image), true);
    ASSERT_EQ(back.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(qAlpha(back.pixel(x, y)) == 0, qAlpha(image.pixel(x, y)) < 128) << x << "," << y;
}

// Photos whose colours fill a whole palette: a single clear pixel still gets
// its transparent entry, and a picture with alpha but no pixel below half
// opacity needs none (both failed: "no palette entry left for transparency").
TEST(Transparency, GifOfAFullPaletteStillKeepsItsClearPixels)
{
    const struct {
        const char* Name;
        int Alpha;  // of every pixel but the corner
        int Corner;
    } cases[] = {{"one clear pixel", 255, 0}, {"none below half", 153, 153}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QImage image = Gradient(200, 150).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                const QRgb p = image.pixel(x, y);
                image.setPixel(x, y, qRgba(qRed(p), qGreen(p), qBlue(p), x == 0 && y == 0 ? c.Corner : c.Alpha));
            }
        const QImage back = DecodeGif(EncodeGif(image), true);
        // In the second case the corner has alpha 153 like the rest, so it must come back opaque.
        EXPECT_EQ(qAlpha(back.pixel(0, 0)) == 0, c.Corner < 128);
        // GIF has no partial opacity: 153 is rounded up to fully opaque.
        EXPECT_EQ(qAlpha(back.pixel(100, 75)), 255);
    }
}

TEST(Transparency, JpegAndBmpComposeOverWhite)
{
    QImage half(2, 1, QImage::Format_ARGB32);
    half.setPixel(0, 0, qRgba(255, 0, 64, 128));
    half.setPixel(1, 0, qRgba(0, 0, 0, 0));
    TBitmap bitmap;
    bitmap.SetImage(half);
    ASSERT_TRUE(bitmap.HasAlpha());
    // Alpha 128 leaves 127 parts of 255 for the white: green is 0 + 127, blue is (64 * 128 + 255 *
    // 127) / 255 = 159, and red is 255 in both layers. The second pixel is transparent black and
    // must turn pure white.
    const std::vector<QRgb> overWhite{qRgb(255, 127, 159), qRgb(255, 255, 255)};
    EXPECT_EQ(Row0(DecodeBmp(bitmap.SaveToBytes())), overWhite);

    QImage wide(16, 16, QImage::Format_ARGB32);  // JPEG: big enough to judge its colours
    // The hidden colour is black, so merely dropping the alpha would give values near 0 where
    // white is expected. The margin of 5 allows for JPEG's losses.
    wide.fill(Clear);
    TIJpeg jpeg;
    TBitmap source;
    source.SetImage(wide);
    jpeg.Assign(&source);
    const QImage decoded = JpegDecode(jpeg.SaveToBytes(), 0);
    EXPECT_GE(qGreen(decoded.pixel(8, 8)), 250);
    EXPECT_GE(qBlue(decoded.pixel(8, 8)), 250);
}

TEST(Transparency, ScreensShowAlphaOverACheckerboard)
{
    QImage image(2 * CheckerSquare, 2 * CheckerSquare, QImage::Format_ARGB32);
    image.fill(Clear);
    // Set one pixel in from the corner of the top right square, so the corner itself still shows
    // the bare board. Black at half opacity should halve the dark square's value.
    image.setPixel(CheckerSquare + 1, 1, qRgba(0, 0, 0, 128));
    const QImage shown = OverCheckerboard(image);
    EXPECT_FALSE(shown.hasAlphaChannel());
    EXPECT_EQ(shown.pixel(0, 0), CheckerLight);
    EXPECT_EQ(shown.pixel(CheckerSquare, 0), CheckerDark);
    EXPECT_EQ(shown.pixel(0, CheckerSquare), CheckerDark);
    EXPECT_EQ(shown.pixel(CheckerSquare, CheckerSquare), CheckerLight);
    EXPECT_NEAR(qRed(shown.pixel(CheckerSquare + 1, 1)), qRed(CheckerDark) / 2, 2);
    const QImage opaque = Gradient(5, 5);
    // A picture without alpha must come through with the same pixels, with no board mixed in.
    EXPECT_EQ(OverCheckerboard(opaque), opaque);
}

TEST(Transparency, BatchToolKeepsItWhereTheFormatHoldsIt)
{
    TempDir dir;
    const QString source = WriteFile(dir.Path("rgba.png"), QtPng(RedOnHiddenGreen()));
    for (const char* mode : {"thumbs", "convert", "resize"}) {
        for (const char* format : {"png", "gif", "jpg", "bmp"}) {
            SCOPED_TRACE(std::string(mode) + " " + format);
            // Each mode and format writes to a folder of its own, such as "thumbspng", so no run
            // can find another's output.
            const QString out = dir.Path(QString(mode) + format);
            const TToolRun run = RunTool({mode, "--format", format, "--size", "8x8", source, "-o", out});
            ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
            const QString prefix = QString(mode) == "thumbs" ? "TN-" : "";
            const QByteArray file = ReadBytes(out + "/" + prefix + "rgba." + format);
            const QString f(format);
            // BMP is read with alpha asked for, so an alpha channel left in the written file would
            // be noticed below.
            const QImage image = f == "png" ? DecodePng(file, true, nullptr)
                                 : f == "gif" ? DecodeGif(file, true)
                                 : f == "bmp" ? DecodeBmp(file, true)
                                              : JpegDecode(file, 0).convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(image.isNull());
            const QRgb corner = image.pixel(0, 0);
            if (f == "png" || f == "gif") {
                EXPECT_EQ(qAlpha(corner), 0);
                if (f == "png")
                    ExpectNoFringe(image, QString(mode) != "convert");
            } else {
                EXPECT_FALSE(image.hasAlphaChannel());
                EXPECT_GE(qGreen(corner), 245);  // white, not the hidden green alone
                // Blue tells the two apart: white and the hidden green both have green at 255, but
                // the hidden green has no blue.
                EXPECT_GE(qBlue(corner), 245);
            }
        }
    }
}
