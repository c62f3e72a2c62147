// The filtered resampler: the weight tables, the pixels they give, the sizes at
// the edges, and the fast paths against a plain model of the two passes.
#include "imaging/core/Bitmap.h"
#include "imaging/resample/Resample.h"
#include "tests/TestUtil.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Indexed by the kernel's value, so the order must follow the enum. A kernel added without a name
// would leave a null pointer here, which Describe cannot turn into a string.
const char* const KernelNames[FilterKernelCount] = {"Box",      "Triangle", "Hermite", "Bell",
                                                    "B-spline", "Lanczos3", "Mitchell"};

// Relies on the kernels being numbered from 0 without gaps; a new one then joins the tests that
// loop over this list.
std::vector<FilterKernel> AllKernels()
{
    std::vector<FilterKernel> kernels;
    for (int k = 0; k < FilterKernelCount; ++k)
        kernels.push_back(FilterKernel(k));
    return kernels;
}

using Weights = std::vector<std::pair<int, int>>;  // (weight, source pixel)

// Pairs can be compared and printed by the test library. Order and repeats are kept, so a mirrored
// pixel that contributes twice shows up twice.
Weights WeightsOf(const TContributorEntry& entry)
{
    Weights weights;
    for (const TContributor& c : entry.Contributors)
        weights.emplace_back(c.Weight, c.Pixel);
    return weights;
}

// The weights of output pixel i of an n -> m axis with the scale the passes use.
Weights EntryWeights(int n, int m, int i, FilterKernel kernel)
{
    // The kernel's own radius is passed explicitly here, and at() throws if i lies outside the m
    // output pixels.
    return WeightsOf(BuildContributors(n, m, AxisScale(n, m), kernel, KernelRadius[kernel]).at(std::size_t(i)));
}

// A picture of random colours.
QImage Noise(int width, int height, quint32 seed)
{
    // The seed fixes the colours, so a failure can be repeated. The fourth byte is forced to 255,
    // as in the resampler's output.
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<quint32*>(image.scanLine(y))[x] = random.generate() | 0xFF000000u;
    return image;
}

// One row of a picture from the blue, green, red of each pixel's colour.
QImage Row(const std::vector<QRgb>& colours)
{
    QImage image(int(colours.size()), 1, QImage::Format_RGB32);
    for (std::size_t x = 0; x < colours.size(); ++x)
        image.setPixel(int(x), 0, colours[x]);
    return image;
}

// All three channels are equal, so reading red alone with RedOf tells the whole result. Values
// have to stay within 0 to 255, since qRgb keeps just the low byte.
QImage Grey(const std::vector<int>& values)
{
    std::vector<QRgb> colours;
    for (int v : values)
        colours.push_back(qRgb(v, v, v));
    return Row(colours);
}

// Looks at row 0 only, which is enough for the one-row pictures made by Row and Grey.
std::vector<int> RedOf(const QImage& image)
{
    std::vector<int> reds;
    for (int x = 0; x < image.width(); ++x)
        reds.push_back(qRed(image.pixel(x, 0)));
    return reds;
}

// The two passes written out plainly, one channel of one pixel at a time.
int Apply(const TContributorEntry& entry, const std::function<int(int)>& channelAt,
          ResampleRounding rounding = ResampleRounding::TowardZero)
{
    // The weights are whole numbers in 1/256 and rounding can make their sum miss 256, so the real
    // sum is gathered to divide by.
    std::int32_t total = 0, sum = 0;
    for (const TContributor& c : entry.Contributors) {
        total += c.Weight * channelAt(c.Pixel);
        sum += c.Weight;
    }
    // Flipping both signs keeps the quotient and makes the divisor positive, so that adding half
    // of it below rounds the right way.
    if (sum < 0) {
        total = -total;
        sum = -sum;
    }
    // Half the divisor turns truncation into rounding: 700 / 256 gives 2, while (700 + 128) / 256
    // gives 3.
    if (rounding == ResampleRounding::Nearest)
        total += sum / 2;
    // When the weights cancel out there is nothing to divide by, and the total is shifted as an
    // unsigned number instead. A negative total then becomes huge and clamps to 255, not 0: -1
    // turns into 16777215.
    const std::int64_t value = sum != 0 ? total / sum : std::int64_t(std::uint32_t(total) >> 8);
    return int(std::clamp<std::int64_t>(value, 0, 255));
}

// Needs 4 bytes per pixel; c is the byte's place in the pixel, with 3 being the unused fourth
// byte.
int Channel(const QImage& image, int x, int y, int c)
{
    return image.constScanLine(y)[4 * x + c];
}

// Rows are filtered first and columns second, with the result of the first pass rounded and
// clamped to a byte. Exact equality with the resampler depends on that order and on this middle
// rounding. The source must be in a 32-bit format because Channel steps by 4 bytes.
QImage Model(const QImage& source, int width, int height, FilterKernel kernel,
             ResampleRounding rounding = ResampleRounding::TowardZero)
{
    const int sw = source.width(), sh = source.height();
    // A radius of 0 stands for the kernel's own, just as in the calls of ResampleImage that this
    // model is compared with.
    const TContributorList across = BuildContributors(sw, width, AxisScale(sw, width), kernel, 0.0f);
    const TContributorList down = BuildContributors(sh, height, AxisScale(sh, height), kernel, 0.0f);
    // Already the target's width but still the source's height. Its fourth bytes stay unset, which
    // is harmless because the second pass reads channels 0 to 2.
    QImage middle(width, sh, QImage::Format_RGB32);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                middle.scanLine(y)[4 * x + c] =
                    uchar(Apply(across[std::size_t(x)], [&](int p) { return Channel(source, p, y, c); }, rounding));
    QImage result(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            for (int c = 0; c < 3; ++c)
                result.scanLine(y)[4 * x + c] =
                    uchar(Apply(down[std::size_t(y)], [&](int p) { return Channel(middle, x, p, c); }, rounding));
            result.scanLine(y)[4 * x + 3] = 0xFF;
        }
    return result;
}

// Labels a failing case in the loops over sizes, for example "Box 37x23 -> 11x5".
std::string Describe(FilterKernel kernel, QSize from, QSize to)
{
    return std::string(KernelNames[kernel]) + " " + std::to_string(from.width()) + "x" +
           std::to_string(from.height()) + " -> " + std::to_string(to.width()) + "x" + std::to_string(to.height());
}

}  // namespace

// At equal sizes an output pixel lies right on a source pixel, so kernels that are zero at
// distance 1 leave a single weight of 256. The others take in both neighbours: Bell has 1/8, 3/4
// and 1/8 of 256, which is 32, 192 and 32. B-spline's 1/6 and 2/3 round to 43 and 171 and sum to
// 257, which is why the passes divide by the real sum.
TEST(Resample, WeightsAtTheSameSize)
{
    // Output pixel 3 of 8 -> 8, and pixel 0 whose left neighbour mirrors to pixel 1.
    struct { FilterKernel kernel; Weights inner, first; } cases[] = {
        {fkBox, {{256, 3}}, {{256, 0}}},
        {fkTriangle, {{256, 3}}, {{256, 0}}},
        {fkHermite, {{256, 3}}, {{256, 0}}},
        {fkLanczos3, {{256, 3}}, {{256, 0}}},
        {fkBell, {{32, 2}, {192, 3}, {32, 4}}, {{32, 1}, {192, 0}, {32, 1}}},
        {fkBSpline, {{43, 2}, {171, 3}, {43, 4}}, {{43, 1}, {171, 0}, {43, 1}}},
        {fkMitchell, {{14, 2}, {228, 3}, {14, 4}}, {{14, 1}, {228, 0}, {14, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(KernelNames[c.kernel]);
        EXPECT_EQ(EntryWeights(8, 8, 3, c.kernel), c.inner);
        // The mirrored neighbour is listed as a second entry for pixel 1, not merged into one of
        // weight 64.
        EXPECT_EQ(EntryWeights(8, 8, 0, c.kernel), c.first);
    }
}

TEST(Resample, SameSizeKeepsOrSoftensThePicture)
{
    const QImage picture = Noise(9, 6, 1);
    // These four have the single weight 256, and v * 256 / 256 returns each channel unchanged, so
    // equality can be exact.
    for (FilterKernel kernel : {fkBox, fkTriangle, fkHermite, fkLanczos3}) {
        SCOPED_TRACE(KernelNames[kernel]);
        EXPECT_EQ(ResampleImage(picture, 9, 6, kernel, 0.0f), picture);
    }
    // One bright pixel spreads to its neighbours: 224 * 32 / 256 and 224 * 192 / 256.
    EXPECT_EQ(RedOf(ResampleImage(Grey({0, 0, 224, 0, 0}), 5, 1, fkBell, 0.0f)), (std::vector<int>{0, 28, 168, 28, 0}));
}

// The corners are aligned, so the step is 99 / 9 = 11 source pixels. Box reaches half a step, 5.5,
// to each side and takes in 5 + 1 + 5 pixels. Each weighs 256 / 11 = 23.3, rounded to 23, and the
// end pixels also have 11 entries thanks to mirroring.
TEST(Resample, BoxShrinkAveragesElevenPixels)
{
    for (int i = 0; i < 10; ++i) {
        const Weights weights = EntryWeights(100, 10, i, fkBox);
        ASSERT_EQ(weights.size(), 11u);
        for (const auto& [weight, pixel] : weights)
            EXPECT_EQ(weight, 23);
    }
    // The ramp runs from 0 to 198 and so fits into a byte.
    std::vector<int> values;
    for (int j = 0; j < 100; ++j)
        values.push_back(2 * j);
    // Inside: the mean of 2 * (11i - 5) .. 2 * (11i + 5). At the ends the mirrored
    // neighbours count twice: (0 + 2 * (2 + 4 + 6 + 8 + 10)) / 11 and (2 * 579 + 2 * 485) / 11.
    EXPECT_EQ(RedOf(ResampleImage(Grey(values), 10, 1, fkBox, 0.0f)),
              (std::vector<int>{5, 22, 44, 66, 88, 110, 132, 154, 176, 193}));
}

// The step is 3 / 9, so output pixel 1 lies a third of the way from source pixel 0 to 1. Its
// weights are 2/3 and 1/3 of 256, rounded to 171 and 85.
TEST(Resample, TriangleEnlargeInterpolates)
{
    EXPECT_EQ(EntryWeights(4, 10, 1, fkTriangle), (Weights{{171, 0}, {85, 1}}));
    // (171 * 100 + 85 * 200) / 256 = 133.2; the corners are kept exactly.
    const std::vector<int> reds = RedOf(ResampleImage(Grey({100, 200, 50, 250}), 10, 1, fkTriangle, 0.0f));
    // Output pixels 0 and 9 fall exactly on source pixels 0 and 3, so nothing is mixed in.
    EXPECT_EQ(reds[0], 100);
    EXPECT_EQ(reds[1], 133);
    EXPECT_EQ(reds[9], 250);
}

// Both kernels have negative lobes, which push values past 0 and 255 beside a hard step. With 29
// output pixels the step is 7 / 28, so samples land on quarter positions around the edge, where
// the overshoot shows.
TEST(Resample, OvershootIsClamped)
{
    const QImage step = Grey({0, 0, 0, 0, 255, 255, 255, 255});
    for (FilterKernel kernel : {fkLanczos3, fkMitchell}) {
        SCOPED_TRACE(KernelNames[kernel]);
        const TContributorList across = BuildContributors(8, 29, AxisScale(8, 29), kernel, 0.0f);
        const std::vector<int> reds = RedOf(ResampleImage(step, 29, 1, kernel, 0.0f));
        // Record whether the unclamped values really left the range. The division truncates, so a
        // value counts as below only from -1 downwards.
        bool below = false, above = false;
        for (int x = 0; x < 29; ++x) {
            std::int32_t total = 0, sum = 0;
            for (const TContributor& c : across[std::size_t(x)].Contributors) {
                total += c.Weight * qRed(step.pixel(c.Pixel, 0));
                sum += c.Weight;
            }
            below |= total / sum < 0;
            above |= total / sum > 255;
            EXPECT_EQ(reds[std::size_t(x)], std::clamp(total / sum, 0, 255)) << "pixel " << x;
        }
        // Without these two checks the test would also pass if no pixel had needed clamping.
        EXPECT_TRUE(below);
        EXPECT_TRUE(above);
    }
}

// Two pictures with equal colours and different fourth bytes must give equal results. Going from
// 13 x 7 to 6 x 9 shrinks across and enlarges down, so both kinds of weights are used.
TEST(Resample, FourthByteIsIgnoredAndWrittenOpaque)
{
    QImage opaque = Noise(13, 7, 2);
    QImage varied = opaque;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) {
            opaque.scanLine(y)[4 * x + 3] = 0xFF;
            // Wraps at 256 and gives a different value from pixel to pixel, so a leak into the
            // colours could not cancel out.
            varied.scanLine(y)[4 * x + 3] = uchar(x * 37 + y * 11);
        }
    for (FilterKernel kernel : AllKernels()) {
        SCOPED_TRACE(KernelNames[kernel]);
        const QImage result = ResampleImage(varied, 6, 9, kernel, 0.0f);
        EXPECT_EQ(result, ResampleImage(opaque, 6, 9, kernel, 0.0f));
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x)
                ASSERT_EQ(qAlpha(result.pixel(x, y)), 255);
    }
}

// The two degenerate inputs behave differently: an empty source leaves the target alone, while a
// zero width or height empties the target and turns it into a 32-bit bitmap.
TEST(Resample, BitmapsEmptySourceAndZeroSize)
{
    TBitmap target;
    // Starting from 24 bits makes an untouched target distinguishable from one that was reset to
    // 32 bits.
    target.SetImage(Gradient(3, 2).convertToFormat(QImage::Format_BGR888));
    const QImage before = target.Image();
    TBitmap empty;
    Resample(5, 5, fkLanczos3, 0.0f, empty, target);
    EXPECT_EQ(target.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(target.Image(), before);

    TBitmap source;
    source.SetImage(Gradient(20, 10));
    for (const QSize size : {QSize(0, 7), QSize(7, 0), QSize(0, 0)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        TBitmap zero;
        // Starts with pixels in 24 bits, so being empty and 32-bit afterwards must come from the
        // call.
        zero.SetImage(Gradient(3, 2).convertToFormat(QImage::Format_BGR888));
        Resample(unsigned(size.width()), unsigned(size.height()), fkBox, 0.0f, source, zero);
        EXPECT_TRUE(zero.Empty());
        EXPECT_EQ(zero.PixelFormat(), TPixelFormat::pf32bit);
        EXPECT_FALSE(zero.HasPixels());
    }
}

// A 24-bit row of 31 pixels has 93 bytes and is padded to 96, so treating the rows as one unbroken
// run would shift the colours.
TEST(Resample, BitmapOf24BitsGivesTheSamePixels)
{
    const QImage picture = Gradient(31, 17);
    TBitmap source;
    source.SetImage(picture.convertToFormat(QImage::Format_BGR888));
    TBitmap target;
    Resample(12, 40, fkMitchell, KernelRadius[fkMitchell], source, target);
    EXPECT_EQ(target.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(target.Image().format(), QImage::Format_RGB32);
    // The bitmap call passed Mitchell's radius and this one passes 0; equal pixels also show that
    // the two mean the same.
    EXPECT_EQ(target.Image(), ResampleImage(picture, 12, 40, fkMitchell, 0.0f));
    EXPECT_EQ(source.PixelFormat(), TPixelFormat::pf24bit);  // the source is left as it was
}

TEST(Resample, FarShrinkTakesTheNearestPixels)
{
    // 1025 -> 3 shrinks by 512: every weight rounds to 0. The three output pixels
    // sit on source pixels 0, 512 and 1024 and take them.
    std::vector<QRgb> colours;
    // Red changes by 1 from each pixel to the next, so taking a neighbour in place of the right
    // pixel would be noticed.
    for (int j = 0; j < 1025; ++j)
        colours.push_back(qRgb(j & 255, (j >> 2) & 255, 255 - (j & 255)));
    const QImage line = Row(colours);
    for (FilterKernel kernel : AllKernels()) {
        SCOPED_TRACE(KernelNames[kernel]);
        // A full weight on the centre pixel replaces the vanished ones, so the sum is not 0 and
        // the colour comes through exactly.
        EXPECT_EQ(EntryWeights(1025, 3, 1, kernel), (Weights{{256, 512}}));
        const QImage result = ResampleImage(line, 3, 1, kernel, 0.0f);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(result.pixel(i, 0), colours[std::size_t(512 * i)]) << "pixel " << i;
    }
}

TEST(Resample, OneOutputPixelStandsForTheWholeLine)
{
    // It sits at the middle of the line: Box gives the plain mean of 10 .. 50.
    EXPECT_EQ(EntryWeights(5, 1, 0, fkBox), (Weights{{51, 0}, {51, 1}, {51, 2}, {51, 3}, {51, 4}}));
    // Each weight is 256 / 5 rounded to 51, the sum is 255, and 51 * 150 / 255 = 30. Dividing by
    // 256 would give 29.
    EXPECT_EQ(RedOf(ResampleImage(Grey({10, 20, 30, 40, 50}), 1, 1, fkBox, 0.0f)), std::vector<int>{30});
    // A line too long for any weight to survive gives its middle pixel.
    EXPECT_EQ(EntryWeights(4001, 1, 0, fkLanczos3), (Weights{{256, 2000}}));
}

TEST(Resample, TinySizesGiveAPictureWithEveryKernel)
{
    // Sides of 1 are where a step of (n - 1) / (m - 1) has no meaning, and the 600 and 700 pixel
    // sides cover long lines shrunk to almost nothing.
    const QSize sizes[][2] = {
        {{1, 1}, {1, 1}}, {{1, 1}, {5, 3}}, {{2, 2}, {7, 1}}, {{2, 1}, {1, 6}},
        {{5, 4}, {1, 1}}, {{2, 2}, {1, 2}}, {{600, 1}, {1, 1}}, {{3, 700}, {2, 1}},
    };
    const QImage colour = Row({qRgb(90, 140, 210)});
    for (FilterKernel kernel : AllKernels())
        for (const auto& [from, to] : sizes) {
            SCOPED_TRACE(Describe(kernel, from, to));
            const QImage result = ResampleImage(colour.scaled(from), to.width(), to.height(), kernel, 0.0f);
            // Stops before the loop below could read outside a picture of the wrong size.
            ASSERT_EQ(result.size(), to);
            for (int y = 0; y < to.height(); ++y)
                for (int x = 0; x < to.width(); ++x)
                    ASSERT_EQ(result.pixel(x, y), qRgb(90, 140, 210));
            // A single colour looks right whichever source pixels were picked, so noise is
            // compared with the model as well.
            EXPECT_EQ(ResampleImage(Noise(from.width(), from.height(), 3), to.width(), to.height(), kernel, 0.0f),
                      Model(Noise(from.width(), from.height(), 3), to.width(), to.height(), kernel));
        }
}

// Dividing by the real sum gives v * sum / sum = v however the weights were rounded. Eleven Box
// weights of 23 sum to 253, and a fixed division by 256 would darken 254 to 251.
TEST(Resample, ConstantPictureStaysConstant)
{
    const QSize sizes[][2] = {
        {{16, 16}, {16, 16}}, {{40, 30}, {9, 7}}, {{7, 5}, {33, 21}}, {{100, 3}, {13, 40}}, {{257, 9}, {3, 2}},
    };
    for (FilterKernel kernel : AllKernels())
        for (const auto& [from, to] : sizes) {
            SCOPED_TRACE(Describe(kernel, from, to));
            QImage constant(from, QImage::Format_RGB32);
            // Three different channel values, two of them near the ends of the range, reveal
            // swapped channels as well as drift.
            constant.fill(qRgb(3, 128, 254));
            const QImage result = ResampleImage(constant, to.width(), to.height(), kernel, 0.0f);
            QImage expected(to, QImage::Format_RGB32);
            expected.fill(qRgb(3, 128, 254));
            EXPECT_EQ(result, expected);
        }
}

TEST(Resample, FastAndPortablePathsMatchThePlainPasses)
{
    // Widths around the 4- and 8-pixel and 16-byte steps of the fast loops,
    // shrinks and enlargements, mirrored edges on short lines, and heights
    // beyond the rows the vertical pass holds at once (so that they slide).
    const QSize sizes[][2] = {
        {{37, 23}, {11, 5}}, {{8, 9}, {31, 26}}, {{64, 3}, {17, 3}}, {{5, 40}, {6, 39}},
        {{300, 7}, {4, 3}},  {{3, 3}, {19, 2}},  {{13, 13}, {13, 13}}, {{70, 2}, {5, 9}},
        {{7, 4}, {3, 4}},    {{9, 2}, {2, 2}},  {{41, 3}, {40, 3}}, {{9, 150}, {4, 20}},
        {{6, 70}, {5, 160}},
    };
    for (ResampleRounding rounding : {ResampleRounding::TowardZero, ResampleRounding::Nearest})
        for (FilterKernel kernel : AllKernels())
            for (const auto& [from, to] : sizes) {
                SCOPED_TRACE(Describe(kernel, from, to) + (rounding == ResampleRounding::Nearest ? " nearest" : ""));
                // The seed depends on the kernel and the width but not on the rounding, so both
                // roundings see the same picture.
                const QImage source = Noise(from.width(), from.height(), quint32(kernel * 100 + from.width()));
                // Computed once per case; three paths times two source formats are then held
                // against it.
                const QImage expected = Model(source, to.width(), to.height(), kernel, rounding);
                // A 24-bit source is widened row by row on the way in: the same pixels.
                const QImage packed = source.convertToFormat(QImage::Format_BGR888);
                // The image pointer named from in the inner loop hides the size of the same name,
                // which is no longer needed here.
                for (ResamplePath path : {ResamplePath::Fast, ResamplePath::Sse2, ResamplePath::Portable})
                    for (const QImage* from : {&source, &packed})
                        EXPECT_EQ(ResampleImage(*from, to.width(), to.height(), kernel, 0.0f, path,
                                                ResampleGeometry::Corners, rounding),
                                  expected);
            }
}

// With pixel centres aligned, a linear ramp stays on its line: output pixel i
// shows the source at (i + 0.5) n / m - 0.5, which the corner mapping misses by
// up to half an output pixel towards the ends.
TEST(Resample, CentreGeometryKeepsARampInPlace)
{
    // With a slope of 2 the ramp ends at 190, inside the byte range, so clamping plays no part.
    const int n = 96;
    QImage ramp(n, 4, QImage::Format_RGB32);
    for (int y = 0; y < ramp.height(); ++y)
        for (int x = 0; x < n; ++x)
            ramp.setPixel(x, y, qRgb(x * 2, x * 2, x * 2));
    // Each width divides 96, giving shrinks by 12, 8, 4 and 2.
    for (const int m : {8, 12, 24, 48}) {
        SCOPED_TRACE(m);
        const QImage centres = ResampleImage(ramp, m, 4, fkLanczos3, 0.0f, ResamplePath::Fast,
                                             ResampleGeometry::Centres);
        const QImage rounded = ResampleImage(ramp, m, 4, fkLanczos3, 0.0f, ResamplePath::Fast,
                                             ResampleGeometry::Centres, ResampleRounding::Nearest);
        const QImage corners = ResampleImage(ramp, m, 4, fkLanczos3, 0.0f);
        // Away from the mirrored edges; the division truncates, so 1 below is
        // allowed, and rounded it lands on the nearest level.
        for (int i = 1; i < m - 1; ++i) {
            // For m = 8 and i = 1 the position is 1.5 * 12 - 0.5 = 17.5, so the level should be
            // 35.
            const double expected = 2.0 * ((i + 0.5) * n / m - 0.5);
            EXPECT_NEAR(qRed(centres.pixel(i, 1)), expected, 1.01) << i;
            EXPECT_NEAR(qRed(rounded.pixel(i, 1)), expected, 0.51) << i;
        }
        // The corner mapping must miss, or the test could not tell the two geometries apart. For m
        // = 8 it centres pixel 1 at 95 / 7 = 13.6 instead of 17.5.
        EXPECT_GT(std::abs(qRed(corners.pixel(1, 1)) - 2.0 * (1.5 * n / m - 0.5)), 1.5);
    }
}
