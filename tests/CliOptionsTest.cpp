// The command line of vignar-batch without starting it: options and their
// checks, the texts made from the option table, the inputs a run takes.
#include "cli/CliDocs.h"
#include "cli/CliInputs.h"
#include "cli/CliOptions.h"
#include "imaging/formats/FormatDetect.h"
#include "tests/TestUtil.h"

#include <QDir>
#include <sched.h>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Flattens the inputs into strings a test can compare in one go: an item with subfolder "sub"
// becomes "sub|x.gif", one without becomes plain "x.gif". The bar keeps the folder and the name
// apart, which a slash would not do for "sub/deeper|y.bmp".
QStringList Names(const std::vector<TInputFile>& inputs)
{
    QStringList names;
    for (const TInputFile& input : inputs)
        names << (input.Item.SubFolder.isEmpty() ? QString() : input.Item.SubFolder + "|") + input.Item.Name;
    return names;
}

// Makes the current folder Path while the object lives.
class CurrentFolder {
public:
    // The old folder is read in the initializer, before the body changes it. The current folder
    // belongs to the whole process, so relative paths in every thread follow the change.
    explicit CurrentFolder(const QString& path) : saved_(QDir::currentPath()) { QDir::setCurrent(path); }
    // Puts the folder back for the tests that run after this one. An object declared after a
    // TempDir is destroyed before it, so the process has left the temporary folder by the time
    // TempDir's destructor runs.
    ~CurrentFolder() { QDir::setCurrent(saved_); }

private:
    QString saved_;
};

}  // namespace

// Each row is parsed on its own. A row with Error must give a message containing that text; a row
// without must parse with no error and then satisfy Check on the resulting options.
TEST(CliOptions, CommandLines)
{
    using TCheck = std::function<bool(const TCliOptions&)>;
    // A valid ending with one input and one output folder. A bad row that uses it can fail only
    // for the option under test, not for a missing file or folder.
    const QStringList tail{"a.jpg", "-o", "out"};
    const struct {
        QStringList Args;
        const char* Error;  // part of the usage error; null for a good line
        TCheck Check;
    } cases[] = {
        {QStringList{"thumbs"} + tail, nullptr,
         [](const TCliOptions& o) {
             // The values left when no option is given: one shard out of one, which is the whole
             // input, normal verbosity and no file list.
             return o.Files == QStringList{"a.jpg"} && o.Settings.Folder == "out" && !o.Recursive && !o.DryRun
                    && o.ShardCount == 1 && o.Verbosity == TVerbosity::Normal && o.FilesFrom.isEmpty();
         }},
        {QStringList{"thumbs", "--size=64x48", "-j4", "-oout", "a.jpg"}, nullptr,
         [](const TCliOptions& o) { return o.Settings.Width == 64 && o.Settings.Height == 48 && o.Jobs == 4; }},
        {QStringList{"resize", "-q"} + tail, nullptr, [](const TCliOptions& o) { return o.Verbosity == TVerbosity::Quiet; }},
        {QStringList{"resize", "--verbose"} + tail, nullptr,
         [](const TCliOptions& o) { return o.Verbosity == TVerbosity::Verbose; }},
        {QStringList{"thumbs", "-q", "-v"} + tail, "-q and -v", nullptr},
        {QStringList{"thumbs", "-r"} + tail, nullptr, [](const TCliOptions& o) { return o.Recursive; }},
        {QStringList{"thumbs", "--recursive", "--dry-run"} + tail, nullptr,
         [](const TCliOptions& o) { return o.Recursive && o.DryRun; }},
        {{"convert", "--files-from", "-", "-0", "-o", "out"}, nullptr,
         [](const TCliOptions& o) { return o.Files.isEmpty() && o.FilesFrom == "-" && o.NulSeparated; }},
        {{"convert", "--files-from=list.txt", "-o", "out"}, nullptr,
         [](const TCliOptions& o) { return o.FilesFrom == "list.txt" && !o.NulSeparated; }},
        {QStringList{"convert", "-0"} + tail, "-0 applies to --files-from", nullptr},
        {{"convert", "-o", "out"}, "no input file", nullptr},
        {QStringList{"thumbs", "--shard", "2/3"} + tail, nullptr,
         [](const TCliOptions& o) { return o.ShardIndex == 2 && o.ShardCount == 3; }},
        {QStringList{"thumbs", "--shard=0/1"} + tail, nullptr,
         [](const TCliOptions& o) { return o.ShardIndex == 0 && o.ShardCount == 1; }},
        {QStringList{"thumbs", "--shard", "3/3"} + tail, "--shard takes K/N", nullptr},
        {QStringList{"thumbs", "--shard", "0/0"} + tail, "--shard takes K/N", nullptr},
        {QStringList{"thumbs", "--shard", "-1/2"} + tail, "--shard takes K/N", nullptr},
        {QStringList{"thumbs", "--shard", "1"} + tail, "--shard takes K/N", nullptr},
        {QStringList{"thumbs", "--shard"}, "--shard needs a value", nullptr},
        {QStringList{"thumbs", "--version", "--fast"}, nullptr, [](const TCliOptions& o) { return o.Version; }},
        {QStringList{"--version", "--help"}, nullptr, [](const TCliOptions& o) { return o.Help && !o.Version; }},
        {QStringList{"thumbs", "--", "--version"}, "no output folder", nullptr},
        {QStringList{"convert", "--prefix", "x-"} + tail, "--prefix applies to thumbs only", nullptr},
        {QStringList{"thumbs", "--fast"} + tail, "unknown option '--fast'", nullptr},
        // The kernel's option and its old name, which scripts still give.
        {QStringList{"resize", "--filter", "mitchell"} + tail, nullptr, [](const TCliOptions& o) { return o.Settings.Method == 7; }},
        {QStringList{"resize", "--filter=Box"} + tail, nullptr, [](const TCliOptions& o) { return o.Settings.Method == 1; }},
        {QStringList{"resize", "--quality", "box"} + tail, nullptr, [](const TCliOptions& o) { return o.Settings.Method == 1; }},
        {QStringList{"resize", "--quality=normal"} + tail, nullptr, [](const TCliOptions& o) { return o.Settings.Method == 0; }},
        {QStringList{"resize", "--filter", "sharp"} + tail, "--filter takes one of", nullptr},
        {QStringList{"resize", "--no-enlarge"} + tail, nullptr, [](const TCliOptions& o) { return o.Settings.NeverEnlarge; }},
        {QStringList{"resize"} + tail, nullptr, [](const TCliOptions& o) { return !o.Settings.NeverEnlarge; }},
        {QStringList{"convert", "--no-enlarge"} + tail, "--no-enlarge applies to resize only", nullptr},
    };
    for (const auto& c : cases) {
        // Names the command line in a failure message, as all rows share the same checks.
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const TParsedCommandLine parsed = ParseCommandLine(c.Args);
        // Rows with an error carry a null Check, and calling an empty std::function throws, so the
        // loop must move on before it gets there.
        if (c.Error) {
            EXPECT_TRUE(parsed.Error.contains(c.Error)) << parsed.Error.toStdString();
            continue;
        }
        // A non-fatal check: after an unexpected error the row's options are still looked at and
        // the remaining rows still run.
        EXPECT_TRUE(parsed.Error.isEmpty()) << parsed.Error.toStdString();
        EXPECT_TRUE(c.Check(parsed.Options));
    }
}

// The location is kept only where all the metadata is (or in a gallery's
// download of the originals), and the pages are
// written for every picture; what is given but not done is said to be ignored.
TEST(CliOptions, OptionsGivenButNotDoneAreSaidToBeIgnored)
{
    const QStringList tail{"a.jpg", "-o", "out"};
    // The warnings are written out whole here because they are compared for equality, unlike the
    // parse errors above, which are matched by a part.
    const QStringList ignored{"--keep-location is ignored without --metadata all"};
    const QStringList ignoredInGallery{"--keep-location is ignored without --metadata all or --zip"};
    const QStringList noSlice{"--shard is ignored with --pages-only, which writes the pages of every picture"};
    const struct {
        QStringList Args;
        // An empty list demands that nothing is said, so the rows without a warning matter as much
        // as the others: they catch one given too often.
        QStringList Warnings;
    } cases[] = {
        {QStringList{"convert", "--keep-location"} + tail, ignored},
        {QStringList{"convert", "--keep-location", "--metadata", "copyright"} + tail, ignored},
        {QStringList{"convert", "--metadata", "all", "--keep-location"} + tail, {}},
        {QStringList{"convert", "--metadata", "copyright"} + tail, {}},
        {QStringList{"gallery", "--keep-location"} + tail, ignoredInGallery},
        {QStringList{"gallery", "--keep-location", "--zip"} + tail, {}},
        {QStringList{"gallery", "--pages-only", "--shard", "1/2"} + tail, noSlice},
        {QStringList{"gallery", "--shard", "1/2"} + tail, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const TParsedCommandLine parsed = ParseCommandLine(c.Args);
        // An option that is ignored is no usage error; the line must still parse.
        EXPECT_TRUE(parsed.Error.isEmpty()) << parsed.Error.toStdString();
        EXPECT_EQ(parsed.Warnings, c.Warnings);
    }
}

// Without -j, one worker per core the process may run on: on a machine of
// many cores with the run held to one (taskset, a container), one worker.
TEST(CliOptions, JobsFollowTheCoresTheProcessMayUse)
{
    cpu_set_t saved;
    // Pid 0 stands for the calling thread. The test stops here if the mask cannot be read, since
    // it could not be restored afterwards.
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    int first = 0;
    // Looks for a core that is really allowed; core 0 may be outside the set in a container. The
    // search ends because a running thread has at least one core in its mask.
    while (!CPU_ISSET(first, &saved))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // Both counts are taken while the mask is narrowed and only stored; they are judged after it
    // has been restored.
    const int unsaid = ParseCommandLine({"convert", "a.jpg", "-o", "out"}).Options.JobCount();
    const int given = ParseCommandLine({"convert", "-j", "3", "a.jpg", "-o", "out"}).Options.JobCount();
    // Restored before the checks. Left narrowed, the mask would hold later tests to one core, and
    // the programs they start would inherit it.
    sched_setaffinity(0, sizeof saved, &saved);
    EXPECT_EQ(unsaid, 1);
    // An explicit -j wins over the mask: three workers although one core is allowed.
    EXPECT_EQ(given, 3);
}

// Takes the option table as the source and looks for its entries in the three texts, so an option
// added to the table but lost in one of them fails here.
TEST(CliOptions, HelpManualPageAndCompletionNameEveryOption)
{
    const QString help = HelpText();
    const QString manual = ManPage();
    const QString completion = BashCompletion();
    for (const TOptionDoc& doc : OptionDocs()) {
        // One entry may hold several spellings joined by a comma and a space; each must be found
        // by itself.
        for (const QString& name : doc.Names.split(", ")) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_TRUE(help.contains(name));
            // The manual page is roff source, where a minus sign is written with a backslash:
            // "--size" has to be looked up as "\-\-size".
            EXPECT_TRUE(manual.contains(QString(name).replace("-", "\\-")));
            EXPECT_TRUE(completion.contains(name));
        }
        // Each help line of the option, in both texts.
        for (const QString& line : doc.Help.split('\n')) {
            // Looked up line by line, so that indentation put before the lines of a longer help
            // text does not matter.
            EXPECT_TRUE(help.contains(line)) << line.toStdString();
            EXPECT_TRUE(manual.contains(QString(line).replace("-", "\\-"))) << line.toStdString();
        }
    }
    // Pins the format names and their order in the generated script.
    EXPECT_TRUE(completion.contains("--format) COMPREPLY=($(compgen -W \"jpg gif png bmp webp avif\""));
    // The kernel's old name works but is not shown.
    EXPECT_FALSE(help.contains("--quality"));
    // "--jpeg-quality" does not trip this check: it has a single hyphen before "quality", while
    // the text sought has two.
    EXPECT_FALSE(completion.contains("--quality"));
    // Sought in the escaped form. A plain "--quality" would be missing from roff text even if the
    // option were described there.
    EXPECT_FALSE(manual.contains("\\-\\-quality"));
    // What a folder brings, from the grid's own patterns.
    for (const QString& pattern : PictureNamePatterns()) {
        SCOPED_TRACE(pattern.toStdString());
        EXPECT_TRUE(help.contains(pattern));
        EXPECT_TRUE(manual.contains(pattern));
    }
    // The title line with the manual section, 1 for user commands, has to be the very first thing
    // in the page.
    EXPECT_TRUE(manual.startsWith(".TH VIGNAR\\-BATCH 1"));
}

TEST(CliInputs, FileLists)
{
    const struct {
        // The NUL row gives its length because QByteArray would otherwise stop at the first NUL:
        // 14 bytes of the first name, the NUL and 5 bytes of "b.png" make 20, so the last name is
        // read without a NUL after it.
        QByteArray Bytes;
        // When true, only NUL separates names and a newline is part of the name. When false,
        // newlines separate them; empty lines are dropped and the last line needs no newline.
        bool Nul;
        QStringList Paths;
    } cases[] = {
        {"a.jpg\nb c.png\n", false, {"a.jpg", "b c.png"}},
        {"a.jpg\n\nb.png", false, {"a.jpg", "b.png"}},
        {QByteArray("line\nbreak.jpg\0b.png\0", 20), true, {"line\nbreak.jpg", "b.png"}},
        {"", false, {}},
        {"\xC3\xA9t\xC3\xA9.jpg\n", false, {"été.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes.toStdString());
        EXPECT_EQ(SplitFileList(c.Bytes, c.Nul), c.Paths);
    }
}

TEST(CliInputs, FoldersBringTheirPicturesInNameOrder)
{
    TempDir dir;
    for (const char* path : {"in/sub/deeper", "in/.hidden", "in/Sub2"})
        QDir().mkpath(dir.Path(path));
    for (const char* name : {"in/b.JPG", "in/a.png", "in/C.jpeg", "in/.dot.jpg", "in/notes.txt", "in/sub/x.gif",
                             "in/sub/deeper/y.bmp", "in/.hidden/z.jpg", "in/Sub2/x.gif"})
        WriteFile(dir.Path(name), "any bytes: the content decides later");
    // The order ignores case: by byte values "C.jpeg" would come before "a.png". The hidden
    // .dot.jpg and notes.txt are left out by name alone, as every file here holds the same text.
    const QStringList top{"a.png", "b.JPG", "C.jpeg"};
    EXPECT_EQ(Names(ExpandInputs({dir.Path("in")}, false)), top);
    // A folder's own pictures come before those of its subfolders, and "sub" with all below it
    // before "Sub2". The hidden folder is not entered.
    const QStringList below{"sub|x.gif", "sub/deeper|y.bmp", "Sub2|x.gif"};
    EXPECT_EQ(Names(ExpandInputs({dir.Path("in")}, true)), top + below);
    // The destination, inside the walk, is left out of it.
    EXPECT_EQ(Names(ExpandInputs({dir.Path("in")}, true, dir.Path("in/sub/../sub"))), top + QStringList{"Sub2|x.gif"});

    // Files named by a relative path keep their folder with -r only, and not
    // when the path climbs above the current folder or is absolute.
    const CurrentFolder inside(dir.Path("in"));
    // Four ways to name a file: plain relative, with a leading "./", climbing out and back in, and
    // absolute.
    const QStringList files{"sub/deeper/y.bmp", "./sub/x.gif", "../in/a.png", dir.Path("in/b.JPG")};
    // Files named one by one stay in the order given; the sorting applies to what a folder brings.
    EXPECT_EQ(Names(ExpandInputs(files, false)), (QStringList{"y.bmp", "x.gif", "a.png", "b.JPG"}));
    EXPECT_EQ(Names(ExpandInputs(files, true)), (QStringList{"sub/deeper|y.bmp", "sub|x.gif", "a.png", "b.JPG"}));
}

// After sorting, shard K of N takes positions K, K+N, K+2N and so on, counted from 0. With a to e,
// 1/2 takes positions 1 and 3, which are b and d; 2/3 takes only position 2, which is c; 5/6 finds
// no position 5 and is empty, which is no error.
TEST(CliInputs, ShardsSplitTheSortedInputWhateverItsOrder)
{
    std::vector<TInputFile> inputs;
    for (const char* name : {"/p/e.jpg", "/p/b.jpg", "/p/a.jpg", "/p/d.jpg", "/p/c.jpg"})
        inputs.push_back({ItemForFile(name), {}});
    // The same files backwards, standing for a process that lists them in another order.
    std::vector<TInputFile> reversed(inputs.rbegin(), inputs.rend());
    const struct {
        int Index, Count;
        QStringList Names;
    } cases[] = {
        {0, 1, {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}},
        {0, 2, {"a.jpg", "c.jpg", "e.jpg"}},
        {1, 2, {"b.jpg", "d.jpg"}},
        {2, 3, {"c.jpg"}},
        {5, 6, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Index << "/" << c.Count);
        EXPECT_EQ(Names(ShardOf(inputs, c.Index, c.Count)), c.Names);
        // Several processes split the input without talking to each other. If a slice depended on
        // the order of the input, files could be done twice or not at all.
        EXPECT_EQ(Names(ShardOf(reversed, c.Index, c.Count)), c.Names);
    }
}
