// The rendition planner: the width ladder a source covers (never enlarged),
// heights, names and srcset lists; the formats and widths options.
#include "base/Errors.h"
#include "gallery/RenditionPlan.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
// With a single format a plan holds one output per width, and JPEG is allowed as the last format,
// the fallback one.
const std::vector<TGalleryFormat> kJpegOnly = {TGalleryFormat::Jpeg};

// Walks the ladder in its own order, so the heights line up with the widths index by index. Output
// throws for a width and format that was not planned, so a ladder entry without its output fails
// the test too.
std::vector<int> Heights(const TRenditionPlan& plan)
{
    std::vector<int> heights;
    for (int width : plan.Widths)
        heights.push_back(plan.Output(plan.FallbackFormat(), width).Height);
    return heights;
}
}  // namespace

TEST(GalleryPlan, LadderAndHeightsPerSource)
{
    struct Row {
        QSize source;
        std::vector<int> widths;  // asked
        std::vector<int> ladder;  // planned
        std::vector<int> heights;
    };
    const std::vector<int> defaults = DefaultGalleryWidths();
    const Row rows[] = {
        {{4000, 3000}, defaults, {320, 400, 640, 1024, 1600, 2400}, {240, 300, 480, 768, 1200, 1800}},
        // Widths above the source go; its own width tops the ladder instead.
        {{1000, 750}, defaults, {320, 400, 640, 1000}, {240, 300, 480, 750}},
        {{1024, 768}, defaults, {320, 400, 640, 1024}, {240, 300, 480, 768}},
        {{1025, 768}, defaults, {320, 400, 640, 1024, 1025}, {240, 300, 480, 767, 768}},
        {{300, 200}, defaults, {300}, {200}},
        {{1, 1}, defaults, {1}, {1}},
        // Portrait: heights rounded to the nearest pixel (426.67, 853.33, ...),
        // none above the ladder's top: the widest under it ends the ladder.
        {{3000, 4000}, defaults, {320, 400, 640, 1024, 1600, 1800}, {427, 533, 853, 1365, 2133, 2400}},
        {{2992, 4000}, defaults, {320, 400, 640, 1024, 1600, 1795}, {428, 535, 856, 1369, 2139, 2400}},
        {{2000, 3000}, defaults, {320, 400, 640, 1024, 1600}, {480, 600, 960, 1536, 2400}},
        // Never below the width under the top, which a grid may show; a
        // ladder of one width is kept.
        {{1000, 9000}, {320, 400}, {320}, {2880}},
        {{300, 400}, {160}, {160}, {213}},
        {{1, 5000}, defaults, {1}, {5000}},
        // Half a pixel rounds up; a sliver keeps one pixel.
        {{4, 3}, {2, 8}, {2, 4}, {2, 3}},
        {{10000, 3}, {320}, {320}, {1}},
        // The ladder as given: unsorted, repeated.
        {{3000, 2000}, {2400, 480, 480, 960}, {480, 960, 2400}, {320, 640, 1600}},
        // A source wider than every width keeps the ladder's own top.
        {{8000, 2000}, {100, 200}, {100, 200}, {25, 50}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(row.source.width()).arg(row.source.height()).toStdString());
        const TRenditionPlan plan = PlanRenditions(row.source, {row.widths, kJpegOnly}, QStringLiteral("p"));
        EXPECT_EQ(plan.Widths, row.ladder);
        EXPECT_EQ(Heights(plan), row.heights);
    }
}

// A full-page screenshot or a wide panorama is made no larger than every
// format takes (WebP stops at 16383 pixels a side), not left out.
TEST(GalleryPlan, NoSideBeyondWhatEveryFormatTakes)
{
    const std::vector<TGalleryFormat> withWebp = {TGalleryFormat::Webp, TGalleryFormat::Jpeg};
    struct Row {
        QSize source;
        std::vector<int> widths;
        std::vector<TGalleryFormat> formats;
        std::vector<int> ladder;
    };
    const Row rows[] = {
        {{1200, 30000}, DefaultGalleryWidths(), withWebp, {320, 400, 640, 655}},
        {{1200, 30000}, DefaultGalleryWidths(), kJpegOnly, {320, 400, 640, 1024, 1200}},
        {{20000, 2000}, {1024, 16384}, withWebp, {1024, 16383}},
        {{20000, 2000}, {1024, 16384}, kJpegOnly, {1024, 16384}},
        {{100, 100000}, {320}, withWebp, {16}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1x%2, %3").arg(row.source.width()).arg(row.source.height()).arg(row.formats.size()).toStdString());
        const TRenditionPlan plan = PlanRenditions(row.source, {row.widths, row.formats}, QStringLiteral("p"));
        EXPECT_EQ(plan.Widths, row.ladder);
        for (const TRendition& output : plan.Outputs)
            for (TGalleryFormat format : row.formats)
                EXPECT_LE(std::max(output.Width, output.Height), GalleryFormatMaxSide(format));
    }
}

TEST(GalleryPlan, NothingIsEverEnlarged)
{
    for (int w = 1; w < 3000; w += 97)
        for (int h : {1, 7, 480, 2999, 4500}) {
            const QSize source(w, h);
            const TRenditionPlan plan = PlanRenditions(source, {}, QStringLiteral("p"));
            ASSERT_FALSE(plan.IsEmpty());
            const int top = DefaultGalleryWidths().back();
            EXPECT_LE(plan.LargestWidth(), std::min(w, top)) << w << "x" << h;
            if (h <= top) {
                EXPECT_EQ(plan.LargestWidth(), std::min(w, top)) << w << "x" << h;
            }
            for (const TRendition& output : plan.Outputs) {
                EXPECT_LE(output.Width, w);
                EXPECT_LE(output.Height, h);
                EXPECT_GE(output.Height, 1);
                // Only one no wider than the width under the top stands taller than the top.
                if (output.Width > 1600) {
                    EXPECT_LE(output.Height, top) << w << "x" << h;
                }
            }
        }
}

TEST(GalleryPlan, EveryWidthInEveryFormatWithItsName)
{
    // 1600 is wider than the source, so 1200 replaces it in the ladder.
    const TRenditionPlan plan = PlanRenditions({1200, 800}, {{640, 1600}, DefaultGalleryFormats()}, QStringLiteral("cafe"));
    QStringList names;
    for (const TRendition& output : plan.Outputs)
        names << output.FileName;
    // Outputs are grouped by format in the order asked, with widths ascending inside each group;
    // this comparison pins that order.
    EXPECT_EQ(names, QStringList({"cafe-640.avif", "cafe-1200.avif", "cafe-640.webp", "cafe-1200.webp", "cafe-640.jpg",
                                  "cafe-1200.jpg"}));
    EXPECT_EQ(plan.FallbackFormat(), TGalleryFormat::Jpeg);
    // The folder prefix is already encoded and goes in as it is: its %20 must not become %2520.
    EXPECT_EQ(plan.Srcset(TGalleryFormat::Webp, "a%20b/vg_pics/"),
              "a%20b/vg_pics/cafe-640.webp 640w, a%20b/vg_pics/cafe-1200.webp 1200w");
    EXPECT_EQ(plan.Largest(TGalleryFormat::Avif).FileName, "cafe-1200.avif");
    // PNG is not among the default formats, so there is no such output to return, although width
    // 640 exists.
    EXPECT_THROW(plan.Output(TGalleryFormat::Png, 640), EInvalidOperation);
}

TEST(GalleryPlan, SrcsetEncodesNamesAsPathSegments)
{
    // A comma or space in a name would split the srcset list.
    const TRenditionPlan plan = PlanRenditions({100, 100}, {{100}, kJpegOnly}, QStringLiteral("a, b"));
    // The one space left is the separator before the width descriptor.
    EXPECT_EQ(plan.Srcset(TGalleryFormat::Jpeg, {}), "a%2C%20b-100.jpg 100w");
}

TEST(GalleryPlan, EmptySourceOrNoWidthGivesNoOutputs)
{
    EXPECT_TRUE(PlanRenditions({0, 0}, {}, QStringLiteral("p")).IsEmpty());
    EXPECT_TRUE(PlanRenditions({100, 0}, {}, QStringLiteral("p")).IsEmpty());
    // An explicitly empty width list is not replaced by the defaults, and the source's own width
    // is not added to it.
    EXPECT_TRUE(PlanRenditions({100, 100}, {{}, kJpegOnly}, QStringLiteral("p")).IsEmpty());
}

TEST(GalleryPlan, FormatAndWidthLists)
{
    struct Row {
        const char* text;
        std::vector<TGalleryFormat> formats;  // empty: refused
    };
    using F = TGalleryFormat;
    // Case and surrounding spaces do not matter. Since jpg and jpeg name the same format, giving
    // both counts as a repeat and is refused.
    const Row formatRows[] = {
        {"avif,webp,jpg", {F::Avif, F::Webp, F::Jpeg}},
        {" AVIF , JPEG ", {F::Avif, F::Jpeg}},
        {"png", {F::Png}},
        {"webp,png", {F::Webp, F::Png}},
        {"webp", {}},  // the last one is the <img> fallback: JPEG or PNG only
        {"jpg,avif", {}},
        {"avif,avif,jpg", {}},
        {"jpg,jpeg", {}},
        {"gif,jpg", {}},
        {"", {}},
        {"avif,,jpg", {}},
    };
    for (const Row& row : formatRows) {
        SCOPED_TRACE(row.text);
        // An empty vector can stand for a refusal because an accepted list holds at least its
        // fallback.
        if (row.formats.empty())
            EXPECT_THROW(ParseGalleryFormats(row.text), EInvalidOperation);
        else
            EXPECT_EQ(ParseGalleryFormats(row.text), row.formats);
    }
    EXPECT_EQ(GalleryFormatsText(DefaultGalleryFormats()), "avif,webp,jpg");

    // Parsing keeps the order given; sorting and dropping repeats happen in PlanRenditions. 16384
    // is the largest width accepted, as 16385 is refused below.
    EXPECT_EQ(ParseGalleryWidths(" 960,480 ,16384"), (std::vector<int>{960, 480, 16384}));
    for (const char* bad : {"", "0", "-480", "480,", "4x80", "16385", "1e3"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseGalleryWidths(bad), EInvalidOperation);
    }
    EXPECT_EQ(GalleryWidthsText(DefaultGalleryWidths()), "320,400,640,1024,1600,2400");
}
