// vignar-batch gallery: its options beside the other commands', and runs of
// the built tool (a tree made into a gallery, a second run, a destination
// inside the sources refused, slices then the pages, a run stopped by Ctrl-C).
#include "batch/FolderInputs.h"
#include "cli/CliOptions.h"
#include "gallery/GalleryFolders.h"
#include "gallery/GalleryNames.h"
#include "tests/PhotoFixtures.h"
#include "tests/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// Checks the command line in two ways: ParseCommandLine alone, mostly from a table of arguments,
// then the built tool run as a program in a temporary folder. The runs build on each other: the
// first makes web, the second must find nothing to do there, and the sliced runs are compared with
// web byte by byte. Refused runs must give exit code 2 and leave their destination as it was.
TEST(GalleryCli, Options)
{
    struct Row {
        QStringList args;
        QString error;  // empty: accepted
    };
    // Errors are matched by their beginning. An option that belongs to other commands is refused
    // by name, and --quality is reported as --filter. In the last row no command is named, and
    // that is reported ahead of the misplaced option.
    const Row rows[] = {
        {{"gallery", "in", "-o", "out"}, ""},
        {{"gallery", "--title", "<Trip>", "--widths", "400,800", "--formats", "webp,png", "--sort", "name", "--lang",
          "fr", "-r", "in", "-o", "out"},
         ""},
        {{"gallery", "--pages-only", "--shard", "1/3", "in", "-o", "out"}, ""},
        {{"gallery", "--formats", "avif,webp", "in", "-o", "out"}, "--formats takes"},
        {{"gallery", "--widths", "0", "in", "-o", "out"}, "--widths takes"},
        {{"gallery", "--sort", "size", "in", "-o", "out"}, "--sort takes"},
        {{"gallery", "--lang", "de", "in", "-o", "out"}, "--lang takes en or fr"},
        {{"gallery", "--format", "png", "in", "-o", "out"}, "--format does not apply to gallery"},
        {{"gallery", "--size", "10x10", "in", "-o", "out"}, "--size does not apply to gallery"},
        {{"gallery", "--replace", "yes", "in", "-o", "out"}, "--replace does not apply to gallery"},
        {{"gallery", "--quality", "Box", "in", "-o", "out"}, "--filter does not apply to gallery"},
        {{"thumbs", "--widths", "400", "in", "-o", "out"}, "--widths applies to gallery only"},
        {{"resize", "--title", "x", "in", "-o", "out"}, "--title applies to gallery only"},
        {{"--widths", "400", "in", "-o", "out"}, "unknown command"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        const TParsedCommandLine parsed = ParseCommandLine(row.args);
        // An accepted line needs the exact comparison: any error text starts with the empty one,
        // so a test by beginning alone would pass here whatever the parser said.
        if (row.error.isEmpty())
            EXPECT_EQ(parsed.Error, "");
        else
            EXPECT_TRUE(parsed.Error.startsWith(row.error)) << parsed.Error.toStdString();
    }

    // Widths and formats keep the order they were typed in, here 800 before 400, and a regional
    // language such as fr_BE falls back to fr.
    const TCliOptions options =
        ParseCommandLine({"gallery", "--title", "<Trip>", "--widths", "800,400", "--formats", "webp,png", "--sort", "name",
                          "--lang", "fr_BE", "in", "-o", "out"})
            .Options;
    EXPECT_EQ(options.Command, TCliCommand::Gallery);
    EXPECT_EQ(options.Gallery.Title, "<Trip>");
    EXPECT_EQ(options.Gallery.Renditions.Widths, (std::vector<int>{800, 400}));
    EXPECT_EQ(options.Gallery.Renditions.Formats, (std::vector<TGalleryFormat>{TGalleryFormat::Webp, TGalleryFormat::Png}));
    EXPECT_FALSE(options.Gallery.SortByDate);
    EXPECT_EQ(options.Gallery.Texts.Lang, "fr");
    // A web quality unless one is given, before the command or after it.
    EXPECT_EQ(options.Settings.SaveOptions.JpgQuality, 82);
    // The quality stands before the command here, so the gallery's own 82 must not overwrite the
    // given 90. The thumbs command keeps 100.
    EXPECT_EQ(ParseCommandLine({"--jpeg-quality", "90", "gallery", "in", "-o", "out"}).Options.Settings.SaveOptions.JpgQuality, 90);
    EXPECT_EQ(ParseCommandLine({"thumbs", "in", "-o", "out"}).Options.Settings.SaveOptions.JpgQuality, 100);
}

TEST(GalleryCli, RunsOfTheTool)
{
    TempDir dir;
    QDir().mkpath(dir.Path("Photos/Day two"));
    PhotoJpeg(dir.Path("Photos/a.jpg"), Quadrants(600, 400), 0);
    PhotoJpeg(dir.Path("Photos/Day two/b.jpg"), Quadrants(600, 400), 0);
    const QStringList common{"--widths", "200,400", "--formats", "webp,jpg", "-q", "-r"};

    TToolRun run = RunTool(QStringList{"gallery"} + common + QStringList{"Photos", "-o", "web"}, {}, dir.Path());
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    const QString page = QString::fromUtf8(ReadBytes(dir.Path("web/index.html")));
    EXPECT_TRUE(page.contains("<title>Photos</title>")) << "the folder's name";
    EXPECT_TRUE(page.contains("href=\"day-two/index.html\""));
    EXPECT_TRUE(QFileInfo::exists(dir.Path("web/day-two/vg_pics/b-400.webp")));
    EXPECT_TRUE(QFileInfo::exists(dir.Path("web/vg_assets/vendor/photoswipe/photoswipe.esm.min.js")));

    run = RunTool(QStringList{"gallery", "-v"} + common.mid(0, 4) + QStringList{"-r", "Photos", "-o", "web"}, {}, dir.Path());
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    // Each line names a file that is there: the largest, and how many more.
    EXPECT_TRUE(run.Out.contains("kept web/vg_pics/a-400.jpg and 3 more\n"))
        << run.Out.toStdString();
    EXPECT_FALSE(run.Out.contains("written")) << run.Out.toStdString();
    // Where to look, before the counts that end every run.
    EXPECT_TRUE(run.Err.startsWith("vignar-batch: the gallery's page: " + QDir(dir.Path("web")).absoluteFilePath("index.html") + "\n"))
        << run.Err.toStdString();
    // A destination whose name holds "%1" is named as it is.
    run = RunTool(QStringList{"gallery", "-v"} + common.mid(0, 4) + QStringList{"Photos", "-o", "w%1"}, {}, dir.Path());
    EXPECT_TRUE(run.Out.contains("written w%1/vg_pics/a-400.jpg and 3 more (from ")) << run.Out.toStdString();

    // Two slices, then the pages: the same files as the run above.
    for (const char* shard : {"0/2", "1/2"}) {
        run = RunTool(QStringList{"gallery", "--shard", shard} + common.mid(0, 4) + QStringList{"-r", "Photos", "-o", "sliced"},
                      {}, dir.Path());
        EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains("one run with --pages-only writes the pages")) << run.Err.toStdString();
    }
    run = RunTool(QStringList{"gallery", "--pages-only"} + common + QStringList{"Photos", "-o", "sliced"}, {}, dir.Path());
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    for (const char* file : {"index.html", "day-two/index.html", "vg_manifest.json", "day-two/vg_manifest.json",
                             "vg_pics/a-400.jpg", "day-two/vg_pics/b-200.webp"})
        EXPECT_EQ(ReadBytes(dir.Path(QString("sliced/") + file)), ReadBytes(dir.Path(QString("web/") + file))) << file;
    EXPECT_FALSE(QFileInfo::exists(dir.Path("sliced/" + GalleryShardManifestFile(0, 2))));
    // The pages say which slices they lack; a slice without pictures is no lack.
    for (const char* shard : {"0/3", "2/3"})
        EXPECT_EQ(RunTool(QStringList{"gallery", "--shard", shard} + common + QStringList{"Photos", "-o", "partial"}, {},
                          dir.Path()).Exit,
                  0) << shard << ": a slice lacks no other";
    run = RunTool(QStringList{"gallery", "--pages-only"} + common.mid(0, 4) + QStringList{"-r", "Photos", "-o", "partial"}, {},
                  dir.Path());
    EXPECT_TRUE(run.Err.contains("no record of shard 1/3 was found: its pictures are not in the pages")) << run.Err.toStdString();
    EXPECT_EQ(run.Exit, 1);
    // Over a whole gallery, the slice not made again keeps its pictures' records.
    for (const char* shard : {"0/3", "2/3"})
        RunTool(QStringList{"gallery", "--shard", shard} + common + QStringList{"Photos", "-o", "web"}, {}, dir.Path());
    run = RunTool(QStringList{"gallery", "--pages-only"} + common.mid(0, 4) + QStringList{"-r", "Photos", "-o", "web"}, {},
                  dir.Path());
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_FALSE(run.Err.contains("no record of shard")) << run.Err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(dir.Path("web/day-two/index.html"))).contains("vg_pics/b-200.webp"));

    QDir().mkpath(dir.Path("Empty"));
    run = RunTool({"gallery", "Empty", "-o", "nothing"}, {}, dir.Path());
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("no page written: no picture to show")) << run.Err.toStdString();

    run = RunTool({"gallery", "Photos", "-o", "Photos/web"}, {}, dir.Path());
    EXPECT_EQ(run.Exit, 2);
    EXPECT_TRUE(run.Err.contains("inside the source folder")) << run.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.Path("Photos/web")));

    // Another site's page is never replaced.
    QDir().mkpath(dir.Path("site"));
    WriteFile(dir.Path("site/index.html"), "<p>my site</p>");
    run = RunTool({"gallery", "Photos", "-o", "site"}, {}, dir.Path());
    EXPECT_EQ(run.Exit, 2);
    EXPECT_TRUE(run.Err.contains("not a gallery's")) << run.Err.toStdString();
    EXPECT_EQ(ReadBytes(dir.Path("site/index.html")), "<p>my site</p>");
    // ... nor one where an album goes.
    QDir().mkpath(dir.Path("blog/day-two"));
    WriteFile(dir.Path("blog/day-two/index.html"), "<p>my blog</p>");
    run = RunTool({"gallery", "-r", "Photos", "-o", "blog"}, {}, dir.Path());
    EXPECT_EQ(run.Exit, 2);
    EXPECT_TRUE(run.Err.contains("blog/day-two\" holds an index.html that is not a gallery's")) << run.Err.toStdString();
    EXPECT_EQ(ReadBytes(dir.Path("blog/day-two/index.html")), "<p>my blog</p>");

    // A folder given twice brings its pictures once.
    run = RunTool({"gallery", "--widths", "200", "--formats", "jpg", "Photos", "./Photos", "-o", "twice"}, {}, dir.Path());
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.endsWith("1 written, 0 kept, 0 failed\n")) << run.Err.toStdString();

    // A destination that cannot be made is said once, before any picture is read.
    WriteFile(dir.Path("afile"), "x");
    run = RunTool({"gallery", "Photos", "-o", "afile"}, {}, dir.Path());
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err, "vignar-batch: Cannot create the folder \"afile\": File exists\n");
}

// A destination inside a source, however the paths reach it: through a link
// to the source, a link inside it, or a source given by a link.
TEST(GalleryCli, ADestinationInsideASourceIsFoundThroughLinks)
{
    TempDir dir;
    QDir().mkpath(dir.Path("Photos/sub"));
    QDir().mkpath(dir.Path("elsewhere"));
    ASSERT_TRUE(QFile::link(dir.Path("Photos"), dir.Path("link")));
    ASSERT_TRUE(QFile::link(dir.Path("elsewhere"), dir.Path("Photos/out")));
    const struct {
        QString Destination, Source;
        bool Inside;
    } cases[] = {
        {dir.Path("Photos/web"), dir.Path("Photos"), true},
        {dir.Path("Photos/sub/../web/"), dir.Path("Photos"), true},
        {dir.Path("Photos"), dir.Path("Photos"), true},
        {dir.Path("link/web"), dir.Path("Photos"), true},
        {dir.Path("Photos/web"), dir.Path("link"), true},
        {dir.Path("link/new/deeper"), dir.Path("Photos/"), true},
        {dir.Path("Photos-web"), dir.Path("Photos"), false},
        {dir.Path("Photos/out/web"), dir.Path("Photos"), false},  // a link out of the source leads elsewhere
        {dir.Path("elsewhere/web"), dir.Path("Photos"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.Destination + " from " + c.Source).toStdString());
        EXPECT_EQ(!FolderHolding(c.Destination, {c.Source}).isEmpty(), c.Inside);
    }
}

// A gallery made on its own where an album of this one goes: its page and
// manifest are not this gallery's to replace.
TEST(GalleryCli, AnotherGalleryWhereAnAlbumGoesIsNeverReplaced)
{
    TempDir dir;
    QDir().mkpath(dir.Path("Photos/Day two"));
    QDir().mkpath(dir.Path("Other"));
    PhotoJpeg(dir.Path("Photos/a.jpg"), Quadrants(300, 200), 0);
    PhotoJpeg(dir.Path("Photos/Day two/b.jpg"), Quadrants(300, 200), 0);
    PhotoJpeg(dir.Path("Other/c.jpg"), Quadrants(300, 200), 0);
    const QStringList common{"gallery", "--widths", "200", "--formats", "jpg", "-q"};
    ASSERT_EQ(RunTool(common + QStringList{"Photos", "-o", "web"}, {}, dir.Path()).Exit, 0);
    ASSERT_EQ(RunTool(common + QStringList{"Other", "-o", "web/day-two"}, {}, dir.Path()).Exit, 0);
    const QByteArray page = ReadBytes(dir.Path("web/day-two/index.html"));
    const QByteArray manifest = ReadBytes(dir.Path("web/day-two/vg_manifest.json"));

    const TToolRun run = RunTool(common + QStringList{"-r", "Photos", "-o", "web"}, {}, dir.Path());
    EXPECT_EQ(run.Exit, 2);
    EXPECT_TRUE(run.Err.contains("web/day-two\" holds an index.html")) << run.Err.toStdString();
    EXPECT_EQ(ReadBytes(dir.Path("web/day-two/index.html")), page);
    EXPECT_EQ(ReadBytes(dir.Path("web/day-two/vg_manifest.json")), manifest);
}

namespace {
// Check's answer from a child of a mount namespace of its own, where Folder
// is bound on Mount too (the mount goes with the child); nullopt where no
// such namespace can be made.
std::optional<bool> WithBindMount(const QString& folder, const QString& mount, const std::function<bool()>& check)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const bool own = ::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
        if (!own || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(QFile::encodeName(folder).constData(), QFile::encodeName(mount).constData(), nullptr, MS_BIND,
                    nullptr) != 0)
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2)
        return std::nullopt;
    return WEXITSTATUS(status) == 0;
}
}  // namespace

// A source given through a bind mount of its folder: the destination inside
// that folder is inside the source all the same, else each run would take the
// last one's files in as pictures of its own.
TEST(GalleryCli, ADestinationInsideASourceIsFoundThroughABindMount)
{
    TempDir dir;
    QDir().mkpath(dir.Path("Photos/web"));
    QDir().mkpath(dir.Path("Photos/thumbs"));
    QDir().mkpath(dir.Path("bound"));
    PhotoJpeg(dir.Path("Photos/a.jpg"), Quadrants(60, 40), 0);
    PhotoJpeg(dir.Path("Photos/thumbs/TN-a.jpg"), Quadrants(60, 40), 0);
    const std::optional<bool> found = WithBindMount(dir.Path("Photos"), dir.Path("bound"), [&] {
        const std::vector<TInputFile> walked = ExpandInputs({dir.Path("bound")}, true, dir.Path("Photos/thumbs"));
        return FolderHolding(dir.Path("Photos/web"), {dir.Path("bound")}) == dir.Path("bound") &&
               FolderHolding(dir.Path("Photos/web/new"), {dir.Path("bound")}) == dir.Path("bound") &&
               FolderHolding(dir.Path("elsewhere"), {dir.Path("bound")}).isEmpty() && walked.size() == 1 &&
               walked.front().Item.Name == "a.jpg";
    });
    if (!found)
        GTEST_SKIP() << "no mount namespace of our own here";
    EXPECT_TRUE(*found);
}

// What a previous gallery holds is never lost to a run that could not see
// all its inputs (a folder's name mistyped, a disk not mounted), and a gallery
// of albums only takes a second run.
TEST(GalleryCli, AnInputThatCannotBeReadDeletesNothing)
{
    TempDir dir;
    QDir().mkpath(dir.Path("Photos/Day one"));
    PhotoJpeg(dir.Path("Photos/Day one/a.jpg"), Quadrants(600, 400), 0);
    PhotoJpeg(dir.Path("Photos/b.jpg"), Quadrants(600, 400), 0);
    const QStringList common{"gallery", "--widths", "200", "--formats", "jpg", "-q", "-r"};
    TToolRun run = RunTool(common + QStringList{"Photos/Day one", "-o", "albums"}, {}, dir.Path());
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    run = RunTool(common + QStringList{"Photos", "-o", "web"}, {}, dir.Path());
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();

    run = RunTool(common + QStringList{"Photos/Day one", "-o", "albums"}, {}, dir.Path());
    EXPECT_EQ(run.Exit, 0) << "a root page above albums is the gallery's own: " << run.Err.toStdString();

    run = RunTool(common + QStringList{"Photoss", "-o", "web"}, {}, dir.Path());
    EXPECT_EQ(run.Exit, 1);
    EXPECT_TRUE(run.Err.contains("Photoss")) << run.Err.toStdString();
    for (const char* file : {"vg_pics/b-200.jpg", "day-one/vg_pics/a-200.jpg", "day-one/index.html"})
        EXPECT_TRUE(QFileInfo::exists(dir.Path("web/") + file)) << file;
    const QString page = QString::fromUtf8(ReadBytes(dir.Path("web/index.html")));
    EXPECT_TRUE(page.contains("vg_pics/b-200.jpg"));
    EXPECT_TRUE(page.contains("day-one/index.html"));

    // A dry run says what would go, and touches nothing.
    ASSERT_TRUE(QFile::remove(dir.Path("Photos/b.jpg")));
    run = RunTool(common + QStringList{"--dry-run", "Photos", "-o", "web"}, {}, dir.Path());
    EXPECT_TRUE(run.Out.contains("remove the files of b.jpg\n")) << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains("keep web/day-one/vg_pics/a-200.jpg (from ")) << run.Out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.Path("web/vg_pics/b-200.jpg")));
    run = RunTool(common + QStringList{"--dry-run", "Photos", "Photoss", "-o", "web"}, {}, dir.Path());
    EXPECT_FALSE(run.Out.contains("remove")) << run.Out.toStdString();

    // The pages alone, -r left out: the album still there stays, the picture gone goes.
    run = RunTool({"gallery", "--widths", "200", "--formats", "jpg", "--pages-only", "Photos", "-o", "web"}, {}, dir.Path());
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("1 picture(s) of the gallery are not among the inputs but still there")) << run.Err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.Path("web/day-one/vg_pics/a-200.jpg")));
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(dir.Path("web/index.html"))).contains("day-one/index.html"));
    EXPECT_FALSE(QFileInfo::exists(dir.Path("web/vg_pics/b-200.jpg")));

    // A plain run with -r forgotten keeps the albums too; a picture gone is said to go.
    PhotoJpeg(dir.Path("Photos/c.jpg"), Quadrants(600, 400), 0);
    ASSERT_EQ(RunTool(common + QStringList{"Photos", "-o", "web"}, {}, dir.Path()).Exit, 0);
    ASSERT_TRUE(QFile::remove(dir.Path("Photos/c.jpg")));
    run = RunTool({"gallery", "--widths", "200", "--formats", "jpg", "Photos", "-o", "web"}, {}, dir.Path());
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("1 picture(s) of the gallery are not among the inputs but still there")) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("1 picture(s) no longer among the inputs: their files removed")) << run.Err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.Path("web/day-one/vg_pics/a-200.jpg")));
    EXPECT_FALSE(QFileInfo::exists(dir.Path("web/vg_pics/c-200.jpg")));
    // A manifest that cannot be read is said.
    WriteFile(dir.Path("web/day-one/vg_manifest.json"), "{ not json");
    run = RunTool({"gallery", "-r", "--widths", "200", "--formats", "jpg", "Photos", "-o", "web"}, {}, dir.Path());
    EXPECT_TRUE(run.Err.contains("the manifest web/day-one/vg_manifest.json could not be read: its pictures were made again"))
        << run.Err.toStdString();
    // So does one given the pictures by name (a shell's *.jpg).
    PhotoJpeg(dir.Path("Photos/d.jpg"), Quadrants(600, 400), 0);
    run = RunTool({"gallery", "--widths", "200", "--formats", "jpg", "Photos/d.jpg", "-o", "web"}, {}, dir.Path());
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.Path("web/day-one/vg_pics/a-200.jpg")));
}

// Ctrl-C stops a run as Cancel does: the pictures in hand are finished, the
// ones made are in the manifest and on the page, the exit status says the
// signal, and the next run makes only the rest.
TEST(GalleryCli, CtrlCKeepsWhatWasMade)
{
    TempDir dir;
    QDir().mkpath(dir.Path("Photos"));
    constexpr int count = 60;
    PhotoJpeg(dir.Path("Photos/p00.jpg"), Quadrants(1200, 800), 0);  // seconds of work in all: time for the signal
    for (int i = 1; i < count; ++i)
        ASSERT_TRUE(QFile::copy(dir.Path("Photos/p00.jpg"), dir.Path(QString("Photos/p%1.jpg").arg(i, 2, 10, QChar('0')))));
    const QStringList args{"gallery", "-v", "-j", "1", "--widths", "320,480", "--formats", "webp,jpg", "Photos", "-o", "web"};

    QProcess tool;
    tool.setWorkingDirectory(dir.Path());
    // A test run in the background has SIGINT ignored, which the tool keeps.
    tool.setChildProcessModifier([] { std::signal(SIGINT, SIG_DFL); });
    tool.start(VIGNAR_BATCH_TOOL, args);
    QByteArray out;
    while (!out.contains("written") && tool.waitForReadyRead(60000))
        out += tool.readAllStandardOutput();
    ASSERT_TRUE(out.contains("written"));
    ::kill(pid_t(tool.processId()), SIGINT);
    ASSERT_TRUE(tool.waitForFinished(60000));
    out += tool.readAllStandardOutput();
    const QString err = QString::fromLocal8Bit(tool.readAllStandardError());

    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 130) << err.toStdString();
    const int made = int(out.count("written "));
    ASSERT_GT(made, 0);
    ASSERT_LT(made, count) << "the run ended before the signal";
    EXPECT_TRUE(err.contains(QString("stopped, %1 of %2 left: %3 written").arg(count - made).arg(count).arg(made)))
        << err.toStdString();
    EXPECT_EQ(QString::fromUtf8(ReadBytes(dir.Path("web/index.html"))).count("<picture"), made);
    EXPECT_EQ(QString::fromUtf8(ReadBytes(dir.Path("web/vg_manifest.json"))).count("\"hash\""), made);

    const TToolRun again = RunTool(args, {}, dir.Path());
    EXPECT_EQ(again.Exit, 0) << again.Err.toStdString();
    EXPECT_TRUE(again.Err.contains(QString("%1 written, %2 kept, 0 failed").arg(count - made).arg(made)))
        << again.Err.toStdString();
}
