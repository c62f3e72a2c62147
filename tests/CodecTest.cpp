// The BMP, PNG and GIF codecs: round trips, hand-made files with exact
// expected pixels, and the damaged files each reader must refuse.
#include "imaging/core/Bitmap.h"
#include "imaging/formats/BmpCodec.h"
#include "imaging/formats/JpegImage.h"
#include "imaging/formats/GifCodec.h"
#include "imaging/formats/GifImage.h"
#include "imaging/formats/PictureFactory.h"
#include "imaging/formats/PngCodec.h"
#include "imaging/formats/PngImage.h"
#include "tests/PhotoFixtures.h"
#include "tests/TestUtil.h"

#include <QBuffer>
#include <QFile>
#include <QSet>
#include <QtEndian>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <functional>
#include <vector>

namespace {

// A failed open is recorded by EXPECT_TRUE but does not stop the caller, which then gets an empty
// array. That record matters for the refusal tests, because empty input could be refused as well
// and make an absent fixture look like a pass.
QByteArray Fixture(const QString& name)
{
    QFile file(TestData(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// The values are ints so that bytes above 127, such as 0xA0 or 255, can be listed plainly. The
// cast keeps the low eight bits.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b += char(v);
    return b;
}

// qToLittleEndian fixes the byte order whatever the host uses, so 0x8410 is written as 10 84. Le32
// and Be32 work the same way for four bytes.
QByteArray Le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray Le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray Be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// Pixels of a decoded picture as RGB values, row after row.
std::vector<QRgb> PixelsOf(const QImage& image)
{
    // Forcing the alpha byte to 255 lets an RGB32 picture be compared with a BGR888 one. Only the
    // colours count, so a caller that cares about the layout checks format() itself.
    std::vector<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixel(x, y) | 0xFF000000u);
    return pixels;
}

// The size comes first because the flat pixel lists of a 2 x 3 and a 3 x 2 picture could be equal.
// ASSERT_EQ leaves only this helper, so the calling test continues with its next statement.
void ExpectSamePixels(const QImage& got, const QImage& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(PixelsOf(got), PixelsOf(expected));
}

// Only the start of the message is compared, so a case may give a bare "Error reading BMP" or a
// longer text with the exact reason. Catching by reference also takes exceptions derived from
// EReadError. An exception of another type passes through and fails the test.
void ExpectReadError(const std::function<void()>& load, const std::string& messageStart)
{
    try {
        load();
        ADD_FAILURE() << "loaded without an error";
    } catch (const EReadError& e) {
        EXPECT_EQ(std::string(e.what()).substr(0, messageStart.size()), messageStart) << e.what();
    }
}

// A picture in the given layout with many different colours.
QImage Sample(int width, int height, QImage::Format format)
{
    return Gradient(width, height).convertToFormat(format);
}

// --- BMP -----------------------------------------------------------------------

struct BmpSpec {
    // The defaults follow the order in which cases need them, so a plain uncompressed picture
    // needs just size, depth and data. To reach the plane count, a case has to spell out the
    // palette, compression and masks before it.
    BmpSpec(int w, int h, int bits, QByteArray data, std::vector<QRgb> colours = {}, int compressionType = 0,
            std::vector<quint32> bitMasks = {}, int planeCount = 1)
        : width(w), height(h), bitCount(bits), compression(compressionType), masks(std::move(bitMasks)),
          palette(std::move(colours)), pixels(std::move(data)), planes(planeCount)
    {
    }
    int width;
    int height;  // negative: rows stored top down
    int bitCount;
    int compression;
    std::vector<quint32> masks;  // written after the header
    std::vector<QRgb> palette;
    // Written to the file as it stands, so a case supplies the row padding to four bytes itself,
    // or the run-length codes when compression is set.
    QByteArray pixels;
    int planes;
};

// Builds a 14-byte file header, a 40-byte info header, then masks, palette and pixel data. Nothing
// is checked for consistency, which is what lets the refusal tests describe impossible pictures
// with the same function.
QByteArray MakeBmp(const BmpSpec& s)
{
    QByteArray extra;
    for (quint32 m : s.masks)
        extra += Le32(m);
    // Palette entries are stored as blue, green, red and a zero byte, the reverse of the order in
    // which qRgb takes them.
    for (QRgb c : s.palette)
        extra += Bytes({qBlue(c), qGreen(c), qRed(c), 0});
    // The pixel data starts after both headers, the masks and the palette. Three masks without a
    // palette give 14 + 40 + 12 = 66; two palette entries without masks give 62.
    const quint32 offset = 14 + 40 + extra.size();
    // A negative height goes through the unsigned cast as two's complement, so -2 is stored as
    // 0xFFFFFFFE and reads back as -2. The palette count lands at file offset 46, where a refusal
    // case overwrites it.
    QByteArray info = Le32(40) + Le32(s.width) + Le32(static_cast<quint32>(s.height)) + Le16(s.planes) +
                      Le16(s.bitCount) + Le32(s.compression) + Le32(s.pixels.size()) + Le32(2835) + Le32(2835) +
                      Le32(static_cast<quint32>(s.palette.size())) + Le32(0);
    return "BM" + Le32(offset + s.pixels.size()) + Le32(0) + Le32(offset) + info + extra + s.pixels;
}

// Lists pixels from the top row down, whatever order the encoded file uses. The height is the
// count divided by the width, so the count must be a multiple of the width and the width must not
// be zero.
QImage Rows(int width, std::initializer_list<QRgb> pixels)
{
    const int height = static_cast<int>(pixels.size()) / width;
    QImage image(width, height, QImage::Format_RGB32);
    int i = 0;
    for (QRgb p : pixels) {
        image.setPixel(i % width, i / width, p);
        ++i;
    }
    return image;
}

const QRgb Red = qRgb(255, 0, 0);
const QRgb Green = qRgb(0, 255, 0);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb White = qRgb(255, 255, 255);

}  // namespace

TEST(BmpCodec, RoundTripKeepsPixelsLayoutAndRowOrder)
{
    for (QImage::Format format : {QImage::Format_BGR888, QImage::Format_RGB32}) {
        // With three bytes per pixel these widths leave 1, 2, 3, 0, 1 and 3 bytes of padding, so
        // every possible amount occurs.
        for (int width : {1, 2, 3, 4, 5, 7}) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", width " << width);
            const QImage source = Sample(width, 3, format);
            const QByteArray file = EncodeBmp(source);
            const int bytesPerPixel = format == QImage::Format_RGB32 ? 4 : 3;
            // Rows are padded to a multiple of four bytes: 5 pixels of 3 bytes are 15 bytes and
            // take 16. RGB32 rows need no padding.
            const int stride = (width * bytesPerPixel + 3) / 4 * 4;
            EXPECT_EQ(file.size(), 54 + stride * 3);
            // The 14-byte file header comes first, so offsets 22, 28 and 30 are the info header's
            // height, bit count and compression fields.
            EXPECT_EQ(qFromLittleEndian<quint16>(file.constData() + 28), bytesPerPixel * 8);
            EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + 22), 3) << "stored bottom up";
            EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 30), 0u) << "no compression";
            // The first stored row is the picture's last.
            EXPECT_EQ(file.mid(54, width * bytesPerPixel),
                      QByteArray(reinterpret_cast<const char*>(source.constScanLine(2)), width * bytesPerPixel));

            const QImage back = DecodeBmp(file);
            EXPECT_EQ(back.format(), format);
            ExpectSamePixels(back, source);
        }
    }
    // A null image has no pixels to store and must raise the write error rather than give an empty
    // file.
    EXPECT_THROW(EncodeBmp(QImage()), EWriteError);
}

// Each file is built by hand, so the reader is tested without the encoder. In the 1-bit case 0xA0
// is binary 1010 0000, whose top three bits are the indices 1 0 1. In the 555 case 0x7C1F holds
// red 31, green 0 and blue 31, which widen to 255, 0, 255.
TEST(BmpCodec, ReadsPalettesMasksRleAndTopDownRows)
{
    struct Case {
        const char* name;
        BmpSpec spec;
        // Top row first. In the RLE8 case the codes fill the bottom row as red, red, a skipped
        // pixel expected black, green. The upper row gets its three literals, and of the run of
        // five reds just one fits before the row ends.
        QImage expected;
    } cases[] = {
        // Bottom row first: indices 1 0 1, then 0 1 1.
        {"1 bit", {3, 2, 1, Bytes({0xA0, 0, 0, 0, 0x60, 0, 0, 0}), {Red, Blue}},
         Rows(3, {Red, Blue, Blue, Blue, Red, Blue})},
        // 5-6-5 channels widen to the full range: 16 of 31 is 132, 32 of 63 is 130.
        {"16 bit 565",
         {2, 1, 16, Le16(0xFFFF) + Le16(0x8410), {}, 3, {0xF800, 0x07E0, 0x001F}},
         Rows(2, {White, qRgb(132, 130, 132)})},
        {"16 bit default 555", {1, 1, 16, Le16(0x7C1F) + Le16(0)}, Rows(1, {qRgb(255, 0, 255)})},
        {"24 bit top down", {1, -2, 24, Bytes({1, 2, 3, 0, 4, 5, 6, 0})},
         Rows(1, {qRgb(3, 2, 1), qRgb(6, 5, 4)})},
        // Alpha 128 over white.
        {"32 bit with alpha",
         {2, 1, 32, Le32(0x80FF0040) + Le32(0x00123456), {}, 6, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
         Rows(2, {qRgb(255, 127, 159), White})},
        // Row 0: run of 2 red, skip 1, one green. Row 1: literal green red
        // green, then a run that overflows the row and is cut.
        {"RLE8",
         {4, 2, 8, Bytes({2, 1, 0, 2, 1, 0, 1, 2, 0, 0, 0, 3, 2, 1, 2, 0, 5, 1, 0, 1}), {Black, Red, Green}, 1},
         Rows(4, {Green, Red, Green, Red, Red, Red, Black, Green})},
        {"RLE8 filling its last row without an end code", {2, 1, 8, Bytes({2, 1}), {Black, Red}, 1},
         Rows(2, {Red, Red})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = DecodeBmp(MakeBmp(c.spec));
        // Files of 32 bits per pixel come back as RGB32; the other depths here, palettes included,
        // come back as BGR888.
        EXPECT_EQ(image.format(), c.spec.bitCount == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
        ExpectSamePixels(image, c.expected);
    }
}

// The suite's RLE-compressed picture is the same picture as its plain one.
TEST(BmpCodec, SuiteRlePictureMatchesThePlainOne)
{
    const QImage rle = DecodeBmp(Fixture("pal4rle.bmp"));
    const QImage plain = DecodeBmp(Fixture("pal4.bmp"));
    // The fixed size guards the comparison below, which two wrongly read but equal pictures would
    // also pass.
    EXPECT_EQ(plain.size(), QSize(127, 64));
    ExpectSamePixels(rle, plain);
}

TEST(BmpCodec, RefusesBrokenFiles)
{
    // Two pixels of three bytes make 6 bytes, padded to 8, so two rows take 16 and the file is 70
    // bytes. Cutting it to 30 ends inside the info header; dropping 6 leaves 10 of the 16 pixel
    // bytes.
    const QByteArray good = MakeBmp({2, 2, 24, QByteArray(16, '\x7f')});
    // The intact file has to load first; otherwise the cut copies below could be refused for some
    // reason other than their damage.
    ASSERT_NO_THROW(DecodeBmp(good));
    struct Case {
        const char* name;
        QByteArray bytes;
        // The absurd size expects a different text because that file also has too little data: the
        // message shows that the size limit was applied before the data was looked at. The RLE
        // case has one run that fills the first of two rows, unlike the accepted one-row file in
        // the test above.
        std::string message;
    } cases[] = {
        {"text starting with BM", "BMP Suite\nVersion 2.8\n\nThis is a set of Windows BMP image files.\n",
         "Error reading BMP"},
        {"header cut short", good.left(30), "Error reading BMP"},
        {"pixels cut short", good.left(good.size() - 6), "Error reading BMP"},
        {"two planes", MakeBmp({2, 2, 24, QByteArray(16, '\0'), {}, 0, {}, 2}),
         "Error reading BMP"},
        {"RLE stored top down",
         MakeBmp({2, -2, 8, Bytes({0, 1}), {Red}, 1}),
         "Error reading BMP"},
        {"palette larger than the file",
         MakeBmp({1, 1, 8, Bytes({0, 0, 0, 0}), {Red}}).replace(46, 4, Le32(0x12341234)),
         "Error reading BMP"},
        {"RLE data stopping before the last row", MakeBmp({2, 2, 8, Bytes({2, 1}), {Black, Red}, 1}),
         "Error reading BMP"},
        {"absurd size, refused before allocation", MakeBmp({70000, 70000, 24, Bytes({0})}),
         "Picture too large"},
        {"bmpsuite badbitcount", Fixture("badbitcount.bmp"), "Error reading BMP"},
        {"bmpsuite badwidth", Fixture("badwidth.bmp"), "Error reading BMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReadError([&] { DecodeBmp(c.bytes); }, c.message);
    }
}

// --- PNG -----------------------------------------------------------------------

namespace {

// A sound chunk, or one whose checksum is off by one bit.
QByteArray Chunk(const QByteArray& type, const QByteArray& data, bool goodCrc = true)
{
    // A PNG chunk ends with its checksum, so flipping the lowest bit of the last byte spoils the
    // checksum and leaves the length, type and data intact.
    QByteArray chunk = PngChunk(type, data);
    if (!goodCrc)
        chunk[chunk.size() - 1] = char(chunk[chunk.size() - 1] ^ 1);
    return chunk;
}

const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);
// A chunk is 4 bytes of length, 4 of type, its data and 4 of checksum. IHDR has 13 data bytes,
// hence 25; IEND has none, hence the 12 below.
constexpr int AfterIhdr = 8 + 25;  // signature and IHDR chunk
constexpr int IendSize = 12;


// A new QImage holds uninitialised memory, so fill must set every pixel of the single row, and the
// colour table too where the format uses one.
QImage Filled(QImage::Format format, int width, const std::function<void(QImage&)>& fill)
{
    QImage image(width, 1, format);
    fill(image);
    return image;
}

}  // namespace

TEST(PngCodec, RoundTripIsExactAndInterlacesWhenAsked)
{
    for (QImage::Format format : {QImage::Format_BGR888, QImage::Format_RGB32}) {
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << "format " << format << (interlaced ? ", interlaced" : ""));
            // Neither 37 nor 23 is a multiple of 8, so the interlacing pattern, which works in 8 x
            // 8 blocks, is cut at the right and bottom edges.
            const QImage source = Sample(37, 23, format);
            const QByteArray file = EncodePng(source, interlaced);
            ASSERT_TRUE(file.startsWith(PngSignature));
            EXPECT_EQ(file.mid(12, 4), "IHDR");
            // IHDR data starts at offset 16, after the 8-byte signature and the chunk's length and
            // type. The bit depth is therefore at 24, the colour type at 25 and the interlace
            // method at 28.
            EXPECT_EQ(file[8 + 8 + 8], 8) << "bit depth";
            EXPECT_EQ(file[8 + 8 + 9], 2) << "colour type RGB";
            EXPECT_EQ(file[8 + 8 + 12], interlaced ? 1 : 0) << "interlace method";
            const QImage back = DecodePng(file);
            // The file has no alpha channel, so an RGB32 source comes back as BGR888 too. That is
            // why the source's own format is not expected here, unlike in the BMP round trip.
            EXPECT_EQ(back.format(), QImage::Format_BGR888);
            ExpectSamePixels(back, source);
        }
    }
    EXPECT_THROW(EncodePng(QImage(), false), EWriteError);
}

TEST(PngCodec, ReadsEveryColourTypeAndComposesAlphaOverWhite)
{
    // For each channel the result is (value x 128 + 255 x 127) / 255: red stays 255, green 0
    // becomes 127, and blue 64 gives 40577 / 255, about 159.
    const QRgb halfRed = qRgb(255, 127, 159);  // (255, 0, 64) at alpha 128 over white
    struct Case {
        const char* name;
        QImage image;
        std::vector<QRgb> expected;
    } cases[] = {
        {"grey 8", Filled(QImage::Format_Grayscale8, 2, [](QImage& i) { i.scanLine(0)[0] = 0x10; i.scanLine(0)[1] = 0xF0; }),
         {qRgb(0x10, 0x10, 0x10), qRgb(0xF0, 0xF0, 0xF0)}},
        {"grey 16", Filled(QImage::Format_Grayscale16, 2, [](QImage& i) {
             // Samples are written as 16-bit numbers in the host's order. 0x1234 must come back as
             // 0x12, its high byte, once reduced to eight bits.
             auto* p = reinterpret_cast<quint16*>(i.scanLine(0));
             p[0] = 0x1234;
             p[1] = 0xFFFF;
         }),
         {qRgb(0x12, 0x12, 0x12), White}},
        {"grey 1", Filled(QImage::Format_Mono, 3, [](QImage& i) {
             i.setColorTable({Black, White});
             // Clears the uninitialised row to index 0, black, before the middle pixel is set to
             // index 1, white.
             i.fill(0);
             i.setPixel(1, 0, 1);
         }),
         {Black, White, Black}},
        {"RGB 8", Filled(QImage::Format_RGB888, 2, [](QImage& i) {
             i.setPixel(0, 0, qRgb(1, 2, 3));
             i.setPixel(1, 0, qRgb(250, 251, 252));
         }),
         {qRgb(1, 2, 3), qRgb(250, 251, 252)}},
        {"RGB 16", Filled(QImage::Format_RGBX64, 1, [](QImage& i) {
             // setPixelColor with a 64-bit colour keeps all 16 bits of each channel, while
             // setPixel takes 8-bit channels and would lose the low bytes this case is about.
             i.setPixelColor(0, 0, QColor(QRgba64::fromRgba64(0x1234, 0x5678, 0x9ABC, 0xFFFF)));
         }),
         {qRgb(0x12, 0x56, 0x9A)}},
        {"RGBA 8", Filled(QImage::Format_ARGB32, 3, [](QImage& i) {
             i.setPixel(0, 0, qRgba(255, 0, 64, 128));
             // A fully transparent pixel must come out white whatever colour is stored under it.
             i.setPixel(1, 0, qRgba(10, 20, 30, 0));
             i.setPixel(2, 0, qRgba(10, 20, 30, 255));
         }),
         {halfRed, White, qRgb(10, 20, 30)}},
        {"RGBA 16", Filled(QImage::Format_RGBA64, 1, [](QImage& i) {
             // 0x8080 and 0x4040 are 128 and 64 scaled by 257, so this pixel is the 16-bit twin of
             // the half-transparent one above and must give the same result.
             i.setPixelColor(0, 0, QColor(QRgba64::fromRgba64(0xFFFF, 0, 0x4040, 0x8080)));
         }),
         {halfRed}},
        {"palette with transparency", Filled(QImage::Format_Indexed8, 2, [](QImage& i) {
             // The transparency sits in the palette entry, so index 0 must be blended with white
             // while index 1 stays as it is.
             i.setColorTable({qRgba(255, 0, 64, 128), qRgb(1, 2, 3)});
             i.scanLine(0)[0] = 0;
             i.scanLine(0)[1] = 1;
         }),
         {halfRed, qRgb(1, 2, 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The input does not come from EncodePng, whose files are 8-bit RGB and would leave the
        // other colour types untested.
        const QImage image = DecodePng(QtPng(c.image));
        // Both layouts are acceptable here; just the colours are fixed by the case.
        EXPECT_TRUE(image.format() == QImage::Format_BGR888 || image.format() == QImage::Format_RGB32);
        EXPECT_EQ(PixelsOf(image), c.expected);
    }
}

TEST(PngCodec, DamagedChunksAndShortFilesFail)
{
    const QByteArray good = EncodePng(Sample(16, 16, QImage::Format_RGB32), false);
    const QByteArray text = "Comment\0hello";
    // Inserts into a copy, so the intact file stays available for the other cases. The two
    // positions used are directly after IHDR and directly before IEND, on either side of the pixel
    // data.
    auto withChunk = [&](int at, bool goodCrc) { return QByteArray(good).insert(at, Chunk("tEXt", text, goodCrc)); };
    // These two checks show that the extra chunk itself is accepted in both places, so the
    // refusals below come down to the checksum.
    ASSERT_NO_THROW(DecodePng(withChunk(AfterIhdr, true))) << "a sound ancillary chunk is fine";
    ASSERT_NO_THROW(DecodePng(withChunk(good.size() - IendSize, true)));

    // The five bytes after the two sizes are bit depth 8, colour type 2, and zero for compression,
    // filter and interlace. The explicit length is needed because a plain literal would be taken
    // to end at its first zero byte.
    QByteArray hugeHeader = Be32(30000) + Be32(30000) + QByteArray("\x08\x02\0\0\0", 5);
    struct Case {
        const char* name;
        QByteArray bytes;
        // Checksum cases name the chunk in which the damage was found, so a refusal for some other
        // reason does not pass.
        std::string message;
    } cases[] = {
        {"bad CRC in an ancillary chunk before the pixels", withChunk(AfterIhdr, false), "Error reading PNG: tEXt: CRC error"},
        {"bad CRC in an ancillary chunk after the pixels", withChunk(good.size() - IendSize, false),
         "Error reading PNG: tEXt: CRC error"},
        {"no IEND", good.left(good.size() - IendSize), "Error reading PNG"},
        {"cut inside the pixel data", good.left(good.size() / 2), "Error reading PNG"},
        {"signature only", PngSignature, "Error reading PNG"},
        {"empty", QByteArray(), "Error reading PNG"},
        {"absurd size, refused before allocation",
         PngSignature + Chunk("IHDR", hugeHeader) + Chunk("IDAT", "x") + Chunk("IEND", {}), "Picture too large"},
        {"PngSuite bad IDAT CRC", Fixture("xcsn0g01.png"), "Error reading PNG: IDAT: CRC error"},
        {"PngSuite bad IHDR CRC", Fixture("xhdn0g08.png"), "Error reading PNG: IHDR: CRC error"},
        {"PngSuite no IDAT", Fixture("xdtn0g01.png"), "Error reading PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReadError([&] { DecodePng(c.bytes); }, c.message);
    }
}

// --- GIF -----------------------------------------------------------------------

namespace {

struct GifFrameSpec {
    GifFrameSpec(int l, int t, int w, int h, std::vector<int> p, std::vector<QRgb> localColours = {},
                 bool isInterlaced = false, int codeSize = 2)
        : left(l), top(t), width(w), height(h), pixels(std::move(p)), local(std::move(localColours)),
          interlaced(isInterlaced), minCodeSize(codeSize)
    {
    }
    int left, top, width, height;
    std::vector<int> pixels;  // may be shorter than width x height
    std::vector<QRgb> local;
    bool interlaced;
    // LZW codes start one bit wider than this. The default of 2 gives literals 0 to 3, enough for
    // the four-colour maps used here; a test sets 11 to start at the 12-bit maximum.
    int minCodeSize;
};

struct GifSpec {
    int width = 1, height = 1;
    // Left empty, no global map is written and its flag stays clear.
    std::vector<QRgb> global;
    int background = 0;
    int transparent = -1;  // written as a graphic control extension
    std::vector<GifFrameSpec> frames;
};

// Returns the table and, through sizeBits, the value for the flag byte, which stands for 2 <<
// sizeBits entries. That field has three bits, so callers must stay within 256 colours.
QByteArray ColorTable(const std::vector<QRgb>& colors, int& sizeBits)
{
    sizeBits = 0;
    // Finds the smallest table that fits: 1 or 2 colours give 0 and two entries, 3 or 4 give 1 and
    // four entries. Unused entries are filled with black.
    while ((2u << sizeBits) < colors.size())
        ++sizeBits;
    QByteArray table;
    for (int i = 0; i < (2 << sizeBits); ++i) {
        const QRgb c = i < static_cast<int>(colors.size()) ? colors[static_cast<size_t>(i)] : Black;
        table += Bytes({qRed(c), qGreen(c), qBlue(c)});
    }
    return table;
}

// Every pixel is sent as a clear code and a literal, so codes keep their
// first width; plain but valid LZW.
QByteArray LzwData(const std::vector<int>& pixels, int minCodeSize)
{
    // For a code size of 2 the codes are 3 bits wide, 4 is the clear code and 5 the end code.
    // Pixels 0 and 1 become the codes 4 0 4 1 5, packed as 04 53, and the result is 02 02 04 53
    // 00.
    const int width = minCodeSize + 1;
    const int clear = 1 << minCodeSize;
    std::vector<int> codes;
    for (int p : pixels) {
        // The clear code empties the decoder's table before each literal, so the table does not
        // grow to the point where codes would become wider.
        codes.push_back(clear);
        codes.push_back(p);
    }
    // The end code is sent even when there are no pixels, or fewer than the frame declares. Such
    // data is short but properly ended, unlike a file that was cut.
    codes.push_back(clear + 1);
    QByteArray packed;
    quint32 buffer = 0;
    int bits = 0;
    for (int code : codes) {
        // Codes are packed from the lowest bit up. At most 7 bits are left over from the previous
        // code, so even a 12-bit code fits easily in the 32-bit buffer.
        buffer |= static_cast<quint32>(code) << bits;
        for (bits += width; bits >= 8; bits -= 8, buffer >>= 8)
            packed += char(buffer & 0xFF);
    }
    // The last code rarely ends on a byte boundary; the remaining bits go out in one more byte,
    // filled up with zeros.
    if (bits > 0)
        packed += char(buffer & 0xFF);
    QByteArray blocks(1, char(minCodeSize));
    // A block's length is a single byte, so the data is split into pieces of at most 255 bytes. A
    // block of length zero ends the list.
    for (int at = 0; at < packed.size(); at += 255) {
        const QByteArray part = packed.mid(at, 255);
        blocks += char(part.size()) + part;
    }
    return blocks + '\0';
}

QByteArray MakeGif(const GifSpec& s)
{
    int bits = 0;
    const QByteArray global = s.global.empty() ? QByteArray() : ColorTable(s.global, bits);
    // The high bit announces the global map and the low three bits carry its size. Without a map
    // the whole byte is zero.
    const char flags = char(s.global.empty() ? 0 : 0xF0 | bits);
    QByteArray file = "GIF89a" + Le16(s.width) + Le16(s.height) + flags + char(s.background) + '\0' + global;
    // The extension is written once, ahead of the first frame, and so applies to that frame alone.
    // Flag byte 1 turns transparency on, and the explicit length keeps the two zero delay bytes.
    if (s.transparent >= 0)
        file += QByteArray("\x21\xF9\x04\x01\0\0", 6) + char(s.transparent) + '\0';
    for (const GifFrameSpec& f : s.frames) {
        const QByteArray local = f.local.empty() ? QByteArray() : ColorTable(f.local, bits);
        // bits is shared with the global map, but it is read here only if the frame has local
        // colours, and then ColorTable has just set it. 0x80 marks a local map and 0x40
        // interlacing.
        const int imageFlags = (f.local.empty() ? 0 : 0x80 | bits) | (f.interlaced ? 0x40 : 0);
        file += ',' + Le16(f.left) + Le16(f.top) + Le16(f.width) + Le16(f.height) + char(imageFlags) + local +
                LzwData(f.pixels, f.minCodeSize);
    }
    return file + ';';
}

const QRgb Grey = qRgb(128, 128, 128);

}  // namespace

TEST(GifCodec, DrawsTheFirstImageOntoItsScreen)
{
    // In the specs 0 is red, 1 green, 2 blue and 3 grey. Grey is mostly used as the background, so
    // untouched pixels stand out from drawn ones.
    const std::vector<QRgb> rgb{Red, Green, Blue, Grey};
    struct Case {
        const char* name;
        GifSpec spec;
        // The whole screen, not just the image. In the interlaced case the values 0 1 2 3 0 go to
        // rows 0, 4, 2, 1 and 3, so from the top they read 0 3 2 0 1: red, grey, blue, red, green.
        QImage expected;
    } cases[] = {
        {"offset image on the background colour", {3, 2, rgb, 3, -1, {{1, 0, 2, 2, {0, 1, 2, 0}}}},
         Rows(3, {Grey, Red, Green, Grey, Blue, Red})},
        {"transparent pixels keep the background", {2, 1, rgb, 3, 1, {{0, 0, 2, 1, {1, 2}}}}, Rows(2, {Grey, Blue})},
        {"local colours before global ones", {2, 1, rgb, 0, -1, {{0, 0, 2, 1, {0, 1}, {White, Black}}}},
         Rows(2, {White, Black})},
        // Rows arrive as 0, 4, 2, 1, 3.
        {"interlaced", {1, 5, rgb, 0, -1, {{0, 0, 1, 5, {0, 1, 2, 3, 0}, {}, true}}},
         Rows(1, {Red, Grey, Blue, Red, Green})},
        {"cut at the screen's edges", {2, 2, rgb, 3, -1, {{1, 1, 2, 2, {0, 1, 2, 3}}}}, Rows(2, {Grey, Grey, Grey, Red})},
        {"image wholly outside", {2, 1, rgb, 3, -1, {{5, 5, 1, 1, {0}}}}, Rows(2, {Grey, Grey})},
        {"data ending early keeps the decoded pixels", {3, 1, rgb, 3, -1, {{0, 0, 3, 1, {0}}}},
         Rows(3, {Red, Grey, Grey})},
        {"image of zero width", {2, 1, rgb, 2, -1, {{0, 0, 0, 1, {}}}}, Rows(2, {Blue, Blue})},
        {"no image at all", {2, 1, rgb, 1, -1, {}}, Rows(2, {Green, Green})},
        {"background index outside the map", {1, 1, {Red, Green}, 7, -1, {}}, Rows(1, {Black})},
        {"no colour maps: a black screen", {1, 1, {}, 0, -1, {}}, Rows(1, {Black})},
        {"12-bit codes from the start", {2, 1, rgb, 0, -1, {{0, 0, 2, 1, {2, 1}, {}, false, 11}}},
         Rows(2, {Blue, Green})},
        {"later images are not drawn", {2, 1, rgb, 3, -1, {{0, 0, 1, 1, {0}}, {1, 0, 1, 1, {1}}}},
         Rows(2, {Red, Grey})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = DecodeGif(MakeGif(c.spec));
        // Even a screen without colour maps or images comes back as RGB32.
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        ExpectSamePixels(image, c.expected);
    }

    // A file cut inside the pixel data is damaged; asked for, what arrived
    // comes back with the reason.
    const QByteArray whole = MakeGif({4, 1, rgb, 3, -1, {{0, 0, 4, 1, {0, 1, 2, 0}}}});
    // The nine 3-bit codes take 4 bytes, followed by the end block and the trailer. Dropping 4
    // bytes leaves 2 bytes of codes, enough for 4 0 4 1 and so for the first two pixels.
    const QByteArray cut = whole.left(whole.size() - 4);
    // By default a cut file is an error of its own type, which a caller can tell from an
    // unreadable one.
    EXPECT_THROW(DecodeGif(cut), EDamagedPicture);
    QString damage;
    // With false as the second argument the decoded part is returned instead: red and green
    // arrived, and the last two pixels keep the grey background.
    ExpectSamePixels(DecodeGif(cut, false, &damage), Rows(4, {Red, Green, Grey, Grey}));
    EXPECT_EQ(damage, "Error reading GIF: the picture's data ends early");
    // Cleared because the call above filled it; otherwise the check below could not show that an
    // intact file reports nothing.
    damage.clear();
    DecodeGif(whole, false, &damage);
    EXPECT_TRUE(damage.isEmpty()) << damage.toStdString();
}

TEST(GifCodec, RefusesBrokenFiles)
{
    const std::vector<QRgb> rgb{Red, Green, Blue, Grey};
    // The comma that starts the image descriptor is at offset 25, after 13 header bytes and a
    // 12-byte map whose values are 0, 128 or 255. indexOf therefore cannot stop at a colour byte.
    const QByteArray good = MakeGif({2, 2, rgb, 0, -1, {{0, 0, 2, 2, {0, 1, 2, 3}}}});
    ASSERT_NO_THROW(DecodeGif(good));
    struct Case {
        const char* name;
        QByteArray bytes;
        // The last size case has a 1 x 1 screen with a 65535 x 65535 image, so the limit must
        // cover the image as well as the screen.
        std::string message;
    } cases[] = {
        {"screen of zero width", MakeGif({0, 1, rgb, 0, -1, {}}), "Error reading GIF"},
        {"screen of zero height", MakeGif({1, 0, rgb, 0, -1, {}}), "Error reading GIF"},
        {"pixel outside the colour map", MakeGif({1, 1, {Red, Green}, 0, -1, {{0, 0, 1, 1, {3}}}}),
         "Error reading GIF"},
        {"cut inside the header", good.left(8), "Error reading GIF"},
        {"cut inside the image descriptor", good.left(good.indexOf(',') + 5), "Error reading GIF"},
        {"not a GIF", QByteArray("GIT89a\1\0\1\0\0\0\0;"), "Error reading GIF"},
        {"absurd screen, refused before allocation", MakeGif({65535, 65535, rgb, 0, -1, {}}), "Picture too large"},
        {"absurd image on a small screen", MakeGif({1, 1, rgb, 0, -1, {{0, 0, 65535, 65535, {0}}}}),
         "Picture too large"},
        {"pygif invalid code", Fixture("invalid-code.gif"), "Error reading GIF"},
        {"pygif code size 12", Fixture("overflow-codes.gif"), "Error reading GIF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReadError([&] { DecodeGif(c.bytes); }, c.message);
    }
}

TEST(GifCodec, PicturesOfUpTo256ColoursComeBackExact)
{
    // 1 and 2 share the smallest table, 3 needs one entry more than that, 200 leaves part of a
    // table unused and 256 fills the largest one.
    for (int colours : {1, 2, 3, 200, 256}) {
        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_BGR888}) {
            SCOPED_TRACE(testing::Message() << colours << " colours, format " << format);
            QImage source(24, 16, QImage::Format_RGB32);
            for (int y = 0; y < source.height(); ++y)
                for (int x = 0; x < source.width(); ++x) {
                    // 7 has no common factor with any of the counts, so the index steps through
                    // all of them within the 384 pixels. Red equals the index, so no two indices
                    // give the same colour.
                    const int i = (x + y * source.width()) * 7 % colours;
                    source.setPixel(x, y, qRgb(i, 255 - i, (i * 37) & 255));
                }
            const QByteArray file = EncodeGif(source.convertToFormat(format));
            // The low three bits of byte 10 hold the table size: 3 colours should give 2 bits,
            // since 4 entries are enough and 2 are not. max(colours, 2) is there because a table
            // has at least two entries, even for one colour.
            const int tableBits = (file[10] & 7) + 1;
            EXPECT_GE(1 << tableBits, colours);
            EXPECT_LT(1 << (tableBits - 1), std::max(colours, 2)) << "the table is no larger than needed";
            ExpectSamePixels(DecodeGif(file), source);
        }
    }
    EXPECT_THROW(EncodeGif(QImage()), EWriteError);
}

TEST(GifCodec, PhotoLikePictureGetsANearPalette)
{
    // Red and green sweep the full range: a fixed palette would be off by
    // about 13 on average in each of them, an adapted one by far less.
    QImage source(300, 200, QImage::Format_BGR888);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgb(x * 255 / 299, y * 255 / 199, 90));
    const QByteArray file = EncodeGif(source);
    ASSERT_TRUE(file.startsWith("GIF8"));
    EXPECT_EQ(qFromLittleEndian<quint16>(file.constData() + 6), 300);
    EXPECT_EQ(qFromLittleEndian<quint16>(file.constData() + 8), 200);
    EXPECT_TRUE(file.endsWith(';'));
    const QImage back = DecodeGif(file);
    ASSERT_EQ(back.size(), source.size());
    QSet<QRgb> colours;
    qint64 error = 0;
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x) {
            const QRgb a = back.pixel(x, y), b = source.pixel(x, y);
            colours.insert(a);
            // Blue is constant in the source but its error is still added. The mean below divides
            // by two channels, so any drift in blue counts against the limit.
            error += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    EXPECT_LE(colours.size(), 256);
    // A lower bound as well as an upper one: a result with few colours would not be making use of
    // the palette.
    EXPECT_GT(colours.size(), 64) << "the palette follows the picture";
    EXPECT_LT(double(error) / (2.0 * source.width() * source.height()), 5.0) << "mean error per swept channel";
}

// --- through the picture classes and files --------------------------------------

TEST(CodecPictures, SaveAndLoadThroughFiles)
{
    TempDir dir;
    TBitmap bitmap;
    bitmap.SetImage(Sample(19, 11, QImage::Format_BGR888));
    struct Case {
        const char* name;
        std::unique_ptr<TPicture> picture;
        ImageKind kind;
        // False for GIF, where the test checks the dimensions but does not compare pixels.
        bool exact;
    };
    std::vector<Case> cases;
    cases.push_back({"bitmap.bmp", std::make_unique<TBitmap>(), ikBmp, true});
    auto png = std::make_unique<TPNGImage>();
    // Set before the picture receives its image, so this also shows that Assign keeps the flag
    // until SaveToFile.
    png->Interlaced = true;
    cases.push_back({"interlaced.png", std::move(png), ikPng, true});
    cases.push_back({"picture.gif", std::make_unique<TGIFImage>(), ikGif, false});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.picture->Assign(&bitmap);
        const QString path = dir.Path(c.name);
        c.picture->SaveToFile(path);
        // An assertion, because the picture created next depends on the kind and loading with the
        // wrong class would only hide the cause.
        ASSERT_EQ(DetectImageKind(path), c.kind);
        std::unique_ptr<TPicture> loaded = CreatePicture(c.kind);
        loaded->LoadFromFile(path);
        EXPECT_EQ(loaded->Width(), 19);
        EXPECT_EQ(loaded->Height(), 11);
        // Assigning back to a bitmap gives the formats one common type whose Image() can be
        // compared.
        TBitmap back;
        back.Assign(loaded.get());
        if (c.exact)
            ExpectSamePixels(back.Image(), bitmap.Image());
    }
    QFile written(dir.Path("interlaced.png"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Offset 28 is the interlace byte of IHDR: 8 bytes of signature, 8 of length and type, then 12
    // data bytes before it. The pixels alone could not show this, as they are the same either way.
    EXPECT_EQ(written.readAll()[28], 1) << "the PNG picture's interlace flag reaches the file";
}

// Above 4 megapixels, the data must paint at least 1/64 of the picture; the
// rest may be background. At the limit the picture is read.
TEST(CodecPictures, LargePicturesMostlyBackgroundNeedTheirShareOfData)
{
    const std::vector<QRgb> rgb{Red, Green};
    // The screen has 8,388,608 pixels, and 1/64 of them is 131,072, exactly 512 x 256. With 255
    // rows the image paints 130,560, one row of 512 too few, so the two values lie on either side
    // of the limit.
    for (const int rows : {256, 255}) {
        SCOPED_TRACE(rows);
        // 4096 x 2048 is 8 megapixels; 512 x 256 pixels are 1/64 of them.
        const QByteArray gif = MakeGif({4096, 2048, rgb, 1, -1, {{0, 0, 512, rows, std::vector<int>(512 * rows, 0)}}});
        if (rows == 256)
            EXPECT_EQ(DecodeGif(gif).size(), QSize(4096, 2048));
        else
            ExpectReadError([&] { DecodeGif(gif); }, "Picture too large for its data");
    }
}

namespace {

// A deflate TIFF declaring width x height in one strip that holds only its
// first rows, as a file cut short or a crafted header gives.
QByteArray TiffHoldingFewRows(const QString& path, uint32_t width, uint32_t height, uint32_t rows)
{
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // Setting the strip height to the full picture height makes everything one strip, so the file
    // has no separate strips that are simply absent.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    // Rows of zeros compress to very little, which keeps the file under the size the test allows.
    std::vector<uint8_t> row(width * 3, 0);
    for (uint32_t y = 0; y < rows; ++y)
        TIFFWriteScanline(tiff, row.data(), y, 0);
    // Closing writes the remaining data and the directory, so it has to happen before the file is
    // read back.
    TIFFClose(tiff);
    return ReadBytes(path);
}

}  // namespace

// Headers declaring huge pictures over a few bytes of data: each is refused,
// and what it costs follows its data, not its header.
TEST(CodecPictures, TinyFilesDeclaringHugePicturesCostLittle)
{
    TempDir dir;
    const std::vector<QRgb> rgb{Red, Green, Blue, Grey};
    // 12545 x 17712 is about 222 million pixels, roughly 848 MiB at four bytes each, against the
    // 64 MiB the test allows.
    const QByteArray screenOnly = MakeGif({12545, 17712, rgb, 0, -1, {}});
    const QByteArray wholeScreenImage = MakeGif({12545, 17712, rgb, 0, -1, {{0, 0, 12545, 17712, {0}}}});
    QByteArray jpeg = ReadBytes(MakePicture(dir.Path("small.jpg"), ikJpeg, 16, 16));
    // After the two marker bytes come a 2-byte length and a 1-byte precision, so height and width
    // start 5 bytes in. 0x3E80 is 16000.
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    // Without the marker indexOf gives -1, and the replacement would overwrite bytes near the
    // start of the file.
    ASSERT_GT(sof, 0);
    jpeg.replace(sof + 5, 4, QByteArray("\x3E\x80\x3E\x80", 4));  // 16000 x 16000
    QByteArray runs;
    // 512 runs of 255 pixels paint 130,560 of the 268 million declared, far below a 1/64 share.
    for (int i = 0; i < 512; ++i)
        runs += Bytes({255, 1});
    QByteArray skips = Bytes({255, 1});  // one run, then down the picture by deltas
    // Each delta moves 0 pixels right and 255 rows down, so 64 of them reach row 16,320 of 16,384
    // while painting nothing. A reader that took the position reached as a measure of the data
    // would be misled.
    for (int i = 0; i < 64; ++i)
        skips += Bytes({0, 2, 0, 255});
    struct Case {
        const char* name;
        QByteArray bytes;
        // True expects EDamagedPicture. The same GIF screen appears both ways: with its trailer
        // removed it counts as damaged, while the complete file without an image is refused as a
        // plain read error.
        bool damaged;  // else refused as unreadable
    } cases[] = {
        {"GIF screen, the file ending before any image", screenOnly.chopped(1), true},
        {"GIF image, the file ending inside its data", wholeScreenImage.chopped(4), true},
        {"RLE8 BMP with 1 KiB of runs", MakeBmp({16384, 16384, 8, runs, {Black, Red}, 1}), false},
        {"GIF screen without an image, complete", screenOnly, false},
        {"RLE8 BMP ending at once", MakeBmp({16384, 16384, 8, Bytes({0, 1}), {Black, Red}, 1}), false},
        {"animated WebP, a tall canvas over an 8 x 8 frame", Fixture("tall-canvas.webp"), false},
        {"RLE8 BMP skipping to its end", MakeBmp({16384, 16384, 8, skips + Bytes({0, 1}), {Black, Red}, 1}), false},
        {"JPEG of 16000 x 16000 in a few hundred bytes", jpeg, true},
        {"HEIC grid of 4096 x 24702 declared 16 x 16, over one 64 x 64 tile", Fixture("tall-grid.heic"), false},
        {"deflate TIFF of 16000 x 16000 holding eight rows", TiffHoldingFewRows(dir.Path("t.tif"), 16000, 16000, 8),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the premise honest: a fixture or generated file that grew would no longer show
        // that the cost follows the data.
        ASSERT_LT(c.bytes.size(), 2000);
        // The name has no extension, so the kind has to be found from the contents.
        const QString path = WriteFile(dir.Path("bomb"), c.bytes);
        const auto load = [&] {
            auto picture = CreatePicture(DetectImageKind(path));
            // JPEG pictures are told to decode during the load, so that the memory and the error
            // belong to the measured call. For other kinds the cast gives null and nothing is set.
            if (auto* j = dynamic_cast<TIJpeg*>(picture.get()))
                j->DecodeOnLoad = true;
            picture->LoadFromFile(path);
        };
        // The peak is measured in a run of its own; load is then called again to look at the
        // exception.
        EXPECT_LT(ExtraPeakMemoryMiB(load), 64);
        try {
            load();
            ADD_FAILURE() << "accepted";
        } catch (const EReadError& e) {
            // The pointer form of dynamic_cast gives null for a plain EReadError, so this tells
            // the two kinds of refusal apart without a second catch clause.
            EXPECT_EQ(dynamic_cast<const EDamagedPicture*>(&e) != nullptr, c.damaged) << e.what();
        }
    }
}
