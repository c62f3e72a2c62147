// vignar-batch run as a program: exit status, failure lines, parallel runs
// with shared outputs, usage errors, file names beyond ASCII, photos turned
// upright and brought to sRGB.
#include "Bitmap.h"
#include "FoncForImages.h"
#include "ImageType.h"
#include "PhotoFixtures.h"
#include "Picture.h"
#include "PictureForBox.h"
#include "PngImage.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QSize SizeOf(const QString& path)
{
    auto picture = CreatePicture(DetectImageKind(path));
    if (!picture)
        return {};
    picture->LoadFromFile(path);
    return {picture->Width(), picture->Height()};
}

QImage PixelsOf(TPicture& picture)
{
    TBitmap bitmap;
    bitmap.Assign(&picture);
    return bitmap.Image().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST(Cli, BadUsageExitsWithTwo)
{
    const QStringList cases[] = {
        {},
        {"shrink", "a.jpg", "-o", "out"},
        {"thumbs", "a.jpg"},
        {"thumbs", "-o", "out"},
        {"thumbs", "a.jpg", "-o"},
        {"thumbs", "--size", "128", "a.jpg", "-o", "out"},
        {"thumbs", "--size", "0x96", "a.jpg", "-o", "out"},
        {"thumbs", "--quality", "sharp", "a.jpg", "-o", "out"},
        {"thumbs", "--format", "tiff", "a.jpg", "-o", "out"},
        {"thumbs", "--replace", "maybe", "a.jpg", "-o", "out"},
        {"thumbs", "--jpeg-quality", "101", "a.jpg", "-o", "out"},
        {"thumbs", "--webp-quality", "-1", "a.jpg", "-o", "out"},
        {"thumbs", "--avif-quality", "x", "a.jpg", "-o", "out"},
        {"thumbs", "--avif-speed", "10", "a.jpg", "-o", "out"},
        {"thumbs", "-j", "0", "a.jpg", "-o", "out"},
        {"thumbs", "--fast", "a.jpg", "-o", "out"},
        {"convert", "--prefix", "x-", "a.jpg", "-o", "out"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const TToolRun run = RunTool(args);
        EXPECT_EQ(run.Exit, 2);
        EXPECT_TRUE(run.Err.contains("usage: vignar-batch")) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.isEmpty());
    }
    const TToolRun help = RunTool({"thumbs", "--help"});
    EXPECT_EQ(help.Exit, 0);
    EXPECT_TRUE(help.Out.contains("--jpeg-quality"));
}

TEST(Cli, FailedFilesAreReportedAndTheOthersWritten)
{
    TempDir dir;
    const QString out = dir.Path("out");
    const TToolRun run = RunTool({"thumbs", "-j", "2", MakePicture(dir.Path("one.png"), ikPng, 30, 20),
                                  WriteFile(dir.Path("text.jpg"), "words"), dir.Path("gone.jpg"),
                                  MakePicture(dir.Path("two.bmp"), ikBmp, 30, 20), "-o", out});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_TRUE(run.Out.isEmpty());
    // Two workers: the lines may come in either order.
    QStringList lines = run.Err.split('\n', Qt::SkipEmptyParts);
    lines.sort();
    ASSERT_EQ(lines.size(), 2) << run.Err.toStdString();
    EXPECT_TRUE(lines[0].startsWith("vignar-batch: " + dir.Path("gone.jpg") + ": "));
    EXPECT_EQ(lines[1], "vignar-batch: " + dir.Path("text.jpg") + ": Unsupported format");
    EXPECT_EQ(SizeOf(out + "/TN-one.jpg"), QSize(30, 20));
    EXPECT_EQ(SizeOf(out + "/TN-two.jpg"), QSize(30, 20));

    // A folder that cannot be made fails the run before any file.
    const TToolRun blocked = RunTool({"convert", dir.Path("one.png"), "-o", dir.Path("text.jpg/sub")});
    EXPECT_EQ(blocked.Exit, 1);
    EXPECT_TRUE(blocked.Err.contains("text.jpg/sub"));
}

TEST(Cli, SharedOutputsInParallelKeepTheOrderOfTheCommandLine)
{
    TempDir dir;
    QStringList files;
    for (int i = 0; i < 6; ++i) {
        files << MakePicture(dir.Path(QStringLiteral("a%1.jpg").arg(i)), ikJpeg, 40, 20)
              << MakePicture(dir.Path(QStringLiteral("a%1.png").arg(i)), ikPng, 20, 40);
    }
    // Without a terminal, ask keeps the first file's thumbnail; yes takes the second's.
    for (const char* replace : {"ask", "yes"}) {
        SCOPED_TRACE(replace);
        const TToolRun run = RunTool(QStringList{"thumbs", "-j", "2", "--replace", replace} + files
                                     + QStringList{"-o", dir.Path("out")});
        EXPECT_EQ(run.Exit, 0);
        EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(SizeOf(dir.Path(QStringLiteral("out/TN-a%1.jpg").arg(i))),
                      QString(replace) == "ask" ? QSize(40, 20) : QSize(20, 40)) << i;
    }
}

TEST(Cli, NamesBeyondAscii)
{
    TempDir dir;
    QDir().mkdir(dir.Path("dossier à"));
    const QString source = MakePicture(dir.Path("dossier à/été photo 写真.png"), ikPng, 300, 200);
    const QString out = dir.Path("sortie ü 出力");
    TToolRun run = RunTool({"thumbs", "--format", "png", "--size", "60x40", "--quality", "mitchell", source, "-o", out});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(SizeOf(out + "/TN-été photo 写真.png"), QSize(60, 40));

    const QString cyrillic = MakePicture(dir.Path("Фото 1.PNG"), ikPng, 30, 20);
    run = RunTool({"convert", "--jpeg-quality", "50", cyrillic, "-o", out});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(SizeOf(out + "/Фото 1.jpg"), QSize(30, 20));
}

TEST(Cli, QualityNamesGiveTheirResizeMethod)
{
    TempDir dir;
    const QString source = MakePicture(dir.Path("s.png"), ikPng, 7, 5);
    TPNGImage loaded;
    loaded.LoadFromFile(source);
    for (const TResizeQuality& quality : ResizeQualities) {
        SCOPED_TRACE(quality.Name);
        const TToolRun run = RunTool({"resize", "--format", "png", "--size", "3x2", "--no-clever", "--replace", "yes",
                                      "--quality", QString(quality.Name).toUpper(), source, "-o", dir.Path("out")});
        ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
        TPNGImage expected;
        ResizeToSize(loaded, expected, 3, 2, quality.Method, false);
        TPNGImage written;
        written.LoadFromFile(dir.Path("out/s.png"));
        EXPECT_EQ(PixelsOf(written), PixelsOf(expected));
    }
}

TEST(Cli, EncoderOptionsReachTheFiles)
{
    TempDir dir;
    const QString source = MakePicture(dir.Path("s.png"), ikPng, 64, 48);
    auto bytes = [&](const QString& name) {
        QFile file(dir.Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const char* mode : {"thumbs", "convert"}) {
        SCOPED_TRACE(mode);
        const QString prefix = QString(mode) == "thumbs" ? "TN-" : "";
        EXPECT_EQ(RunTool({mode, "--progressive", source, "-o", dir.Path("p")}).Exit, 0);
        EXPECT_TRUE(bytes("p/" + prefix + "s.jpg").contains("\xFF\xC2"));  // progressive frame
        EXPECT_EQ(RunTool({mode, "--jpeg-quality", "10", source, "-o", dir.Path("q")}).Exit, 0);
        EXPECT_EQ(RunTool({mode, source, "-o", dir.Path("d")}).Exit, 0);
        EXPECT_LT(bytes("q/" + prefix + "s.jpg").size(), bytes("d/" + prefix + "s.jpg").size() / 2);
        EXPECT_EQ(RunTool({mode, "--format", "png", "--interlace", source, "-o", dir.Path("i")}).Exit, 0);
        EXPECT_EQ(bytes("i/" + prefix + "s.png").at(28), 1);  // IHDR interlace method: Adam7
    }
    const struct {
        QStringList args;
        QString out;
        ImageKind kind;
    } web[] = {
        {{"--format", "webp", "--webp-quality", "5"}, "w5/s.webp", ikWebp},
        {{"--format", "WEBP", "--webp-quality", "95"}, "w95/s.webp", ikWebp},
        {{"--format", "webp", "--lossless"}, "wl/s.webp", ikWebp},
        {{"--format", "avif", "--avif-quality", "5", "--avif-speed", "9"}, "a5/s.avif", ikAvif},
        {{"--format", "avif", "--avif-quality", "95", "--avif-speed", "9"}, "a95/s.avif", ikAvif},
    };
    for (const auto& w : web) {
        SCOPED_TRACE(w.out.toStdString());
        const QString folder = dir.Path(w.out.section('/', 0, 0));
        EXPECT_EQ(RunTool(QStringList{"convert"} + w.args + QStringList{source, "-o", folder}).Exit, 0);
        EXPECT_EQ(DetectImageKind(dir.Path(w.out)), w.kind);
    }
    EXPECT_LT(bytes("w5/s.webp").size(), bytes("w95/s.webp").size());
    EXPECT_LT(bytes("a5/s.avif").size(), bytes("a95/s.avif").size());
    EXPECT_TRUE(bytes("wl/s.webp").contains("VP8L"));  // the lossless bitstream
    EXPECT_FALSE(bytes("w95/s.webp").contains("VP8L"));
}

TEST(Cli, PhotosComeOutUprightInSrgbUnlessToldOtherwise)
{
    TempDir dir;
    // A portrait photo stored sideways, in colours whose red and green are sRGB's green and red.
    const QByteArray profile = SwappedPrimariesProfile();
    const QString photo =
        PhotoJpeg(dir.Path("phone.jpg"), StoredForOrientation(Quadrants(300, 400), 6), 6, profile);
    const QColor inSrgb[4] = {QColor(30, 220, 30), QColor(200, 30, 30), QuadrantColours[2], QColor(220, 230, 30)};
    struct {
        QStringList options;
        QSize thumb, converted;
        bool upright, keepsProfile;
    } cases[] = {
        {{}, {96, 128}, {300, 400}, true, false},
        {{"--no-auto-rotate"}, {128, 96}, {400, 300}, false, false},
        {{"--keep-profile"}, {96, 128}, {300, 400}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        for (const char* format : {"jpg", "png"}) {
            SCOPED_TRACE(format);
            const QString out = dir.Path("out");
            ASSERT_EQ(RunTool(QStringList{"thumbs", "--replace", "yes", "--format", format} + c.options +
                              QStringList{photo, "-o", out}).Exit, 0);
            ASSERT_EQ(RunTool(QStringList{"convert", "--replace", "yes", "--format", format} + c.options +
                              QStringList{photo, "-o", out}).Exit, 0);
            TLoadOptions raw;
            raw.ConvertToSrgb = false;
            const TLoadedPicture thumb = LoadPictureForBox(out + "/TN-phone." + format, raw);
            const TLoadedPicture converted = LoadPictureForBox(out + "/phone." + format, raw);
            EXPECT_EQ(thumb.FullSize, c.thumb);
            EXPECT_EQ(converted.FullSize, c.converted);
            EXPECT_EQ(converted.Orientation, 1) << "written files carry no orientation";
            EXPECT_EQ(converted.Metadata.IccProfile, c.keepsProfile ? profile : QByteArray());
            const QImage pixels = converted.Picture->Image().convertToFormat(QImage::Format_RGB32);
            for (int q = 0; q < 4 && c.upright; ++q) {
                const QColor expected = c.keepsProfile ? QuadrantColours[q] : inSrgb[q];
                EXPECT_LE(ColourDistance(QuadrantColour(pixels, q), expected), 20) << "quadrant " << q;
            }
        }
    }
}
