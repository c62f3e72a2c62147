// Format detection, the fit rules, the resize operations and ConvertImage.
#include "imaging/core/Bitmap.h"
#include "imaging/formats/JpegImage.h"
#include "imaging/ops/PictureOps.h"
#include "imaging/formats/JpegCodec.h"
#include "imaging/formats/PictureFactory.h"
#include "imaging/formats/SaveOptions.h"
#include "tests/TestUtil.h"
#include "widgets/TextWidth.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Returns the message so that tests can compare its exact wording, and a marker when nothing was
// thrown. Exceptions of types not derived from EImageError pass through and fail the test.
std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EImageError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST(ImageType, KindFromTheFirstBytesOnly)
{
    TempDir dir;
    // Names and contents disagree on purpose, so that a look at the extension would give wrong
    // answers. Two bytes are enough for a JPEG and one is not; the GIF mark is case-sensitive, and
    // plain text that happens to begin with BM counts as a BMP.
    struct { const char* name; QByteArray bytes; ImageKind kind; } cases[] = {
        {"garbage.bmp", QByteArray("\xFF\xD8 not really a JPEG"), ikJpeg},
        {"text.txt", "BMP is how this text starts", ikBmp},
        {"anim.jpg", "GIF89a", ikGif},
        {"lower.gif", "gif89a", ikUnknown},
        {"png.jpg", QByteArray("\x89PNG\r\n", 6), ikPng},
        {"two.jpg", QByteArray("\xFF\xD8", 2), ikJpeg},
        {"one.jpg", QByteArray("\xFF", 1), ikUnknown},
        {"empty.png", QByteArray(), ikUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetectImageKind(WriteFile(dir.Path(c.name), c.bytes)), c.kind);
    }
    // A file that cannot be opened throws, unlike an empty one, which is merely unknown.
    EXPECT_THROW(DetectImageKind(dir.Path("missing.jpg")), EFOpenError);
    // An unknown kind gives null and no exception, so callers have to test the pointer.
    EXPECT_EQ(CreatePicture(ikUnknown), nullptr);
    EXPECT_EQ(CreatePicture(ImageKind(9)), nullptr);  // the first code after the known kinds
    EXPECT_STREQ(CreatePicture(ikPng)->ClassName(), "TPNGImage");
}

TEST(FitRules, BoxAndAspect)
{
    // The tighter side sets the factor: 1200 x 1600 is limited by 96 / 1600, which gives 72 x 96.
    // Pictures that already fit, such as 50 x 40, keep their size.
    struct { int w, h, bw, bh, rw, rh; } box[] = {
        {1600, 1200, 128, 96, 128, 96}, {1200, 1600, 128, 96, 72, 96}, {100, 50, 128, 96, 100, 50},
        {50, 40, 128, 96, 50, 40},      {1000, 10, 128, 96, 128, 1},   {1024, 768, 128, 96, 128, 96},
        // Truncation would give 0 x 96; a picture keeps at least one pixel per side.
        {10, 1000, 128, 96, 1, 96},
    };
    for (auto c : box) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.bw << "x" << c.bh);
        EXPECT_EQ(FitIntoBox(c.w, c.h, c.bw, c.bh), QSize(c.rw, c.rh));
    }
    // This rule also enlarges: 50 x 40 grows by the smaller of 4 and 5 to 200 x 160, where
    // FitIntoBox would leave it alone.
    EXPECT_EQ(FitKeepingAspect(50, 40, 200, 200), QSize(200, 160));
    EXPECT_EQ(FitKeepingAspect(100, 50, 128, 96), QSize(128, 64));
}

TEST(Resize, EveryMethodGivesTheSizeOfItsRule)
{
    TBitmap source;
    source.SetImage(Gradient(60, 40));
    for (const auto& quality : ResizeQualities) {
        SCOPED_TRACE(quality.Name);
        TBitmap box, exact, aspect;
        ResizeToBox(source, box, 30, 30, quality.Method);
        // The width limits the fit: 30 / 60 halves both sides.
        EXPECT_EQ(QSize(box.Width(), box.Height()), QSize(30, 20));
        ResizeToSize(source, exact, 200, 200, quality.Method, false);
        EXPECT_EQ(QSize(exact.Width(), exact.Height()), QSize(200, 200));
        ResizeToSize(source, aspect, 200, 200, quality.Method, true);
        // 40 * 200 / 60 = 133.3, cut to 133; without the aspect flag the box is filled exactly.
        EXPECT_EQ(QSize(aspect.Width(), aspect.Height()), QSize(200, 133));
    }
    // Same size, other pixels: the plain stretch repeats pixels, Lanczos3 interpolates.
    TBitmap plain, filtered;
    ResizeToSize(source, plain, 150, 100, 0, false);
    ResizeToSize(source, filtered, 150, 100, 6, false);
    // Converted to the filtered result's format first, so that a difference in format alone cannot
    // satisfy the check.
    EXPECT_NE(plain.Image().convertToFormat(QImage::Format_RGB32), filtered.Image());
}

TEST(Resize, ReducedJpegIsResizedFromItsReducedPixels)
{
    TempDir dir;
    TIJpeg source;
    source.LoadFromFile(MakePicture(dir.Path("big.jpg"), ikJpeg, 1024, 768));
    // Reducing by 8 gives 1024 / 8 = 128 and 768 / 8 = 96, which just covers the box. The scale is
    // set before resizing because the resize works on the reduced pixels.
    source.SetScale(ChooseJpegScale(source.Width(), source.Height(), 128, 96));
    EXPECT_EQ(source.Scale(), 3);
    TBitmap thumbnail;
    ResizeToBox(source, thumbnail, 128, 96, ResizeQualities[7].Method);
    EXPECT_EQ(QSize(thumbnail.Width(), thumbnail.Height()), QSize(128, 96));
}

TEST(Resize, RefusesWhatHasNoSize)
{
    TempDir dir;
    TIJpeg unreadable;  // FF D8 then nothing usable: loads, reports 0 x 0
    unreadable.LoadFromFile(WriteFile(dir.Path("bad.jpg"), "\xFF\xD8\xFF\xE0 junk"));
    TBitmap dest, source;
    source.SetImage(Gradient(10, 10));
    // One plain and one filtered method, as both have to refuse a source or box without a size.
    for (int method : {0, 6}) {
        SCOPED_TRACE(method);
        EXPECT_THROW(ResizeToBox(unreadable, dest, 128, 96, method), EImageError);
        EXPECT_THROW(ResizeToSize(unreadable, dest, 128, 96, method, true), EImageError);
        EXPECT_THROW(ResizeToBox(source, dest, 0, 96, method), EImageError);
    }
    // The sizes are fine here; the method number 8 alone is the reason for refusal.
    EXPECT_THROW(ResizeToBox(source, dest, 10, 10, 8), EImageError);
}

TEST(Convert, JpegSettingsAndComment)
{
    TempDir dir;
    const QString bmp = MakePicture(dir.Path("pic.bmp"), ikBmp, 48, 32);
    TBitmap decoded;
    decoded.LoadFromFile(bmp);
    const QImage pixels = decoded.Image();
    // Encodes the decoded pixels directly with the settings the conversion should have used, so
    // the files can be compared byte for byte.
    auto expected = [&](int quality, bool progressive) {
        JpegEncodeOptions o;
        o.Quality = quality;
        o.Progressive = progressive;
        o.Comment = DefaultJpegComment;
        return JpegEncode(pixels, o);
    };
    TSaveOptions options;
    options.JpgQuality = 50;
    options.JpgPEncoding = true;
    ConvertImage(bmp, dir.Path("with.jpg"), ikJpeg, &options);
    EXPECT_EQ(ReadBytes(dir.Path("with.jpg")), expected(50, true));
    // Without options the quality is 88 and the file is not progressive.
    ConvertImage(bmp, dir.Path("without.jpg"), ikJpeg, nullptr);
    EXPECT_EQ(ReadBytes(dir.Path("without.jpg")), expected(88, false));

    // JPEG to JPEG keeps the source's comment and takes the options' quality.
    ConvertImage(TestData("32x32x8_comment.jpg"), dir.Path("again.jpg"), ikJpeg, &options);
    JpegHeader header;
    ASSERT_TRUE(JpegReadHeader(ReadBytes(dir.Path("again.jpg")), header));
    EXPECT_EQ(header.Comment, "Hello World");
    // FF C2 is the marker that starts a progressive JPEG frame, so the options were followed
    // although the comment came from the source.
    EXPECT_TRUE(ReadBytes(dir.Path("again.jpg")).contains("\xFF\xC2"));
}

TEST(Convert, EveryPairOfFormats)
{
    TempDir dir;
    // 33 x 17 is no multiple of a JPEG block, and 24-bit rows of 33 pixels need padding, so a size
    // rounded up on the way would show.
    const QString bmp = MakePicture(dir.Path("start.bmp"), ikBmp, 33, 17);
    const ImageKind kinds[] = {ikJpeg, ikBmp, ikGif, ikPng};
    for (ImageKind from : kinds) {
        // The sources have no extension, so the conversion must recognise them by content.
        const QString source = dir.Path(QStringLiteral("source%1").arg(int(from)));
        ConvertImage(bmp, source, from, nullptr);
        for (ImageKind to : kinds) {
            SCOPED_TRACE(testing::Message() << int(from) << " to " << int(to));
            // Odd names on purpose: content decides, and any name is fine.
            const QString out = dir.Path(QStringLiteral("sortie été %1→%2.out").arg(int(from)).arg(int(to)));
            // Later checks read this file, so a failed conversion ends the test here.
            ASSERT_NO_THROW(ConvertImage(source, out, to, nullptr));
            EXPECT_EQ(DetectImageKind(out), to);
            auto back = CreatePicture(to);
            back->LoadFromFile(out);
            EXPECT_EQ(QSize(back->Width(), back->Height()), QSize(33, 17));
        }
    }
}

TEST(Convert, Errors)
{
    TempDir dir;
    const QString text = WriteFile(dir.Path("notes.jpg"), "just some text");
    const QString bmp = MakePicture(dir.Path("pic.bmp"), ikBmp, 8, 8);
    EXPECT_EQ(ErrorOf([&] { ConvertImage(text, dir.Path("a.png"), ikPng, nullptr); }), "Unsupported format");
    EXPECT_EQ(ErrorOf([&] { ConvertImage(dir.Path("gone.bmp"), dir.Path("a.png"), ikPng, nullptr); }),
              "Source file doesn't exists");
    // The source is good this time; the unknown target kind gives the same message as an
    // unreadable source.
    EXPECT_EQ(ErrorOf([&] { ConvertImage(bmp, dir.Path("a.png"), ImageKind(9), nullptr); }), "Unsupported format");

    // A source that cannot be encoded leaves the existing destination as it was.
    const QString existing = WriteFile(dir.Path("keep.jpg"), "precious");
    // The first two bytes pass as a JPEG, so the failure comes after detection and not from an
    // unsupported format.
    const QString broken = WriteFile(dir.Path("broken.jpg"), "\xFF\xD8\xFF\xE0 junk");
    EXPECT_THROW(ConvertImage(broken, existing, ikJpeg, nullptr), EImageError);
    EXPECT_EQ(ReadBytes(existing), "precious");
    // The four are notes.jpg, pic.bmp, keep.jpg and broken.jpg; the failed conversions above must
    // not have left an a.png either.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files).size(), 4) << "no temporary file left behind";
}

TEST(TextWidth, MeasuresInTheDefaultFont)
{
    EXPECT_EQ(GetTextWidth(QString()), 0);
    // Widths depend on the font installed, so only their order is compared.
    EXPECT_GT(GetTextWidth(QStringLiteral("Total 12 fichiers")), GetTextWidth(QStringLiteral("Total")));
}
