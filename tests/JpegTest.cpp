// The JPEG picture: deferred and reduced decoding, the comment, encoding
// settings, hand-overs and errors.
#include "imaging/core/Bitmap.h"
#include "imaging/formats/JpegImage.h"
#include "imaging/formats/JpegCodec.h"
#include "imaging/formats/FormatDetect.h"
#include "imaging/formats/PngImage.h"
#include "imaging/formats/SaveOptions.h"
#include "tests/TestUtil.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Draws the picture once, which is what makes a deferred picture decode. The tests look at the
// picture's state afterwards and not at the canvas, so 8 x 8 need not match the picture's size.
void DrawOnce(TIJpeg& jpeg)
{
    QImage canvas(8, 8, QImage::Format_RGB32);
    QPainter painter(&canvas);
    jpeg.Draw(painter, canvas.rect());
}

// Parses a written file afresh, so the tests see what reached the disk and not what the picture
// object remembers. A file that cannot be opened or parsed marks the test as failed but does not
// stop it: the header comes back as far as it was filled.
JpegHeader HeaderOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    JpegHeader header;
    EXPECT_TRUE(JpegReadHeader(file.readAll(), header));
    return header;
}

}  // namespace

TEST(JpegSizes, ScaledSizeRowBytesAndScaleChoice)
{
    // A scale s of 1 to 3 divides by 2, 4 or 8 and rounds up: 750 / 8 = 93.75 gives 94, 750 / 4 =
    // 187.5 gives 188, and 1 / 8 still gives 1. Zero stays zero. Scale 0 and the out-of-range 4
    // leave the size as it is.
    struct { int n, s, scaled; } sizes[] = {{750, 3, 94}, {1000, 3, 125}, {1000, 2, 250}, {750, 2, 188},
                                            {3, 1, 2}, {1, 3, 1}, {0, 3, 0}, {750, 0, 750}, {750, 4, 750}};
    for (auto c : sizes) {
        SCOPED_TRACE(testing::Message() << c.n << " at scale " << c.s);
        EXPECT_EQ(ScaledSize(c.n, c.s), c.scaled);
    }
    // Rows are padded to a multiple of four bytes: 5 pixels of 3 bytes are 15, so one byte is
    // added to reach 16, while 4 pixels are 12 and need none.
    EXPECT_EQ(DibRowBytes(5, 3), 16);
    EXPECT_EQ(DibPadBytes(5, 3), 1);
    EXPECT_EQ(DibPadBytes(4, 3), 0);

    // The strongest reduction that still covers the box wins. 1000 x 750 at scale 3 would be 125 x
    // 94, below 128 x 96, so it takes 2; 1024 x 768 meets the box exactly at 3. 255 is refused
    // scale 1 although 127.5 would round up to 128: the choice does not count on rounding. 4000 x
    // 3000 stops at 3, the largest scale, for the small box, and at 2 (1000 x 750) for 800 x 600.
    struct { int w, h, bw, bh, scale; } choices[] = {
        {1000, 750, 128, 96, 2}, {1024, 768, 128, 96, 3}, {256, 192, 128, 96, 1},
        {255, 192, 128, 96, 0},  {4000, 3000, 128, 96, 3}, {4000, 3000, 800, 600, 2}};
    for (auto c : choices) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(ChooseJpegScale(c.w, c.h, c.bw, c.bh), c.scale);
    }
}

TEST(JpegPicture, DecodesOnlyWhenDrawnAndAtTheScaleAskedFor)
{
    TempDir dir;
    TIJpeg jpeg;
    jpeg.LoadFromFile(MakePicture(dir.Path("big.jpg"), ikJpeg, 1000, 750));
    // The size is known before any pixel is decoded, as loading reads it from the header.
    EXPECT_FALSE(jpeg.Decoded());
    EXPECT_EQ(jpeg.Width(), 1000);
    EXPECT_EQ(jpeg.Height(), 750);

    jpeg.SetScale(3);
    EXPECT_EQ(jpeg.Width(), 1000) << "the scale takes effect at the next decode";
    DrawOnce(jpeg);
    EXPECT_EQ(jpeg.Width(), 125);
    EXPECT_EQ(jpeg.Height(), 94);
    EXPECT_FALSE(jpeg.Decoded()) << "pixels are dropped after each draw";
    EXPECT_FALSE(jpeg.Bitmap()->HasPixels());

    // With dropping switched off, the pixels of the next draw stay, in the picture and in its
    // bitmap.
    jpeg.SetFreeAfterDraw(false);
    DrawOnce(jpeg);
    EXPECT_TRUE(jpeg.Decoded());
    EXPECT_TRUE(jpeg.Bitmap()->HasPixels());

    // The order matters: DecodeOnLoad is already on when FreeAfterDraw is asked for, and so the
    // request has no effect.
    jpeg.DecodeOnLoad = true;
    jpeg.SetFreeAfterDraw(true);
    EXPECT_FALSE(jpeg.FreeAfterDraw()) << "never both with DecodeOnLoad";
}

TEST(JpegPicture, CommentReadAndWritten)
{
    TempDir dir;
    // Written from a bitmap: the default comment, with its terminating zero.
    const QString fromBitmap = MakePicture(dir.Path("a.jpg"), ikJpeg, 16, 16);
    EXPECT_EQ(HeaderOf(fromBitmap).Comment, "DOzid V1.11");
    // The length 12 counts the 11 characters and the zero. It has to be given, as a QByteArray
    // made from the bare text would end before that zero and the check would pass without it.
    EXPECT_TRUE(ReadBytes(fromBitmap).contains(QByteArray("DOzid V1.11\0", 12)));

    struct { QString source; QByteArray expected; } cases[] = {
        {TestData("32x32x8_comment.jpg"), "Hello World"},  // a comment of its own is kept
        {TestData("32x32x8_ycbcr.jpg"), "DOzid V1.11"},    // none: the default
        {fromBitmap, "DOzid V1.11"},                       // read back and saved again: no growth
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        TIJpeg jpeg;
        jpeg.LoadFromFile(c.source);
        const QString out = dir.Path("out.jpg");
        jpeg.SaveToFile(out);
        EXPECT_EQ(HeaderOf(out).Comment, c.expected);
    }
}

TEST(JpegPicture, SavingReencodesWithQualityAndProgressiveMode)
{
    TempDir dir;
    const QString source = MakePicture(dir.Path("src.jpg"), ikJpeg, 40, 30);
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        TIJpeg jpeg;
        jpeg.LoadFromFile(source);
        EXPECT_EQ(jpeg.Quality, 88);
        jpeg.Progressive = progressive;
        const QString out = dir.Path("out.jpg");
        jpeg.SaveToFile(out);

        // The decoded pixels encoded again with quality 88, not the loaded bytes.
        const QByteArray written = ReadBytes(out);
        // The expected bytes come from the same decoder and encoder at full size (scale 0). They
        // can match to the byte only if quality, mode and comment are all the same, so the default
        // comment must be set here too.
        JpegEncodeOptions options;
        options.Quality = 88;
        options.Progressive = progressive;
        options.Comment = DefaultJpegComment;
        EXPECT_EQ(written, JpegEncode(JpegDecode(ReadBytes(source), 0), options));
        EXPECT_NE(written, ReadBytes(source));
        // The two bytes cannot turn up by chance inside the coded data, where an FF is followed by
        // 00 or a restart marker.
        EXPECT_EQ(written.contains("\xFF\xC2"), progressive) << "start-of-frame marker of a progressive JPEG";
    }
}

TEST(JpegPicture, TablesMadeForThePictureShrinkTheFileNotItsPixels)
{
    QImage image(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 3 % 256, (x * y) % 251, (y * 7 + x) % 256));
    JpegEncodeOptions options;
    options.Quality = 83;
    const QByteArray standard = JpegEncode(image, options);
    options.OptimizeCoding = true;
    const QByteArray optimized = JpegEncode(image, options);
    EXPECT_LT(optimized.size(), standard.size());
    // The tables change how the quantised values are coded and not the values themselves, so the
    // pixels must be equal and not just close.
    EXPECT_EQ(JpegDecode(optimized, 0), JpegDecode(standard, 0));

    // The save options carry it to the picture that writes.
    TempDir dir;
    TIJpeg jpeg;
    jpeg.LoadFromFile(MakePicture(dir.Path("src.jpg"), ikJpeg, 40, 30));
    TSaveOptions save;
    save.JpgQuality = 83;
    save.JpgOptimize = true;
    jpeg.TakeSaveOptions(save);
    const QString out = dir.Path("out.jpg");
    jpeg.SaveToFile(out);
    // The options still hold quality 83 and the optimised tables from above. The comment is added
    // because the picture writes the default one, while the direct encodings above had none set.
    options.Comment = DefaultJpegComment;
    EXPECT_EQ(ReadBytes(out), JpegEncode(JpegDecode(ReadBytes(dir.Path("src.jpg")), 0), options));
}

TEST(JpegPicture, GreyAndCmykComeOutAsBlueGreenRed)
{
    TIJpeg grey;
    grey.LoadFromFile(TestData("32x32x8_grayscale.jpg"));
    TBitmap bitmap;
    bitmap.Assign(&grey);
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
    const QImage pixels = bitmap.Image();
    // Samples 5 rows and 7 columns spread over the 32 x 32 picture.
    for (int y = 0; y < 32; y += 7)
        for (int x = 0; x < 32; x += 5) {
            const QRgb p = pixels.pixel(x, y);
            EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
        }
    TempDir dir;
    grey.SaveToFile(dir.Path("grey.jpg"));
    // The grey picture was decoded to 24-bit pixels, and saving encodes those, so the file comes
    // out with three channels.
    EXPECT_EQ(HeaderOf(dir.Path("grey.jpg")).Channels, 3);

    // CMYK is converted to blue-green-red too.
    TIJpeg cmyk;
    cmyk.LoadFromFile(TestData("32x32x8_cmyk.jpg"));
    TBitmap converted;
    converted.Assign(&cmyk);
    // Format and size are compared here, not the converted colours.
    EXPECT_EQ(converted.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(QSize(converted.Width(), converted.Height()), QSize(32, 32));
}

TEST(JpegPicture, HandOvers)
{
    TempDir dir;
    TIJpeg jpeg;
    jpeg.LoadFromFile(MakePicture(dir.Path("a.jpg"), ikJpeg, 64, 48));
    jpeg.SetScale(1);

    TBitmap bitmap;
    bitmap.Assign(&jpeg);
    // Scale 1 halves 64 x 48 to 32 x 24; the bitmap receives the reduced picture.
    EXPECT_EQ(bitmap.Width(), 32);
    EXPECT_EQ(bitmap.Height(), 24);
    EXPECT_FALSE(jpeg.Decoded()) << "FreeAfterDraw drops the pixels after a hand-over";

    TIJpeg copy;
    jpeg.Quality = 50;
    jpeg.Progressive = true;
    jpeg.Comment = "mine";
    // Between two JPEG pictures the encoded bytes are handed over together with the settings,
    // including those changed after loading.
    copy.Assign(&jpeg);
    EXPECT_EQ(copy.Data, jpeg.Data);
    EXPECT_EQ(copy.Quality, 50);
    EXPECT_TRUE(copy.Progressive);
    EXPECT_EQ(copy.Comment, "mine");
    EXPECT_EQ(copy.Scale(), 1);

    TIJpeg fromBitmap;
    fromBitmap.Assign(&bitmap);
    // A picture made from a bitmap starts with pixels and without encoded bytes. Dropping the
    // pixels after a draw would lose the picture, which is why FreeAfterDraw goes off by itself.
    EXPECT_TRUE(fromBitmap.Decoded());
    EXPECT_FALSE(fromBitmap.FreeAfterDraw()) << "there are no bytes to decode again";

    TPNGImage png;
    try {
        fromBitmap.Assign(&png);
        ADD_FAILURE() << "a PNG picture does not hand itself over to a JPEG picture";
    } catch (const EAssignError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TPNGImage to a TIJpeg");
    }

    // Assigning null empties the picture. Its size then reads -1 x -1, unlike the 0 x 0 of a
    // loaded file whose header makes no sense (see the Errors test).
    fromBitmap.Assign(nullptr);
    EXPECT_TRUE(fromBitmap.Empty());
    EXPECT_EQ(fromBitmap.Width(), -1);
    EXPECT_EQ(fromBitmap.Height(), -1);
}

TEST(JpegPicture, LoadFromStream)
{
    QFile file(TestData("testorig.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TIJpeg jpeg;
    jpeg.LoadFromStream(file);
    EXPECT_EQ(jpeg.Width(), 227);
    EXPECT_EQ(jpeg.Height(), 149);
}

TEST(JpegPicture, Errors)
{
    TempDir dir;
    TIJpeg jpeg;
    try {
        jpeg.LoadFromFile(dir.Path("missing.jpg"));
        ADD_FAILURE();
    } catch (const EInvalidOperation& e) {
        // Just the start of the message is compared; the words after it are left open.
        EXPECT_TRUE(e.Message().startsWith("Cannot open the Jpeg file " + dir.Path("missing.jpg") + " : Cannot open file"))
            << e.what();
    }

    // FF D8 and then garbage: loads without error and reports 0 x 0...
    TIJpeg garbage;
    // The escape \xD8 ends at the g, which is no hex digit. Text starting with a letter from a to
    // f would be taken into the escape.
    garbage.LoadFromFile(WriteFile(dir.Path("garbage.jpg"), "\xFF\xD8garbage, not a JPEG"));
    EXPECT_EQ(garbage.Width(), 0);
    EXPECT_EQ(garbage.Height(), 0);
    // ...and cannot be saved, which leaves the file already there as it was.
    const QString existing = WriteFile(dir.Path("existing.jpg"), "precious");
    try {
        garbage.SaveToFile(existing);
        ADD_FAILURE();
    } catch (const EInvalidOperation& e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot save the Jpeg file " + existing +
                                           " : Error writing JPEG : Error writing JPEG. "))
            << e.what();
    }
    EXPECT_EQ(ReadBytes(existing), "precious");

    // A header that declares more than 2^28 pixels is refused at load.
    QByteArray huge = ReadBytes(TestData("testorig.jpg"));
    // From the start-of-frame marker: two bytes of marker, two of length, one of precision, then
    // the height at +5 and the width at +7, high byte first. With 7F in both high bytes the
    // picture has at least 32512 x 32512 pixels, about 2^30, whatever the low bytes hold.
    const qsizetype sof = huge.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    huge[sof + 5] = char(0x7F);  // height 0x7Fxx
    huge[sof + 7] = char(0x7F);  // width 0x7Fxx
    TIJpeg tooLarge;
    EXPECT_THROW(tooLarge.LoadFromFile(WriteFile(dir.Path("huge.jpg"), huge)), EReadError);

    // Entropy-coded data cut short is a damaged picture, never a grey one.
    QByteArray cut = ReadBytes(TestData("testorig.jpg"));
    cut.truncate(cut.size() / 2);
    TIJpeg truncated;
    // Loading succeeds, as the header is in the half that is left; the missing data shows when the
    // hand-over to the bitmap decodes it.
    truncated.LoadFromFile(WriteFile(dir.Path("cut.jpg"), cut));
    TBitmap bitmap;
    try {
        bitmap.Assign(&truncated);
        ADD_FAILURE() << "a cut JPEG was accepted";
    } catch (const EDamagedPicture& e) {
        EXPECT_EQ(e.Message(), "Error reading JPEG: the picture's data ends early");
    }
    // Cut within its header, the decoder says so too.
    try {
        JpegDecode(cut.left(300), 0);
        ADD_FAILURE() << "a JPEG cut in its header was decoded";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Error reading JPEG: the picture's data ends early");
    }
}

TEST(JpegPicture, NamesWithAccentsAndOtherScripts)
{
    TempDir dir;
    const QString path = MakePicture(dir.Path(QStringLiteral("été à Zürich 写真 фото.jpg")), ikJpeg, 20, 10);
    TIJpeg jpeg;
    jpeg.LoadFromFile(path);
    EXPECT_EQ(jpeg.Width(), 20);
}

TEST(JpegPicture, ReadOnDecodeGivesTheSamePixelsWithoutHoldingTheFile)
{
    TempDir dir;
    const QString path = MakePicture(dir.Path("a.jpg"), ikJpeg, 64, 48);
    TIJpeg held, streamed;
    // Has to be set before loading, since loading decides whether the bytes are kept. Data stays
    // empty, yet the comment is there, read from the header.
    streamed.ReadOnDecode = true;
    held.LoadFromFile(path);
    streamed.LoadFromFile(path);
    EXPECT_TRUE(streamed.Data.isEmpty());
    EXPECT_EQ(streamed.Comment, held.Comment);
    held.SetScale(1);
    streamed.SetScale(1);
    TBitmap a, b;
    a.Assign(&held);
    b.Assign(&streamed);
    EXPECT_EQ(a.Image(), b.Image());

    // The file is read again at each decode: once it is gone, decoding fails cleanly.
    QFile::remove(path);
    TBitmap c;
    // The hand-over to b already decoded this picture once, but its pixels were dropped
    // afterwards, so this one has to go back to the missing file.
    EXPECT_THROW(c.Assign(&streamed), EReadError);
}
