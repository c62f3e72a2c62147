// vignar-batch run as a program: exit status, failure lines, parallel runs
// with shared outputs, usage errors, file names beyond ASCII or UTF-8, photos
// turned upright and brought to sRGB, folders and file lists as inputs,
// reports for scripts, runs split over several processes.
#include "imaging/core/Bitmap.h"
#include "imaging/ops/PictureOps.h"
#include "imaging/formats/PictureFactory.h"
#include "tests/PhotoFixtures.h"
#include "imaging/core/Picture.h"
#include "imaging/load/PictureForBox.h"
#include "imaging/formats/PngImage.h"
#include "tests/TestUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QStandardPaths>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <cstdio>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a run reported on standard error before its closing counts
// ("9 written, 2 kept, 1 failed"), which every run without -q ends with.
QString Reports(const TToolRun& run)
{
    // Anchored to the end of the text, so the counts are accepted only as the last line. The
    // expression is static to be compiled once.
    static const QRegularExpression counts(QStringLiteral("vignar-batch: \\d+ written, \\d+ kept, \\d+ failed\n$"));
    const QRegularExpressionMatch match = counts.match(run.Err);
    // A run without the counts line fails the calling test from in here. Runs with -q have no such
    // line, so their Err must be compared directly and not passed through this helper.
    EXPECT_TRUE(match.hasMatch()) << run.Err.toStdString();
    return match.hasMatch() ? run.Err.left(match.capturedStart()) : run.Err;
}

// Every file below Folder, by relative path, with its bytes.
QMap<QString, QByteArray> Tree(const QString& folder)
{
    // QMap sorts by key, so keys() has a fixed order whatever order the iterator walks in, and
    // comparing two maps compares both the names and the bytes.
    QMap<QString, QByteArray> files;
    // Hidden files are included, so a leftover with a dot name shows up as a difference. Folders
    // are not listed: an empty one goes unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Relative paths make the trees of two different output folders comparable.
        files.insert(QDir(folder).relativeFilePath(path), ReadBytes(path));
    }
    return files;
}

// Reads the file back with the reader for its detected kind. Without one the result is an invalid
// size, -1 by -1, which equals none of the expected sizes, so the check fails instead of using a
// null pointer.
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
    // Brought to one format because QImage compares the format along with the pixels. RGB32
    // carries no alpha, so transparency takes no part in the comparison.
    return bitmap.Image().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// Status 2 is kept for a command line that cannot be run, apart from 1 for a run in which
// something failed. None of the files named here exists, so the refusal has to come from the
// arguments.
TEST(Cli, BadUsageExitsWithTwo)
{
    // The first row is a call with no arguments at all. The others miss a command, an input, an
    // output or a value, or give a value that is malformed, unknown or out of range.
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
        // The usage goes to standard error only; a script reading the output gets nothing from a
        // refused call.
        EXPECT_TRUE(run.Out.isEmpty());
    }
    // Help that was asked for is a success, printed on standard output, and needs neither input
    // nor output folder.
    const TToolRun help = RunTool({"thumbs", "--help"});
    EXPECT_EQ(help.Exit, 0);
    EXPECT_TRUE(help.Out.contains("--jpeg-quality"));
    // A command's help leaves out the options the other kind takes.
    EXPECT_FALSE(help.Out.contains("--widths"));
    const TToolRun gallery = RunTool({"gallery", "--help"});
    // The encoder options belong to both kinds of command, so they stay in the gallery's help.
    EXPECT_TRUE(gallery.Out.contains("--widths") && gallery.Out.contains("--jpeg-quality"));
    EXPECT_FALSE(gallery.Out.contains("--clever"));
    // Without a command the help lists --clever again, which the gallery's help leaves out.
    EXPECT_TRUE(RunTool({"--help"}).Out.contains("--clever"));
}

TEST(Cli, FailedFilesAreReportedAndTheOthersWritten)
{
    TempDir dir;
    const QString out = dir.Path("out");
    // Good and bad inputs alternate, so a failure has a picture after it that must still be
    // written.
    const TToolRun run = RunTool({"thumbs", "-j", "2", MakePicture(dir.Path("one.png"), ikPng, 30, 20),
                                  WriteFile(dir.Path("text.jpg"), "words"), dir.Path("gone.jpg"),
                                  MakePicture(dir.Path("two.bmp"), ikBmp, 30, 20), "-o", out});
    // One failed file is enough for status 1, even though the others were written.
    EXPECT_EQ(run.Exit, 1);
    EXPECT_TRUE(run.Out.isEmpty());
    // Two workers: the lines may come in either order.
    QStringList lines = Reports(run).split('\n', Qt::SkipEmptyParts);
    // Sorting gives the lines a fixed order: gone.jpg, then text.jpg.
    lines.sort();
    // Fatal, because the lines are indexed below.
    ASSERT_EQ(lines.size(), 2) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.endsWith("vignar-batch: 2 written, 0 kept, 2 failed\n")) << run.Err.toStdString();
    // Only the start is compared; the reason after the path is left open, while the next check
    // pins it for a file that is no picture.
    EXPECT_TRUE(lines[0].startsWith("vignar-batch: " + dir.Path("gone.jpg") + ": "));
    EXPECT_EQ(lines[1], "vignar-batch: " + dir.Path("text.jpg") + ": Unsupported format");
    // JPEG is the format when none is given, and a picture smaller than the thumbnail box keeps
    // its size.
    EXPECT_EQ(SizeOf(out + "/TN-one.jpg"), QSize(30, 20));
    EXPECT_EQ(SizeOf(out + "/TN-two.jpg"), QSize(30, 20));

    // A folder that cannot be made fails the run before any file.
    const TToolRun blocked = RunTool({"convert", dir.Path("one.png"), "-o", dir.Path("text.jpg/sub")});
    // text.jpg is a plain file, so no folder can be made below it. The command line itself is well
    // formed, hence 1 and not 2.
    EXPECT_EQ(blocked.Exit, 1);
    EXPECT_TRUE(blocked.Err.contains("text.jpg/sub"));
}

// A FIFO named like a picture and pictures cut in half: each fails alone,
// nothing is written for them, and the run ends.
TEST(Cli, HostileFilesFailAloneAndTheRunEnds)
{
    TempDir dir;
    // Opening a FIFO for reading blocks until somebody writes to it, and nobody does here: a tool
    // that simply opened it would never finish.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.Path("pipe.png")).constData(), 0600), 0);
    // Makes a valid picture, then stores only the first half of its bytes under the given name.
    // The header survives, so the kind is still detected and the failure comes from the decoder.
    const auto cut = [&](const QString& name, int kind) {
        // The whole picture is a scratch file shared by both calls; its bytes are in memory before
        // the next call writes it again.
        const QByteArray whole = ReadBytes(MakePicture(dir.Path("whole"), kind, 300, 200));
        return WriteFile(dir.Path(name), whole.left(whole.size() / 2));
    };
    const QString out = dir.Path("out");
    const TToolRun run = RunTool({"thumbs", "-j", "2", dir.Path("pipe.png"), cut("cut.jpg", ikJpeg),
                                  MakePicture(dir.Path("good.png"), ikPng, 30, 20), cut("cut.gif", ikGif), "-o", out});
    EXPECT_EQ(run.Exit, 1);
    QStringList lines = Reports(run).split('\n', Qt::SkipEmptyParts);
    lines.sort();
    // The GIF, the JPEG and the FIFO, in that order after sorting; the good picture must add no
    // line.
    ASSERT_EQ(lines.size(), 3) << run.Err.toStdString();
    EXPECT_EQ(lines[0], "vignar-batch: " + dir.Path("cut.gif") + ": Error reading GIF: the picture's data ends early");
    EXPECT_EQ(lines[1], "vignar-batch: " + dir.Path("cut.jpg") + ": Error reading JPEG: the picture's data ends early");
    EXPECT_EQ(lines[2], "vignar-batch: " + dir.Path("pipe.png") + ": Cannot open file \"" + dir.Path("pipe.png") +
                            "\". Not a regular file");
    // The full listing is compared, so an output begun for a cut picture and left behind would
    // fail the test.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"TN-good.jpg"});
}

TEST(Cli, SharedOutputsInParallelKeepTheOrderOfTheCommandLine)
{
    TempDir dir;
    QStringList files;
    // Each pair shares one output: a0.jpg and a0.png both give TN-a0.jpg. One is 40 by 20 and the
    // other 20 by 40, so the size of the output tells which source it came from.
    for (int i = 0; i < 6; ++i) {
        files << MakePicture(dir.Path(QStringLiteral("a%1.jpg").arg(i)), ikJpeg, 40, 20)
              << MakePicture(dir.Path(QStringLiteral("a%1.png").arg(i)), ikPng, 20, 40);
    }
    // Sources that share an output: the later one fails unless yes makes the
    // last one win, whatever the number of workers.
    for (const char* replace : {"ask", "yes"}) {
        // "ask" has to go first, into an empty folder. After the "yes" round the outputs would
        // exist already and be kept, hiding which source came first.
        SCOPED_TRACE(replace);
        const TToolRun run = RunTool(QStringList{"thumbs", "-j", "2", "--replace", replace} + files
                                     + QStringList{"-o", dir.Path("out")});
        const bool yes = QString(replace) == "yes";
        EXPECT_EQ(run.Exit, yes ? 0 : 1);
        // Twelve sources make six pairs, and with "ask" the second of each pair is refused.
        EXPECT_EQ(Reports(run).count("give the same output"), yes ? 0 : 6) << run.Err.toStdString();
        // Counts all lines as well, so a report of another sort cannot slip in beside the expected
        // ones.
        EXPECT_EQ(Reports(run).count('\n'), yes ? 0 : 6) << run.Err.toStdString();
        // With "ask" the JPEG, first on the command line, gives the output; with "yes" the PNG
        // after it does. Both must hold although two workers run at once.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(SizeOf(dir.Path(QStringLiteral("out/TN-a%1.jpg").arg(i))),
                      QString(replace) == "ask" ? QSize(40, 20) : QSize(20, 40)) << i;
    }
}

TEST(Cli, NamesBeyondAscii)
{
    TempDir dir;
    QDir().mkdir(dir.Path("dossier à"));
    // The folder, the file and below it the output folder each mix scripts and spaces, so every
    // path the tool handles is put to the test.
    const QString source = MakePicture(dir.Path("dossier à/été photo 写真.png"), ikPng, 300, 200);
    const QString out = dir.Path("sortie ü 出力");
    TToolRun run = RunTool({"thumbs", "--format", "png", "--size", "60x40", "--quality", "mitchell", source, "-o", out});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    // 300 by 200 fits 60 by 40 exactly, a fifth of each side, so no rounding enters the expected
    // size.
    EXPECT_EQ(SizeOf(out + "/TN-été photo 写真.png"), QSize(60, 40));

    // The upper-case extension is replaced too, and the space in the base name stays.
    const QString cyrillic = MakePicture(dir.Path("Фото 1.PNG"), ikPng, 30, 20);
    run = RunTool({"convert", "--jpeg-quality", "50", cyrillic, "-o", out});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    // convert adds no "TN-" in front of the name, unlike thumbs above.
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
        // The name is given in capitals to show that case does not matter. Every round writes the
        // same s.png, so without --replace yes the later ones would keep the first result.
        const TToolRun run = RunTool({"resize", "--format", "png", "--size", "3x2", "--no-clever", "--replace", "yes",
                                      "--quality", QString(quality.Name).toUpper(), source, "-o", dir.Path("out")});
        ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
        TPNGImage expected;
        // The expected picture comes from a direct call with the table's method, so a name mapped
        // to another method gives other pixels.
        ResizeToSize(loaded, expected, 3, 2, quality.Method, false);
        TPNGImage written;
        written.LoadFromFile(dir.Path("out/s.png"));
        // An exact comparison is possible because PNG is lossless.
        EXPECT_EQ(PixelsOf(written), PixelsOf(expected));
    }
}

// Never enlarge: a smaller picture keeps its size, a larger one (a JPEG
// decoded reduced too) comes out as without it; with --no-clever each side
// at most its own.
TEST(Cli, NoEnlargeResizesDownOnly)
{
    TempDir dir;
    // The first row leaves the option out, to show that 200 by 150 would be enlarged to 1600 by
    // 1200. In the fourth, 150 by 200 is limited by the height: 100/200 is one half, giving 75 by
    // 100. In the last each side is taken alone: the width shrinks from 200 to 100, the height
    // stays 150 rather than growing to 300.
    const struct {
        int Kind;
        QSize Source;
        QStringList Args;
        QSize Written;
    } cases[] = {
        {ikGif, {200, 150}, {"--size", "1600x1200"}, {1600, 1200}},
        {ikGif, {200, 150}, {"--size", "1600x1200", "--no-enlarge"}, {200, 150}},
        {ikJpeg, {400, 300}, {"--size", "160x120", "--no-enlarge"}, {160, 120}},
        {ikPng, {150, 200}, {"--size", "1600x100", "--no-enlarge"}, {75, 100}},
        {ikPng, {200, 150}, {"--size", "100x300", "--no-clever", "--no-enlarge"}, {100, 150}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        // The extension says nothing about the format, so the tool has to go by the content.
        const QString source = MakePicture(dir.Path(QStringLiteral("s%1.pic").arg(n)), c.Kind, c.Source.width(), c.Source.height());
        // Each row gets its own output folder, so none meets the output of another. The counter is
        // raised here, after the source name has used it.
        const QString out = dir.Path(QStringLiteral("out%1").arg(n++));
        const TToolRun run = RunTool(QStringList{"resize", "--format", "png"} + c.Args + QStringList{source, "-o", out});
        ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
        EXPECT_EQ(SizeOf(out + "/" + QFileInfo(source).completeBaseName() + ".png"), c.Written);
    }
}

TEST(Cli, EncoderOptionsReachTheFiles)
{
    TempDir dir;
    const QString source = MakePicture(dir.Path("s.png"), ikPng, 64, 48);
    // Gives empty bytes when the file cannot be opened, so a missing output fails the searches for
    // a marker below.
    auto bytes = [&](const QString& name) {
        QFile file(dir.Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const char* mode : {"thumbs", "convert"}) {
        SCOPED_TRACE(mode);
        // Only thumbs puts a prefix before the name; the rest of the loop is the same for both
        // commands.
        const QString prefix = QString(mode) == "thumbs" ? "TN-" : "";
        EXPECT_EQ(RunTool({mode, "--progressive", source, "-o", dir.Path("p")}).Exit, 0);
        // FF C2 starts a progressive frame. Within the compressed data an FF byte is followed by
        // 00 or a restart marker, so pixels cannot produce this pair by chance.
        EXPECT_TRUE(bytes("p/" + prefix + "s.jpg").contains("\xFF\xC2"));  // progressive frame
        EXPECT_EQ(RunTool({mode, "--jpeg-quality", "10", source, "-o", dir.Path("q")}).Exit, 0);
        EXPECT_EQ(RunTool({mode, source, "-o", dir.Path("d")}).Exit, 0);
        // Comparing with a file written without the option shows that the value reached the
        // encoder; asking for less than half leaves no room for a chance difference.
        EXPECT_LT(bytes("q/" + prefix + "s.jpg").size(), bytes("d/" + prefix + "s.jpg").size() / 2);
        EXPECT_EQ(RunTool({mode, "--format", "png", "--interlace", source, "-o", dir.Path("i")}).Exit, 0);
        // The offset is 8 bytes of signature, 4 of chunk length, 4 of chunk type, then 4 of width,
        // 4 of height and one each for depth, colour type, compression and filter: 28.
        EXPECT_EQ(bytes("i/" + prefix + "s.png").at(28), 1);  // IHDR interlace method: Adam7
    }
    const struct {
        QStringList args;
        // Folder and file name in one: "w5/s.webp" is the output s.webp of a run into folder w5.
        // Each row has its own folder because all of them write the same base name.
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
        // Looks at the content, so a file with the right extension but another format inside would
        // be found.
        EXPECT_EQ(DetectImageKind(dir.Path(w.out)), w.kind);
    }
    // The same picture at both ends of the scale: if the option were dropped, the two files would
    // have equal sizes.
    EXPECT_LT(bytes("w5/s.webp").size(), bytes("w95/s.webp").size());
    EXPECT_LT(bytes("a5/s.avif").size(), bytes("a95/s.avif").size());
    // VP8L is the chunk name of lossless WebP; lossy data sits in another chunk, which the next
    // line confirms with the quality 95 file.
    EXPECT_TRUE(bytes("wl/s.webp").contains("VP8L"));  // the lossless bitstream
    EXPECT_FALSE(bytes("w95/s.webp").contains("VP8L"));
}

TEST(Cli, FoldersAndFileListsAsInputs)
{
    TempDir dir;
    QDir().mkpath(dir.Path("in/a/b"));
    MakePicture(dir.Path("in/x.jpg"), ikJpeg, 40, 30);
    MakePicture(dir.Path("in/a/b/x.JPG"), ikPng, 30, 40);  // a PNG by content
    MakePicture(dir.Path("in/a/y.gif"), ikGif, 20, 20);
    WriteFile(dir.Path("in/a/notes.txt"), "not a picture");
    // The folders below the input are repeated below the output and the prefix goes to the file
    // name, not the path: in/a/b/x.JPG becomes a/b/TN-x.jpg.
    const QMap<QString, QSize> mirrored{{"TN-x.jpg", {40, 30}}, {"a/b/TN-x.jpg", {30, 40}}, {"a/TN-y.jpg", {20, 20}}};

    TToolRun run = RunTool({"thumbs", "-r", dir.Path("in"), "-o", dir.Path("tree")});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    const auto tree = Tree(dir.Path("tree"));
    // An exact list of names: notes.txt brings neither an output nor, by the exit status above, a
    // failure.
    EXPECT_EQ(tree.keys(), mirrored.keys());
    for (const QString& name : mirrored.keys())
        EXPECT_EQ(SizeOf(dir.Path("tree/") + name), mirrored[name]) << name.toStdString();

    // Without -r only the folder's own pictures.
    run = RunTool({"thumbs", dir.Path("in"), "-o", dir.Path("flat")});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    // Only x.jpg lies directly in the folder; the two pictures deeper down are not reached.
    EXPECT_EQ(Tree(dir.Path("flat")).keys(), QStringList{"TN-x.jpg"});

    // The same files listed by find -print0 on standard input, or one per
    // line in a file, relative to the current folder: the same tree.
    run = RunTool({"thumbs", "-r", "--files-from", "-", "-0", "-o", dir.Path("nul")},
                  QByteArray("./x.jpg\0a/b/x.JPG\0a/y.gif\0", 27), dir.Path("in"));
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    // Compares the bytes as well as the names, so the way the inputs were given may leave no trace
    // in the result.
    EXPECT_EQ(Tree(dir.Path("nul")), tree);
    WriteFile(dir.Path("list.txt"), "x.jpg\na/b/x.JPG\na/y.gif\n");
    // The list lies outside the folder the tool is started in. The names in it still resolve, so
    // they are relative to the current folder and not to the list.
    run = RunTool({"thumbs", "-r", "--files-from", dir.Path("list.txt"), "-o", dir.Path("lines")}, {}, dir.Path("in"));
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(Tree(dir.Path("lines")), tree);

    run = RunTool({"thumbs", "--files-from", dir.Path("none.txt"), "-o", dir.Path("x")});
    // An unreadable list is a failure of the run, status 1, not bad usage: the command line itself
    // is in order.
    EXPECT_EQ(run.Exit, 1);
    EXPECT_TRUE(run.Err.contains("cannot read the file list")) << run.Err.toStdString();
}

// find -print0 output read by lines would join several names into one path:
// refused before anything is written, from standard input or a file.
TEST(Cli, NulBytesInALineListAreBadUsage)
{
    TempDir dir;
    MakePicture(dir.Path("a.png"), ikPng, 30, 20);
    MakePicture(dir.Path("b.png"), ikPng, 40, 20);
    // The length keeps both NULs in: two names of 5 bytes with a NUL each make 12.
    const QByteArray list("a.png\0b.png\0", 12);
    const QString listFile = WriteFile(dir.Path("list"), list);
    const QString out = dir.Path("out");
    // The same bytes are offered on standard input in both rounds; in the second the tool is told
    // to read the file instead.
    for (const QString& from : {QString("-"), listFile}) {
        SCOPED_TRACE(from.toStdString());
        const TToolRun run = RunTool({"thumbs", "--files-from", from, "-o", out}, list, dir.Path());
        EXPECT_EQ(run.Exit, 2);
        EXPECT_TRUE(run.Err.contains("NUL bytes: give -0")) << run.Err.toStdString();
        // The output folder itself must be missing, which shows that the refusal came before the
        // run started its work.
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    // The same bytes are a good list once -0 is given, so it was the missing option and not the
    // content that led to the refusal.
    const TToolRun run = RunTool({"thumbs", "--files-from", "-", "-0", "-o", out}, list, dir.Path());
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(SizeOf(out + "/TN-a.jpg"), QSize(30, 20));
    EXPECT_EQ(SizeOf(out + "/TN-b.jpg"), QSize(40, 20));
}

// A destination with no room left: the file that finds it full ends the run,
// named with its reason; the workers take no further file. Needs a small file
// system of its own (mounting one takes root).
TEST(Cli, AFullDestinationEndsTheRun)
{
    TempDir dir;
    // mount takes the path as the system's bytes, not as a QString.
    const QByteArray small = QFile::encodeName(dir.Path("small"));
    QDir().mkdir(dir.Path("small"));
    // Without the rights to mount, the test is skipped rather than failed.
    if (::mount("tmpfs", small.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    // 200 by 200 pixels at 4 bytes each make 160,000 bytes, more than the 64k of the whole file
    // system, so not even the first output fits.
    QStringList sources;
    for (int i = 0; i < 6; ++i)
        sources << MakePicture(dir.Path(QStringLiteral("p%1.png").arg(i)), ikPng, 200, 200);  // 160 KB as BMP
    const TToolRun run = RunTool(QStringList{"convert", "--format", "bmp", "-j", "2"} + sources + QStringList{"-o", dir.Path("small")});
    // The checks inside Reports are non-fatal, so the unmount that follows is reached whatever the
    // run printed.
    const QStringList lines = Reports(run).split('\n', Qt::SkipEmptyParts);
    ::umount2(small.constData(), MNT_DETACH);
    // All checks wait until the file system is unmounted. A fatal one before that would return
    // from the test with the mount still in place inside the temporary folder.
    EXPECT_EQ(run.Exit, 1);
    // Guards the calls of back() and front() below, which need at least one line.
    ASSERT_FALSE(lines.isEmpty());
    // The number of the file is left open, since with two workers it is not fixed which one ends
    // the run.
    EXPECT_TRUE(lines.back().startsWith("vignar-batch: run ended at \"" + dir.Path("p"))) << run.Err.toStdString();
    EXPECT_TRUE(lines.back().endsWith(" of 6 files not handled")) << run.Err.toStdString();
    EXPECT_LE(lines.size(), 3) << run.Err.toStdString();  // a failure per worker at most, and the end
    EXPECT_TRUE(lines.front().contains("Cannot create file")) << run.Err.toStdString();
}

// On a terminal (a pseudo-terminal of script(1)): N keeps every existing
// output after one question, Y replaces them all, and the run ends with its
// counts under the progress bar.
TEST(Cli, OnATerminalAllOrNoneAndTheCounts)
{
    if (!QFileInfo::exists("/usr/bin/script"))
        GTEST_SKIP() << "script(1) is needed for a terminal";
    TempDir dir;
    const QString a = MakePicture(dir.Path("a.png"), ikPng, 30, 20);
    const QString b = MakePicture(dir.Path("b.png"), ikPng, 30, 20);
    QDir().mkdir(dir.Path("out"));
    // Both outputs exist beforehand with known bytes, so the tool has something to ask about and a
    // replaced file can be told from a kept one.
    const QStringList outputs{WriteFile(dir.Path("out/TN-a.jpg"), "old"), WriteFile(dir.Path("out/TN-b.jpg"), "old")};
    // One string for a shell to parse, hence the single quotes around the paths. With one worker
    // the files are handled one after the other.
    const QString command = QStringLiteral("'%1' thumbs -j 1 '%2' '%3' -o '%4'").arg(VIGNAR_BATCH_TOOL, a, b, dir.Path("out"));
    const struct {
        QByteArray Answer;
        bool Replaced;
        const char* Counts;
    } cases[] = {{"N\n", false, "0 written, 2 kept, 0 failed"}, {"Y\n", true, "2 written, 0 kept, 0 failed"}};
    // N has to come first: it leaves the old bytes in place for the Y round, which then has
    // something to replace.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer.toStdString());
        // The options of script(1): q leaves out its own messages, e passes on the exit status of
        // the command, c gives the command. The answer reaches the tool through the terminal.
        const TToolRun run = RunProgram("/usr/bin/script", {"-qec", command, "/dev/null"}, c.Answer);
        EXPECT_EQ(run.Exit, 0) << run.Out.toStdString();
        // Once for two files: the capital letter settles the question for the second as well. The
        // text is sought in Out because a terminal carries both output streams.
        EXPECT_EQ(run.Out.count("Overwrite it? [y]es, [n]o, [Y]es to all, [N]o to all"), 1) << run.Out.toStdString();
        // The last line, under the bar drawn full once.
        EXPECT_TRUE(run.Out.trimmed().endsWith(QString("vignar-batch: ") + c.Counts)) << run.Out.toStdString();
        EXPECT_EQ(run.Out.count("] 2/2"), 1) << run.Out.toStdString();
        for (const QString& output : outputs)
            EXPECT_EQ(ReadBytes(output) != "old", c.Replaced);
    }
}

// Into the source folder, an original is never replaced: a line says why,
// unless -q.
TEST(Cli, AnOriginalKeptSaysWhy)
{
    TempDir dir;
    const QString source = MakePicture(dir.Path("a.jpg"), ikJpeg, 40, 20);
    // Kept to prove at the end that neither of the two runs touched the original.
    const QByteArray before = ReadBytes(source);
    // Source and output are the same path here, as resize keeps the name and the destination is
    // the picture's own folder. Not even --replace yes allows the write, and a kept file is no
    // failure, so the status is 0.
    TToolRun run = RunTool({"resize", "--replace", "yes", "--size", "20x10", source, "-o", dir.Path()});
    EXPECT_EQ(run.Exit, 0);
    EXPECT_EQ(Reports(run), "vignar-batch: kept \"" + source + "\": it is one of the pictures this run reads, which are never replaced\n");
    run = RunTool({"resize", "-q", "--replace", "yes", "--size", "20x10", source, "-o", dir.Path()});
    EXPECT_EQ(run.Exit, 0);
    // With -q neither the reason nor the closing counts appear, so Err is checked directly.
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
    EXPECT_EQ(ReadBytes(source), before);
}

TEST(Cli, AnIgnoredKeepLocationIsSaid)
{
    TempDir dir;
    const QString source = MakePicture(dir.Path("a.jpg"), ikJpeg, 40, 20);
    TToolRun run = RunTool({"convert", "--keep-location", source, "-o", dir.Path("out")});
    EXPECT_EQ(run.Exit, 0);
    EXPECT_EQ(Reports(run), "vignar-batch: --keep-location is ignored without --metadata all\n");
    // The first run has left a.jpg in the folder; --replace yes has it written again, so the quiet
    // run does the same work as the first.
    run = RunTool({"convert", "-q", "--replace", "yes", "--keep-location", source, "-o", dir.Path("out")});
    EXPECT_EQ(run.Exit, 0);
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
}

TEST(Cli, ReportsForScripts)
{
    TempDir dir;
    const QString a = MakePicture(dir.Path("a.png"), ikPng, 30, 20);
    const QString b = MakePicture(dir.Path("b.png"), ikPng, 30, 20);
    const QString out = dir.Path("out");
    // The outputs both commands below are expected to name, spelled with the output folder exactly
    // as it was given.
    const QString outA = out + "/TN-a.jpg", outB = out + "/TN-b.jpg";

    TToolRun run = RunTool({"--version"});
    EXPECT_EQ(run.Exit, 0);
    EXPECT_TRUE(run.Out.startsWith("vignar-batch ")) << run.Out.toStdString();

    // A dry run touches nothing, not even the destination folder.
    run = RunTool({"thumbs", "--dry-run", a, b, "-o", out});
    EXPECT_EQ(run.Exit, 0);
    // Lines meant for scripts go to standard output, one per picture, in the order of the command
    // line.
    EXPECT_EQ(run.Out, "write " + outA + " (from " + a + ")\nwrite " + outB + " (from " + b + ")\n");
    EXPECT_FALSE(QFileInfo::exists(out));

    // One worker, so that the lines come in the order of the inputs and can be compared as one
    // text.
    run = RunTool({"thumbs", "-v", "-j", "1", a, b, "-o", out});
    EXPECT_EQ(run.Exit, 0);
    EXPECT_EQ(run.Out, "written " + outA + " (from " + a + ")\nwritten " + outB + " (from " + b + ")\n");
    EXPECT_TRUE(Reports(run).isEmpty());

    // Outputs that exist now: what each --replace would do, then what ask does
    // without a terminal: it keeps each file and says so once.
    const QByteArray before = ReadBytes(outA);
    const struct {
        const char* Replace;
        const char* Action;
    } cases[] = {{"yes", "replace"}, {"no", "keep"}, {"ask", "keep"}};
    for (const auto& c : cases) {
        run = RunTool({"thumbs", "--dry-run", "--replace", c.Replace, a, "-o", out});
        // "ask" is reported as "keep", which is what the real run below does when there is no
        // terminal.
        EXPECT_EQ(run.Out, QString(c.Action) + " " + outA + " (from " + a + ")\n");
    }
    EXPECT_EQ(ReadBytes(outA), before);

    run = RunTool({"thumbs", "-v", "-j", "1", a, b, "-o", out});
    EXPECT_EQ(run.Exit, 0);
    // Once per file: each kept output has its own line with the reason on standard error, while -v
    // adds the short "kept" lines on standard output.
    EXPECT_EQ(Reports(run), "vignar-batch: kept \"" + outA + "\": it exists and there is no terminal to ask\n"
                       "vignar-batch: kept \"" + outB + "\": it exists and there is no terminal to ask\n");
    EXPECT_EQ(run.Out, "kept " + outA + "\nkept " + outB + "\n");
    run = RunTool({"thumbs", "-q", a, b, WriteFile(dir.Path("c.jpg"), "text"), "-o", out});
    EXPECT_EQ(run.Exit, 1);
    // -q silences the kept files and the counts but not a failure. The text is compared whole and
    // not through Reports, which expects the counts.
    EXPECT_EQ(run.Err, "vignar-batch: " + dir.Path("c.jpg") + ": Unsupported format\n");
    EXPECT_TRUE(run.Out.isEmpty());
}

TEST(Cli, NamesThatAreNotUtf8)
{
    TempDir dir;
    QDir().mkdir(dir.Path("in"));
    MakePicture(dir.Path("in/ok.png"), ikPng, 30, 20);
    // The byte FF occurs nowhere in valid UTF-8.
    const QByteArray badName = QFile::encodeName(dir.Path("in/")) + "x\xFF.png";
    // The picture is made under a valid name and then renamed by the system call with raw bytes,
    // because a QString cannot carry this name. tmp.png is gone afterwards, so the folder holds
    // two pictures.
    ASSERT_EQ(std::rename(QFile::encodeName(MakePicture(dir.Path("in/tmp.png"), ikPng, 30, 20)).constData(),
                          badName.constData()),
              0);
    // The name reaches the tool as the system's bytes, through a shell.
    const TToolRun named = RunProgram("/bin/sh", {"-c", "exec \"$0\" thumbs \"$1/x$(printf '\\377').png\" -o \"$1/../out\"",
                                                  VIGNAR_BATCH_TOOL, dir.Path("in")});
    // The second way in: the tool meets the name while listing the folder, together with a good
    // picture.
    const TToolRun listed = RunTool({"thumbs", dir.Path("in"), "-o", dir.Path("out")});
    for (const TToolRun& run : {named, listed}) {
        EXPECT_EQ(run.Exit, 1);
        EXPECT_TRUE(run.Err.contains(": file name is not valid UTF-8")) << run.Err.toStdString();
        // One line exactly: the bad name is reported once and the good picture adds nothing.
        EXPECT_EQ(Reports(run).count('\n'), 1) << run.Err.toStdString();
    }
    // Both runs write to the same folder. The named run has only the bad file, so the one output
    // comes from the listing run, which went on past the failure.
    EXPECT_EQ(Tree(dir.Path("out")).keys(), QStringList{"TN-ok.jpg"});
    ::unlink(badName.constData());  // beyond what the temporary folder's removal can name
}

// A destination whose name is not UTF-8 would be made under another name,
// with replacement characters: refused for every command, nothing made.
TEST(Cli, ADestinationNotUtf8IsRefused)
{
    TempDir dir;
    MakePicture(dir.Path("a.png"), ikPng, 30, 20);
    for (const char* command : {"thumbs", "convert", "resize", "gallery"}) {
        SCOPED_TRACE(command);
        const TToolRun run = RunProgram("/bin/sh", {"-c", "exec \"$0\" \"$1\" a.png -o \"out$(printf '\\377')\"",
                                                    VIGNAR_BATCH_TOOL, command},
                                        {}, dir.Path());
        // Bad usage and not a failed run, since the output folder is part of the command line.
        EXPECT_EQ(run.Exit, 2);
        EXPECT_TRUE(run.Err.contains(": file name is not valid UTF-8")) << run.Err.toStdString();
        // All entries are listed, folders too, so an output folder made under an altered name
        // would be found.
        EXPECT_EQ(QDir(dir.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"a.png"});
    }
}

// The recipe for many machines, on this one: GNU parallel hands slices of a
// find -print0 list to several tool processes; the result is that of one run,
// file for file. So is the result of every --shard of the folder.
TEST(Cli, SlicesOfTheListMakeTheResultOfOneRun)
{
    // Looked up first but judged only further down, so that the part about --shard runs without
    // GNU parallel as well.
    const QString parallel = QStandardPaths::findExecutable("parallel");
    TempDir dir;
    for (const char* folder : {"in/2024/may", "in/2025"})
        QDir().mkpath(dir.Path(folder));
    // Three files named a.jpg in different folders: slices that lost the folder would write over
    // each other.
    const QStringList names{"a.jpg", "b.png", "2024/a.jpg", "2024/may/c.gif", "2024/may/d.jpg", "2025/a.jpg", "2025/e.bmp"};
    // Each picture has a size of its own, from 40 by 30 up to 46 by 42, so outputs that changed
    // places would differ. The content does not follow the name: only index 3, c.gif, is a BMP and
    // the rest are JPEGs.
    for (int i = 0; i < names.size(); ++i)
        MakePicture(dir.Path("in/") + names[i], i % 4 == 3 ? ikBmp : ikJpeg, 40 + i, 30 + 2 * i);
    const TToolRun plain = RunTool({"thumbs", "-r", dir.Path("in"), "-o", dir.Path("plain")});
    ASSERT_EQ(plain.Exit, 0) << plain.Err.toStdString();
    const auto expected = Tree(dir.Path("plain"));
    ASSERT_EQ(expected.size(), 7);

    // The three runs share one output folder, and together they must fill it with every file
    // exactly as the single run did.
    for (const char* shard : {"0/3", "1/3", "2/3"}) {
        const TToolRun run = RunTool({"thumbs", "-r", "--shard", shard, dir.Path("in"), "-o", dir.Path("sharded")});
        EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    }
    EXPECT_EQ(Tree(dir.Path("sharded")), expected);

    // Skipping ends the test here, after the shards have been checked.
    if (parallel.isEmpty())
        GTEST_SKIP() << "GNU parallel is not installed (Debian package parallel)";
    // The list arrives on standard input and is cut at the NULs into groups of two names, each fed
    // to a tool process of its own: seven files make four processes, two at a time on this
    // machine. $0 is parallel, $1 the tool and $2 the output folder.
    const QString recipe = "find . -type f -print0 | \"$0\" --pipe --recend '\\0' -N 2 -S : -j 2 "
                           "\"$1\" thumbs -r --files-from - -0 -o \"$2\"";
    // Started inside the input folder, because find prints names relative to it and the tool
    // resolves them, and the folders to repeat, from there.
    const TToolRun run = RunProgram("/bin/sh", {"-c", recipe, parallel, VIGNAR_BATCH_TOOL, dir.Path("spread")}, {},
                                    dir.Path("in"));
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(Tree(dir.Path("spread")), expected);
}

TEST(Cli, PhotosComeOutUprightInSrgbUnlessToldOtherwise)
{
    TempDir dir;
    // A portrait photo stored sideways, in colours whose red and green are sRGB's green and red.
    const QByteArray profile = SwappedPrimariesProfile();
    // The upright picture is 300 by 400; its pixels are stored turned, as 400 by 300, with
    // orientation 6 telling a reader how to turn them back.
    const QString photo =
        PhotoJpeg(dir.Path("phone.jpg"), StoredForOrientation(Quadrants(300, 400), 6), 6, profile);
    // What each quadrant must look like after the conversion. The third is taken over unchanged
    // from the stored colours.
    const QColor inSrgb[4] = {QColor(30, 220, 30), QColor(200, 30, 30), QuadrantColours[2], QColor(220, 230, 30)};
    // Upright, 300 by 400 shrinks to a height of 128 by the factor 0.32, which gives a width of
    // 96. Without the turning the stored 400 by 300 gives 128 by 96.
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
            // Every round writes the same file names, so --replace yes is needed for the later
            // options to have an effect.
            ASSERT_EQ(RunTool(QStringList{"thumbs", "--replace", "yes", "--format", format} + c.options +
                              QStringList{photo, "-o", out}).Exit, 0);
            ASSERT_EQ(RunTool(QStringList{"convert", "--replace", "yes", "--format", format} + c.options +
                              QStringList{photo, "-o", out}).Exit, 0);
            TLoadOptions raw;
            // Reads the files without conversion. Otherwise a kept profile would be applied on
            // loading and its colours would look like the converted ones.
            raw.ConvertToSrgb = false;
            const TLoadedPicture thumb = LoadPictureForBox(out + "/TN-phone." + format, raw);
            const TLoadedPicture converted = LoadPictureForBox(out + "/phone." + format, raw);
            EXPECT_EQ(thumb.FullSize, c.thumb);
            EXPECT_EQ(converted.FullSize, c.converted);
            // Holds in every round, also with --no-auto-rotate, where the pixels stay sideways.
            EXPECT_EQ(converted.Orientation, 1) << "written files carry no orientation";
            // Either the very bytes of the source's profile or none: once the colours are
            // converted, the old profile would no longer describe them.
            EXPECT_EQ(converted.Metadata.IccProfile, c.keepsProfile ? profile : QByteArray());
            EXPECT_EQ(thumb.Metadata.IccProfile, converted.Metadata.IccProfile);
            for (const TLoadedPicture* written : {&thumb, &converted}) {
                const QImage pixels = written->Picture->Image().convertToFormat(QImage::Format_RGB32);
                // The colours are compared only in upright results; in a sideways picture each
                // quadrant lies in another corner.
                for (int q = 0; q < 4 && c.upright; ++q) {
                    // With the profile kept the stored values must pass through as they are;
                    // without it they must have become their sRGB counterparts.
                    const QColor expected = c.keepsProfile ? QuadrantColours[q] : inSrgb[q];
                    // The tolerance leaves room for what JPEG coding and the scaling change in the
                    // colours.
                    EXPECT_LE(ColourDistance(QuadrantColour(pixels, q), expected), 20) << "quadrant " << q;
                }
            }
        }
    }
}
