// The quick PNG path gives the stored pixels for the kinds it takes, leaves
// every other file and every fault to libpng, and gives the file's bytes back
// as they were.
#include "base/Errors.h"
#include "imaging/formats/PngCodec.h"
#include "imaging/formats/PngDirect.h"
#include "tests/PhotoFixtures.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <zlib.h>

namespace {

// Noise over gradients, with some flat runs: every filter has work to do.
QByteArray Pixels(int width, int height, int bpp, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray pixels(qsizetype(width) * height * bpp, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < bpp; ++c) {
                const int flat = (x / 8) % 3 == 0 ? 0 : random.bounded(-40, 41);
                pixels[(qsizetype(y) * width + x) * bpp + c] = char((x * 7 + y * 3 + c * 60 + flat) & 255);
            }
    return pixels;
}

int PaethOf(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Row Y filtered with Filter, as an encoder stores it (filter type first).
QByteArray FilterRow(const QByteArray& pixels, int width, int bpp, int y, int filter)
{
    const qsizetype n = qsizetype(width) * bpp;
    auto at = [&](int row, qsizetype i) { return row < 0 || i < 0 ? 0 : int(uchar(pixels[row * n + i])); };
    QByteArray out(1, char(filter));
    for (qsizetype i = 0; i < n; ++i) {
        const int x = at(y, i), a = at(y, i - bpp), b = at(y - 1, i), c = at(y - 1, i - bpp);
        const int predicted[] = {0, a, b, (a + b) / 2, PaethOf(a, b, c)};
        out += char((x - (filter <= 4 ? predicted[filter] : 0)) & 255);
    }
    return out;
}

struct Png {
    int width = 0, height = 0;
    bool alpha = false;
    QByteArray pixels;  // as stored: RGB or RGBA
    QByteArray file;
};

struct Options {
    int idatSize = 1 << 20;  // the compressed data is cut into chunks of this size
    int filter = -1;  // -1: each row the next filter type in turn
    QByteArray afterIdat;  // chunks between the last IDAT and IEND
    QByteArray zlibTail;  // bytes after the zlib stream
};

Png MakePng(int width, int height, bool alpha, const Options& options = {})
{
    Png png{width, height, alpha, Pixels(width, height, alpha ? 4 : 3, quint32(width * 31 + height)), {}};
    QByteArray filtered;
    for (int y = 0; y < height; ++y)
        filtered += FilterRow(png.pixels, width, alpha ? 4 : 3, y, options.filter >= 0 ? options.filter : y % 5);
    QByteArray zlib(qsizetype(compressBound(uLong(filtered.size()))), '\0');
    uLongf size = uLongf(zlib.size());
    compress2(reinterpret_cast<Bytef*>(zlib.data()), &size, reinterpret_cast<const Bytef*>(filtered.constData()),
              uLong(filtered.size()), 9);
    zlib.resize(qsizetype(size));
    zlib += options.zlibTail;
    const QByteArray header =
        BigEndian32(quint32(width)) + BigEndian32(quint32(height)) + char(8) + char(alpha ? 6 : 2) + QByteArray(3, '\0');
    png.file = QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header);
    for (qsizetype at = 0; at < zlib.size(); at += options.idatSize)
        png.file += PngChunk("IDAT", zlib.mid(at, options.idatSize));
    png.file += options.afterIdat + PngChunk("IEND", {});
    return png;
}

constexpr qsizetype kFirstIdat = 8 + 25;  // signature and IHDR

// What the decoders give: red and blue swapped into Qt's byte order.
void ExpectStoredPixels(const QImage& image, const Png& png)
{
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(png.width, png.height));
    ASSERT_EQ(image.format(), png.alpha ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    const int bpp = png.alpha ? 4 : 3;
    for (int y = 0; y < png.height; ++y) {
        QByteArray expected = png.pixels.mid(qsizetype(y) * png.width * bpp, qsizetype(png.width) * bpp);
        for (qsizetype i = 0; i < expected.size(); i += bpp)
            std::swap(expected[i], expected[i + 2]);
        ASSERT_EQ(QByteArray(reinterpret_cast<const char*>(image.constScanLine(y)), expected.size()), expected)
            << "row " << y;
    }
}

TEST(PngDirect, GivesTheStoredPixelsForEveryFilterAndLayout)
{
    // Widths whose rows are and are not a multiple of four bytes; one IDAT or many.
    const QSize sizes[] = {{1, 1}, {7, 5}, {333, 47}, {64, 64}};
    for (const QSize size : sizes)
        for (bool alpha : {false, true})
            for (int idatSize : {1 << 20, 97})
                for (int filter : {-1, 0, 1, 2, 3, 4}) {
                    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " alpha " << alpha
                                                    << " idat " << idatSize << " filter " << filter);
                    Options options;
                    options.idatSize = idatSize;
                    options.filter = filter;
                    const Png png = MakePng(size.width(), size.height(), alpha, options);
                    QByteArray file = png.file;
                    ExpectStoredPixels(DecodePngPixels(file, kFirstIdat, png.width, png.height, alpha), png);
                    EXPECT_EQ(file, png.file) << "the file's bytes are put back";
                    if (!alpha)  // through the reader's front door too (transparency is handled beyond)
                        ExpectStoredPixels(DecodePng(png.file, true, nullptr), png);
                }
}

TEST(PngDirect, PassesOverTextAfterThePixels)
{
    Options options;
    options.afterIdat = PngChunk("tEXt", QByteArray("Comment\0late", 12)) + PngChunk("tIME", QByteArray(7, '\1'));
    const Png png = MakePng(40, 30, false, options);
    QByteArray file = png.file;
    ExpectStoredPixels(DecodePngPixels(file, kFirstIdat, png.width, png.height, false), png);
}

// Each file the quick path leaves to libpng; libpng then decides as before.
TEST(PngDirect, LeavesEveryOtherFileToLibpng)
{
    enum Outcome { Decodes, Fails };
    struct Case {
        const char* name;
        std::function<QByteArray()> make;
        Outcome withLibpng;
    };
    Options small;
    small.idatSize = 500;
    const Png good = MakePng(120, 40, false, small);
    // A byte of the chunk starting at Chunk changed, its checksum made right again.
    auto change = [](QByteArray file, qsizetype chunk, qsizetype at, char value) {
        file[at] = value;
        const qsizetype length = qsizetype(qFromBigEndian<quint32>(file.constData() + chunk));
        return file.replace(chunk, length + 12, PngChunk(file.mid(chunk + 4, 4), file.mid(chunk + 8, length)));
    };
    auto with = [&](Options o) { return MakePng(good.width, good.height, false, o).file; };
    const qsizetype secondIdat = kFirstIdat + 12 + 500;
    const Case cases[] = {
        {"a damaged IDAT checksum",
         [&] {
             QByteArray file = good.file;
             file[kFirstIdat + 8 + 500] = char(file[kFirstIdat + 8 + 500] ^ 1);
             return file;
         },
         Fails},
        {"damaged compressed data", [&] { return change(good.file, secondIdat, secondIdat + 18, '\xff'); }, Fails},
        {"the file cut in its pixels", [&] { return good.file.left(secondIdat + 100); }, Fails},
        {"no IEND", [&] { return good.file.chopped(12); }, Fails},
        {"an iTXt after the pixels",
         [&] {
             Options o = small;
             o.afterIdat = PngChunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0<x/>", 26));
             return with(o);
         },
         Decodes},
        {"a filter type beyond Paeth",
         [&] {
             Options o = small;
             o.filter = 5;
             return with(o);
         },
         Fails},
        {"bytes after the compressed stream",
         [&] {
             Options o = small;
             o.zlibTail = "tail";
             return with(o);
         },
         Decodes},
        // 0x68 0x81: deflate with a 16 KB window, and the header's check for it.
        {"a window below 32 KB declared",
         [&] { return change(change(good.file, kFirstIdat, kFirstIdat + 8, 0x68), kFirstIdat, kFirstIdat + 9, '\x81'); },
         Decodes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bad = c.make();
        QByteArray file = bad;
        EXPECT_TRUE(DecodePngPixels(file, kFirstIdat, good.width, good.height, false).isNull());
        EXPECT_EQ(file, bad) << "the file's bytes are put back";
        if (c.withLibpng == Fails)
            EXPECT_THROW(DecodePng(bad), EReadError);
        else
            EXPECT_FALSE(DecodePng(bad).isNull());
    }
}

}  // namespace
