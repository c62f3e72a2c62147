// The plain bitmap: its two pixel layouts and the pixels kept apart from the size.
#include "imaging/core/Bitmap.h"
#include "imaging/core/PixelFormats.h"
#include "tests/TestUtil.h"

#include <gtest/gtest.h>

// Going from 32 to 24 bits and back must lose nothing, so the result is compared with the
// untouched gradient at each step.
TEST(Bitmap, PixelLayoutsConvertExactly)
{
    const QImage gradient = Gradient(7, 5);  // odd width: rows carry padding
    TBitmap bitmap;
    bitmap.SetImage(gradient);
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::pf32bit);
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_EQ(bitmap.Image().format(), QImage::Format_BGR888);
    EXPECT_EQ(bitmap.Image().convertToFormat(QImage::Format_RGB32), gradient);
    bitmap.SetPixelFormat(TPixelFormat::pf32bit);
    EXPECT_EQ(bitmap.Image(), gradient);
    // An alpha channel in the source layout must not change the colours that come out.
    EXPECT_EQ(ToBGR888(gradient.convertToFormat(QImage::Format_ARGB32)), ToBGR888(gradient));
}

TEST(Bitmap, SizeWithoutPixels)
{
    // A bitmap made from a size alone holds no pixels until Image() is called.
    TBitmap bitmap(4, 3);
    EXPECT_FALSE(bitmap.HasPixels());
    EXPECT_EQ(bitmap.Image().pixel(3, 2), qRgb(0, 0, 0)) << "pixels appear black on first access";
    bitmap.ReleasePixels();
    EXPECT_EQ(QSize(bitmap.Width(), bitmap.Height()), QSize(4, 3));
    EXPECT_FALSE(bitmap.HasPixels());
    // Unlike ReleasePixels, which keeps 4x3, assigning null leaves the bitmap empty.
    bitmap.Assign(nullptr);
    EXPECT_TRUE(bitmap.Empty());
}
