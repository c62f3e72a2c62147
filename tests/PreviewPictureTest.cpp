/*
 * Writes pictures into a temporary directory, loads them into a TPreviewPicture and checks the
 * decode scale, size, colours and damage text that it reports. Pixels are judged through Shown,
 * which fits the loaded picture into a pane, and MeanDifference, which puts a number on how far
 * two such renderings differ. A preview is loaded for one pane size first, and CoverBox may then
 * read the file again when the pane grows. The pictures are made on the spot, so each expected
 * size and colour follows from the test's own numbers.
 */
#include "imaging/core/Bitmap.h"
#include "imaging/ops/PictureOps.h"
#include "imaging/formats/PictureFactory.h"
#include "tests/PhotoFixtures.h"
#include "imaging/core/Picture.h"
#include "app/PreviewPicture.h"
#include "tests/TestUtil.h"

#include <gtest/gtest.h>

namespace {

// Mean absolute difference of two pictures' channels.
double MeanDifference(const QImage& a, const QImage& b)
{
    // One common format lets the channels be compared directly. The loops use the extents of a, so
    // b must be at least as large.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

QImage Shown(TPicture& picture, QSize box)
{
    TBitmap shown;
    // The fit keeps the aspect and does not enlarge: 12 x 8 in a 100 x 100 box stays 12 x 8.
    ResizeToBox(picture, shown, box.width(), box.height(), ResizeQualities[7].Method);
    return shown.Image();
}

} // namespace

// Vertical stripes 4 pixels wide: fine detail that a too-small decode loses.
QString StripedJpeg(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Columns 0 to 3 are dark and 4 to 7 bright, so one period is 8 pixels. A 1/8 reduction blends
    // a whole period into one grey near 125 and the stripes are gone.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            image.setPixel(x, y, (x / 4) % 2 ? qRgb(230, 230, 230) : qRgb(20, 20, 20));
    TBitmap bitmap;
    bitmap.SetImage(image);
    std::unique_ptr<TPicture> jpeg = CreatePicture(ikJpeg);
    jpeg->Assign(&bitmap);
    jpeg->SaveToFile(path);
    return path;
}

TEST(PreviewPicture, ReducedJpegLooksLikeAFullDecodeAndFollowsAGrowingPane)
{
    TempDir dir;
    const QString photo = StripedJpeg(dir.Path("big.jpg"), 1600, 1200);
    TPreviewPicture preview;
    preview.Load(photo, {200, 150});
    // Scale 3 is a reduction by 8: 1600 / 8 = 200 and 1200 / 8 = 150, which just covers the pane.
    EXPECT_EQ(preview.Scale(), 3);
    // What the 1/8 decode would show if merely stretched to the grown pane.
    TBitmap stale;
    // Must run before the pane grows, while the preview still holds the coarse pixels.
    ResizeToSize(*preview.Picture(), stale, 800, 600, ResizeQualities[7].Method, false);
    preview.CoverBox({180, 140});
    EXPECT_EQ(preview.Scale(), 3) << "a smaller pane needs no new decode";

    // A pane the reduction no longer covers reads the file again, finer.
    preview.CoverBox({800, 600});
    // Halving gives 800 x 600, exactly enough, so a full decode is not needed.
    EXPECT_EQ(preview.Scale(), 1);
    const QImage covered = Shown(*preview.Picture(), {800, 600});
    std::unique_ptr<TPicture> full = CreatePicture(ikJpeg);
    full->LoadFromFile(photo);
    const QImage fromFull = Shown(*full, {800, 600});
    ASSERT_EQ(covered.size(), QSize(800, 600));
    // The new pixels must be over four times closer to the full decode than the stretched ones. A
    // changed scale number without a fresh read would fail here.
    EXPECT_LT(MeanDifference(covered, fromFull) * 4, MeanDifference(stale.Image(), fromFull));
}

TEST(PreviewPicture, TheExtensionChoosesTheReader)
{
    TempDir dir;
    // f.bmp holds PNG data: the name picks the BMP reader, which must refuse it.
    const struct {
        const char* name;
        int kind;
        bool reads;
    } cases[] = {
        {"a.JPG", ikJpeg, true}, {"b.jpeg", ikJpeg, true}, {"c.png", ikPng, true},
        {"d.gif", ikGif, true},  {"e.bmp", ikBmp, true},   {"f.bmp", ikPng, false},
        {"g.txt", ikPng, false}, {"scan", ikJpeg, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = MakePicture(dir.Path(c.name), c.kind, 12, 8);
        TPreviewPicture preview;
        if (c.reads) {
            EXPECT_NO_THROW(preview.Load(file, {100, 100}));
            EXPECT_EQ(Shown(*preview.Picture(), {100, 100}).size(), QSize(12, 8));
        } else {
            EXPECT_ANY_THROW(preview.Load(file, {100, 100}));
        }
    }
}

TEST(PreviewPicture, PhotosShowUprightInSrgb)
{
    TempDir dir;
    const QString photo = PhotoPng(dir.Path("phone.png"), StoredForOrientation(Quadrants(60, 80), 8), 8,
                                   SwappedPrimariesProfile());
    TPreviewPicture preview;
    preview.Load(photo, {200, 200});
    // Orientation 8 swaps the sides, so the file stores 80 x 60 and the upright size is 60 x 80.
    EXPECT_EQ(preview.FullSize(), QSize(60, 80));
    const QImage shown = Shown(*preview.Picture(), {200, 200});
    ASSERT_EQ(shown.size(), QSize(60, 80));
    EXPECT_LE(ColourDistance(QuadrantColour(shown, 1), QColor(200, 30, 30)), 12) << "green of the profile is sRGB red";
    EXPECT_LE(ColourDistance(QuadrantColour(shown, 3), QColor(220, 230, 30)), 12);

    preview.Options.AutoRotate = false;
    // Loaded again so that the changed option takes effect; the size is now the stored one.
    preview.Load(photo, {200, 200});
    EXPECT_EQ(preview.FullSize(), QSize(80, 60));
}

// The preview shows what arrived of a picture whose data ends early, and why.
TEST(PreviewPicture, ShowsWhatArrivedOfADamagedPicture)
{
    TempDir dir;
    for (const auto& [name, kind] : {std::pair{"cut.jpg", int(ikJpeg)}, std::pair{"cut.gif", int(ikGif)}}) {
        SCOPED_TRACE(name);
        const QString path = MakePicture(dir.Path(name), kind, 300, 200);
        TPreviewPicture preview;
        preview.Load(path, {400, 400});
        EXPECT_TRUE(preview.Damage().isEmpty());
        QByteArray bytes = ReadBytes(path);
        // Half the bytes keep the header, so the full size is still known although pixels are
        // lacking.
        WriteFile(path, bytes.left(bytes.size() / 2));
        ASSERT_NO_THROW(preview.Load(path, {400, 400}));
        EXPECT_EQ(preview.FullSize(), QSize(300, 200));
        EXPECT_TRUE(preview.Damage().endsWith("the picture's data ends early")) << preview.Damage().toStdString();
    }
}
