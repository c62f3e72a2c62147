// The batch core: output names, the target table, the swap, reduced JPEG
// decoding, the existing-file rule with scripted answers, skips and failures.
#include "batch/BatchRun.h"
#include "batch/BatchUi.h"
#include "batch/FailureOutcome.h"
#include "base/Errors.h"
#include "imaging/core/Bitmap.h"
#include "imaging/formats/PictureFactory.h"
#include "imaging/formats/JpegImage.h"
#include "imaging/formats/HeifImage.h"
#include "base/IniFile.h"
#include "batch/OutputPath.h"
#include "batch/ParallelRun.h"
#include "batch/PictureSteps.h"
#include "imaging/formats/PngImage.h"
#include "batch/RunSettings.h"
#include "batch/TargetFormats.h"
#include "tests/TestUtil.h"
#include "imaging/formats/WebpImage.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Format and size as read back from the file's content.
struct TFileLook {
    ImageKind Kind = ikUnknown;
    // A default QSize is -1x-1, so the look of a missing file, or of one with no known picture
    // class, cannot equal an expected look with a real size.
    QSize Size;
    bool operator==(const TFileLook&) const = default;
};
// Lets gtest print a mismatch as, for example, the kind's number and 40x30, rather than as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const TFileLook& look)
{
    return out << int(look.Kind) << " " << look.Size.width() << "x" << look.Size.height();
}

// Detects the kind from the bytes and then decodes the file with a new picture of that kind. A
// match therefore proves that the output can be read back, not just that a file of that name
// exists. A decoding error thrown here fails the calling test.
TFileLook Look(const QString& path)
{
    if (!QFile::exists(path))
        return {};
    const ImageKind kind = DetectImageKind(path);
    auto picture = CreatePicture(kind);
    // Content that no picture class takes keeps its detected kind but gets the invalid size.
    if (!picture)
        return {kind, {}};
    picture->LoadFromFile(path);
    return {kind, {picture->Width(), picture->Height()}};
}

// Records each question, report and progress call, and answers from queues filled by the test. An
// exhausted queue answers No or false, so an unexpected question leaves files as they are and
// shows up in the recorded lists. The containers have no lock, so this class suits runs that call
// it from one thread at a time; the test with several workers has a class of its own.
class TScriptedUi : public TBatchUi {
public:
    bool AskCreateFolder(const QString& folder) override
    {
        FolderQuestions << folder;
        return CreateFolder;
    }
    TOverwriteAnswer AskOverwrite(const QString& path, bool offerAll) override
    {
        // Recorded before the queue is looked at, so Questions also holds those that fell back to
        // No.
        Questions << path;
        OfferedAll.push_back(offerAll);
        if (Answers.empty())
            return TOverwriteAnswer::No;
        const TOverwriteAnswer answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    bool AskReplaceSource(const QString& path) override
    {
        SourceQuestions << path;
        if (SourceAnswers.empty())
            return false;
        const bool answer = SourceAnswers.front();
        SourceAnswers.pop_front();
        return answer;
    }
    void ReportFailure(const TBatchItem& item, const TFileOutcome& outcome) override
    {
        // Builds one line such as "text.jpg skipped: Unsupported format". Whatever status is not
        // Skipped reads as failed. The + binds tighter than <<, so the whole line is appended as
        // one entry.
        Reports << item.Name + (outcome.Status == TFileStatus::Skipped ? " skipped: " : " failed: ") + outcome.Reason;
    }
    void ShowProgress(int done, int total) override { Progress.push_back({done, total}); }
    void RunEnded(const TRunSummary&) override { ++Ends; }

    // Accepting by default lets a test name an output folder that does not exist yet and have the
    // run create it.
    bool CreateFolder = true;
    std::deque<TOverwriteAnswer> Answers;
    std::deque<bool> SourceAnswers;
    QStringList SourceQuestions;
    QStringList FolderQuestions;
    QStringList Questions;
    std::vector<bool> OfferedAll;
    QStringList Reports;
    std::vector<std::pair<int, int>> Progress;
    int Ends = 0;
};

// Keeps the order of the files. Many expectations depend on it, since the scripted answers are
// used up in the order in which the files are handled.
std::vector<TBatchItem> Items(const QStringList& files)
{
    std::vector<TBatchItem> items;
    for (const QString& file : files)
        items.push_back(ItemForFile(file));
    return items;
}

// Format is a row of the target table, with 0 being JPEG. What is not set here keeps its default,
// and the expected values lean on that: a 128x96 box, the prefix TN- and asking before an existing
// file is replaced.
TBatchSettings Settings(TBatchMode mode, const QString& folder, int format = 0)
{
    TBatchSettings settings;
    settings.Mode = mode;
    settings.Folder = folder;
    settings.Format = format;
    return settings;
}

// These must follow the order of the target table, which BatchFormats checks. Row 0, JPEG, is
// written as a plain 0 in the tests.
constexpr int GifRow = 1, PngRow = 2, BmpRow = 3;

// A JPEG whose header reads well but whose data fails once decoded: its frame
// header comes a second time before the end.
QByteArray TwoFrameHeaders(const TempDir& dir)
{
    QByteArray jpeg = ReadBytes(MakePicture(dir.Path("tmp.jpg"), ikJpeg, 20, 10));
    // FF C0 marks the frame header of a baseline JPEG, which holds the picture's size and
    // components.
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    // The length is two bytes, high byte first, right after the marker. The casts to uchar matter
    // because a char of 0x80 or more may be negative and would spoil the combined value.
    const int length = (uchar(jpeg[sof + 2]) << 8) | uchar(jpeg[sof + 3]);
    // The stored length counts its own two bytes but not the marker, hence the extra 2: a header
    // for three components has length 17, so 19 bytes are copied. They go in just before the last
    // FF D9, the end marker, which leaves everything ahead of it intact.
    jpeg.insert(jpeg.lastIndexOf("\xFF\xD9"), jpeg.mid(sof, 2 + length));
    return jpeg;
}

}  // namespace

TEST(BatchNaming, OutputPaths)
{
    // Just the last extension is replaced, so a.b.png becomes a.b.gif, and a name without one
    // simply gains the new extension. A slash at the end of the folder is not doubled, an empty
    // folder still gives a leading slash, and the new extension comes out in lower case.
    struct { const char *folder, *name, *prefix, *extension, *expected; } cases[] = {
        {"/out", "Photo.JPEG", "TN-", ".gif", "/out/TN-Photo.gif"},
        {"/out/", "Photo.JPEG", "TN-", ".gif", "/out/TN-Photo.gif"},
        {"/out", "scan", "TN-", ".gif", "/out/TN-scan.gif"},
        {"/out", "a.b.png", "TN-", ".gif", "/out/TN-a.b.gif"},
        {"/out/", "Photo.PNG", "", ".jpg", "/out/Photo.jpg"},
        {"/out", "x.jpg", "", ".JPG", "/out/x.jpg"},
        {"", "x.png", "", ".bmp", "/x.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folder << " + " << c.name);
        EXPECT_EQ(OutputPath(c.folder, QString::fromUtf8(c.name), c.prefix, c.extension), QString::fromUtf8(c.expected));
    }
}

TEST(BatchNaming, PrefixInThumbnailModeOnly)
{
    TScriptedUi ui;
    // The settings carry the same default prefix in all three modes, so the mode alone decides
    // whether it is used. The path can be asked for without starting the run.
    for (const TBatchMode mode : {TBatchMode::Thumbnails, TBatchMode::Convert, TBatchMode::Resize}) {
        SCOPED_TRACE(int(mode));
        TBatchSettings settings = Settings(mode, QStringLiteral("/out"), GifRow);
        const TBatchRun run(settings, ui);
        EXPECT_EQ(run.OutputPathOf(ItemForFile(QStringLiteral("/in/Photo.JPEG"))),
                  mode == TBatchMode::Thumbnails ? "/out/TN-Photo.gif" : "/out/Photo.gif");
    }
}

TEST(BatchFormats, ListOrderMapsToKindsAndPictures)
{
    // The row number is also what a run stores as Format in the ini file, so moving a row would
    // change the meaning of settings already stored.
    struct { const char* extension; ImageKind kind; const char* className; } rows[] = {
        {".jpg", ikJpeg, "TIJpeg"}, {".gif", ikGif, "TGIFImage"}, {".png", ikPng, "TPNGImage"}, {".bmp", ikBmp, "TBitmap"},
        {".webp", ikWebp, "TWebPImage"}, {".avif", ikAvif, "THeifImage"}};
    // An assertion rather than an expectation, because the loop below walks both tables by the
    // same index.
    ASSERT_EQ(TargetFormats.size(), std::size(rows));
    TSaveOptions options;
    options.JpgQuality = 70;
    options.JpgPEncoding = true;
    options.PNGEntrlaced = true;
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(TargetFormat(i).Extension, rows[i].extension);
        EXPECT_EQ(TargetFormat(i).Kind, rows[i].kind);
        EXPECT_STREQ(CreateTargetPicture(i, options)->ClassName(), rows[i].className);
    }
    // The table has the rows 0 to 5, so 7 lies past its end and falls back to JPEG.
    EXPECT_EQ(TargetFormat(7).Kind, ikJpeg);
    auto jpeg = CreateTargetPicture(0, options);
    // The static casts here and below are valid only because the loop above has checked which
    // class each row creates. If a row changes its class, its cast must change too.
    EXPECT_EQ(static_cast<TIJpeg&>(*jpeg).Quality, 70);
    EXPECT_TRUE(static_cast<TIJpeg&>(*jpeg).Progressive);
    EXPECT_TRUE(static_cast<TPNGImage&>(*CreateTargetPicture(PngRow, options)).Interlaced);
    // With default options the same row gives a picture that is not interlaced, so the true value
    // above does come from the option.
    EXPECT_FALSE(static_cast<TPNGImage&>(*CreateTargetPicture(PngRow, TSaveOptions())).Interlaced);
    options.WebpQuality = 130;  // clamped
    options.WebpLossless = true;
    options.AvifQuality = 35;
    // Below the range as the WebP quality is above it: -2 is raised to 0, while the AVIF quality
    // of 35 passes through unchanged.
    options.AvifSpeed = -2;
    // The options are copied by value because the picture comes from a temporary and is not kept
    // beyond this statement.
    const TWebpOptions webp = static_cast<TWebPImage&>(*CreateTargetPicture(4, options)).Options;
    EXPECT_EQ(webp.Quality, 100);
    EXPECT_TRUE(webp.Lossless);
    const TAvifOptions avif = static_cast<THeifImage&>(*CreateTargetPicture(5, options)).Options;
    EXPECT_EQ(avif.Quality, 35);
    EXPECT_EQ(avif.Speed, 0);
}

TEST(BatchSteps, SwapDecision)
{
    // The box is turned when clever is on and box and picture lie in opposite directions: a 128x96
    // box for a 600x800 picture becomes 96x128. If either one is square, turning gains nothing and
    // the answer is false.
    struct { bool clever; int boxW, boxH, w, h; bool swap; } cases[] = {
        {true, 128, 96, 600, 800, true},   {true, 128, 96, 800, 600, false}, {false, 128, 96, 600, 800, false},
        {true, 96, 128, 800, 600, true},   {true, 96, 128, 600, 800, false}, {true, 100, 100, 600, 800, false},
        {true, 128, 96, 500, 500, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clever << " " << c.boxW << "x" << c.boxH << " " << c.w << "x" << c.h);
        EXPECT_EQ(SwapBox(c.clever, c.boxW, c.boxH, c.w, c.h), c.swap);
    }
}

TEST(BatchSteps, SourceByContentWithReducedJpegDecoding)
{
    TempDir dir;
    // The scale is a power of two, the largest at which both reduced sides still cover the 128x96
    // box. 1024x768 divided by 8 is exactly 128x96, so 3. 1000x760 would give 125x95, so it stops
    // at 4, which is scale 2. 255x200 halved is 127.5 wide, just short of 128, so it is decoded in
    // full although its height would do.
    struct { int w, h, scale; } jpegs[] = {{1024, 768, 3}, {1000, 760, 2}, {300, 200, 1}, {255, 200, 0}};
    for (const auto& c : jpegs) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const TSource source = LoadSource(MakePicture(dir.Path("s.jpg"), ikJpeg, c.w, c.h), 128, 96);
        ASSERT_TRUE(source.Picture);
        EXPECT_EQ(source.JpegScale, c.scale);
    }

    // The content decides, not the name.
    const TSource png = LoadSource(MakePicture(dir.Path("x.jpg"), ikPng, 20, 10), 128, 96);
    // Stops here if there is no picture, since its width is read through the pointer below.
    ASSERT_TRUE(png.Picture);
    EXPECT_EQ(png.Kind, ikPng);
    EXPECT_EQ(png.Picture->Width(), 20);

    // Content of no known kind is not an exception: the source comes back without a picture and
    // with the reason for the skip. A file that cannot be opened does throw, as the end of this
    // test shows.
    const TSource text = LoadSource(WriteFile(dir.Path("notes.png"), "just some words"), 128, 96);
    EXPECT_FALSE(text.Picture);
    EXPECT_EQ(text.SkipReason, "Unsupported format");

    QByteArray damaged = ReadBytes(MakePicture(dir.Path("ok.png"), ikPng, 20, 10));
    damaged[damaged.indexOf("IDAT") + 6] ^= 0x55;
    const TSource broken = LoadSource(WriteFile(dir.Path("broken.png"), damaged), 128, 96);
    EXPECT_FALSE(broken.Picture);
    // The test asks for some reason but leaves its wording open.
    EXPECT_FALSE(broken.SkipReason.isEmpty());

    EXPECT_THROW(LoadSource(dir.Path("gone.jpg"), 128, 96), EFOpenError);
}

// One reading of a failure for every kind of run: what ends the run, what is
// a write fault, and what a failure of no known cause gives under each kind.
TEST(BatchFailures, ExceptionsGiveTheFilesOutcome)
{
    constexpr auto F = TFileStatus::Failed;
    constexpr auto S = TFileStatus::Skipped;
    // Each failure is held as an exception_ptr, which keeps its exact type. The two statuses are
    // what the same failure must give under TOtherFailure::Fails and under TOtherFailure::Skips.
    struct TCase {
        std::exception_ptr Failure;
        TFileStatus IfOtherFails, IfOtherSkips;
        bool EndsRun, WriteFault;
    };
    // The caller's choice between failing and skipping matters for the last two rows alone: a
    // plain read error and an exception of a foreign type. The five above fail either way.
    // EDestinationError is the one that ends the run. It and EFCreateError count as write faults,
    // while EWriteError, raised by an encoder, does not.
    const TCase cases[] = {
        {std::make_exception_ptr(EDestinationError("gone")), F, F, true, true},
        {std::make_exception_ptr(EFCreateError("read-only")), F, F, false, true},
        {std::make_exception_ptr(EFOpenError("unreadable")), F, F, false, false},
        {std::make_exception_ptr(EDamagedPicture("ends early")), F, F, false, false},
        {std::make_exception_ptr(EWriteError("encoder gave up")), F, F, false, false},
        {std::make_exception_ptr(EReadError("Unsupported format")), F, S, false, false},
        {std::make_exception_ptr(std::runtime_error("other")), F, S, false, false},
    };
    for (const TCase& c : cases) {
        for (const TOtherFailure other : {TOtherFailure::Fails, TOtherFailure::Skips}) {
            const TFileOutcome outcome = FailureOutcome(c.Failure, other);
            std::string what;
            try {
                // Rethrowing is the way to reach the message inside an exception_ptr. The
                // outcome's reason must repeat that message word for word.
                std::rethrow_exception(c.Failure);
            } catch (const std::exception& e) {
                what = e.what();
            }
            SCOPED_TRACE(what);
            EXPECT_EQ(outcome.Status, other == TOtherFailure::Fails ? c.IfOtherFails : c.IfOtherSkips);
            EXPECT_EQ(outcome.EndsRun, c.EndsRun);
            EXPECT_EQ(outcome.WriteFault, c.WriteFault);
            EXPECT_EQ(outcome.Reason.toStdString(), what);
        }
    }
}

TEST(BatchRun, WrittenSizes)
{
    // 1024x768 is divided by 8. For 600x800 the clever run turns the box to 96x128 and fills it,
    // while without clever the height of 96 limits the picture to 600 * 96 / 800 = 72 wide.
    // Thumbnails are not enlarged, so 100x50 stays. Resize does enlarge: without clever it takes
    // the box exactly, 128x96, and with clever it keeps the proportions, 50 * 1.28 = 64 high.
    struct { TBatchMode mode; ImageKind source; int w, h; bool clever; int format; QSize written; } cases[] = {
        {TBatchMode::Thumbnails, ikJpeg, 1024, 768, true, 0, {128, 96}},
        {TBatchMode::Thumbnails, ikPng, 600, 800, true, GifRow, {96, 128}},
        {TBatchMode::Thumbnails, ikBmp, 600, 800, false, PngRow, {72, 96}},
        {TBatchMode::Thumbnails, ikGif, 100, 50, true, BmpRow, {100, 50}},
        {TBatchMode::Resize, ikPng, 100, 50, false, PngRow, {128, 96}},
        {TBatchMode::Resize, ikJpeg, 100, 50, true, 0, {128, 64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.w << "x" << c.h << " clever " << c.clever);
        TempDir dir;
        // The extension .src names no format, so each case also depends on the kind being found
        // from the content.
        const QString source = MakePicture(dir.Path("p.src"), c.source, c.w, c.h);
        TBatchSettings settings = Settings(c.mode, dir.Path(), c.format);
        settings.Clever = c.clever;
        TScriptedUi ui;
        const TRunSummary summary = RunBatch(settings, Items({source}), ui, TFailurePolicy::StopAtFirst);
        EXPECT_TRUE(summary.AllDone());
        EXPECT_EQ(summary.Of(TFileStatus::Written), 1);
        // A second run object, never begun, works out the output name by the same rules as the run
        // that wrote the file.
        const QString output = TBatchRun(settings, ui).OutputPathOf(ItemForFile(source));
        EXPECT_EQ(Look(output), (TFileLook{TargetFormat(c.format).Kind, c.written}));
        EXPECT_EQ(ui.Reports, QStringList());
    }
}

TEST(BatchRun, ExistingFilesInThumbnailRuns)
{
    TempDir dir;
    // The folder must exist before the run, because old outputs are placed in it first.
    QDir().mkdir(dir.Path("out"));
    QStringList sources, outputs;
    for (const char* name : {"a", "b", "c"}) {
        sources << MakePicture(dir.Path(QStringLiteral("%1.png").arg(name)), ikPng, 40, 30);
        // The word "old" is no picture, so an output with a proper look must have been written by
        // the run, and one that still reads "old" was left alone.
        outputs << WriteFile(dir.Path(QStringLiteral("out/TN-%1.png").arg(name)), "old");
    }
    TBatchSettings settings = Settings(TBatchMode::Thumbnails, dir.Path("out"), PngRow);

    // No, then All: the third file is overwritten without a question.
    TScriptedUi ui;
    ui.Answers = {TOverwriteAnswer::No, TOverwriteAnswer::All};
    TRunSummary summary = RunBatch(settings, Items(sources), ui, TFailurePolicy::StopAtFirst);
    EXPECT_EQ(ui.Questions, outputs.mid(0, 2));
    EXPECT_EQ(ui.OfferedAll, std::vector<bool>({true, true}));
    EXPECT_EQ(ReadBytes(outputs[0]), "old");
    EXPECT_EQ(Look(outputs[1]), (TFileLook{ikPng, {40, 30}}));
    EXPECT_EQ(Look(outputs[2]), (TFileLook{ikPng, {40, 30}}));
    // The first file is kept and the other two are written. A file kept by the user's choice does
    // not stop the run from counting as all done.
    EXPECT_EQ(summary.Of(TFileStatus::Kept), 1);
    EXPECT_EQ(summary.Of(TFileStatus::Written), 2);
    EXPECT_TRUE(summary.AllDone());

    // The next run asks again.
    TScriptedUi again;
    // This run has no scripted answers, so each question gets No. Three questions show that the
    // earlier All ended with its own run.
    RunBatch(settings, Items(sources), again, TFailurePolicy::StopAtFirst);
    EXPECT_EQ(again.Questions, outputs);

    // Yes, then No to all: the third file is kept without a question.
    for (const QString& output : outputs)
        WriteFile(output, "old");
    TScriptedUi keeping;
    keeping.Answers = {TOverwriteAnswer::Yes, TOverwriteAnswer::NoToAll};
    summary = RunBatch(settings, Items(sources), keeping, TFailurePolicy::StopAtFirst);
    EXPECT_EQ(keeping.Questions, outputs.mid(0, 2));
    EXPECT_EQ(Look(outputs[0]), (TFileLook{ikPng, {40, 30}}));
    EXPECT_EQ(ReadBytes(outputs[1]), "old");
    EXPECT_EQ(ReadBytes(outputs[2]), "old");
    EXPECT_EQ(summary.Of(TFileStatus::Kept), 2);

    // Yes and No never ask.
    for (const TReplace replace : {TReplace::Yes, TReplace::No}) {
        SCOPED_TRACE(int(replace));
        // The Yes pass overwrites this file, so the placeholder has to be put back for the No
        // pass.
        WriteFile(outputs[0], "old");
        settings.Replace = replace;
        TScriptedUi quiet;
        summary = RunBatch(settings, Items(sources.mid(0, 1)), quiet, TFailurePolicy::StopAtFirst);
        EXPECT_TRUE(quiet.Questions.isEmpty());
        // One comparison covers both passes: the old content must survive under No and must be
        // gone under Yes.
        EXPECT_EQ(ReadBytes(outputs[0]) == "old", replace == TReplace::No);
    }
}

TEST(BatchRun, SourcesSharingAnOutputFailButForReplaceYes)
{
    TempDir dir;
    // The two sources named a both map to TN-a.jpg. One is 40x20 and the other 20x40, and both fit
    // the box unscaled, so the size of the output tells which of them was written last.
    const QStringList sources{MakePicture(dir.Path("a.jpg"), ikJpeg, 40, 20), MakePicture(dir.Path("a.png"), ikPng, 20, 40),
                              MakePicture(dir.Path("b.gif"), ikGif, 10, 10)};
    // The later source fails, naming both sources and the output; only Yes
    // lets the last one win. The first file's output is not asked about: it
    // is new.
    const struct {
        TReplace Replace;
        QSize Written;
        QStringList Reports;
    } cases[] = {
        {TReplace::Ask, {40, 20},
         {"a.png failed: \"" + sources[0] + "\" and \"" + sources[1] + "\" give the same output \""
          + dir.Path("out/TN-a.jpg") + "\""}},
        {TReplace::No, {40, 20}, {}},
        {TReplace::Yes, {20, 40}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Replace));
        // Starting without the folder makes the first output new in each case. The run creates the
        // folder again because the scripted answer to that question is yes.
        QDir(dir.Path("out")).removeRecursively();
        TBatchSettings settings = Settings(TBatchMode::Thumbnails, dir.Path("out"));
        settings.Replace = c.Replace;
        TScriptedUi ui;
        // Going on after a failure is needed here: b.gif comes after the clash, and its output is
        // checked too.
        const TRunSummary summary = RunBatch(settings, Items(sources), ui, TFailurePolicy::GoOn);
        EXPECT_TRUE(ui.Questions.isEmpty());
        EXPECT_EQ(Look(dir.Path("out/TN-a.jpg")), (TFileLook{ikJpeg, c.Written}));
        EXPECT_EQ(Look(dir.Path("out/TN-b.jpg")), (TFileLook{ikJpeg, {10, 10}}));
        EXPECT_EQ(summary.Of(TFileStatus::Failed), c.Replace == TReplace::Yes ? 0 : 1);
        // An empty list means that the text is not compared, not that nothing was reported: under
        // No the clash still counts as one failure.
        if (!c.Reports.isEmpty()) {
            EXPECT_EQ(ui.Reports, c.Reports);
        }
    }
}

TEST(BatchRun, ConvertAsksYesOrNo)
{
    TempDir dir;
    QDir().mkdir(dir.Path("out"));
    // The upper-case extension of x.PNG must still be replaced, giving x.jpg and so meeting the
    // old file of that name.
    const QStringList sources{MakePicture(dir.Path("x.PNG"), ikPng, 30, 20), MakePicture(dir.Path("y.png"), ikPng, 30, 20)};
    WriteFile(dir.Path("out/x.jpg"), "old");
    WriteFile(dir.Path("out/y.jpg"), "old");
    TScriptedUi ui;
    // A convert run offers no All; an All answer all the same keeps the file.
    ui.Answers = {TOverwriteAnswer::Yes, TOverwriteAnswer::All};
    const TRunSummary summary =
        RunBatch(Settings(TBatchMode::Convert, dir.Path("out")), Items(sources), ui, TFailurePolicy::StopAtFirst);
    // The interface can still return All, so the run itself has to handle an answer it did not
    // offer.
    EXPECT_EQ(ui.OfferedAll, std::vector<bool>({false, false}));
    EXPECT_EQ(Look(dir.Path("out/x.jpg")), (TFileLook{ikJpeg, {30, 20}}));
    EXPECT_EQ(ReadBytes(dir.Path("out/y.jpg")), "old");
    EXPECT_EQ(summary.Of(TFileStatus::Kept), 1);
}

// Resizing into the source folder: JPEG names meet their own sources.
TEST(BatchRun, OwnSourcesAreReplacedOnlyOnTheirOwnYes)
{
    // With Ask, the question about c.jpg gets All, then a.jpg is allowed and shrinks to 20x10,
    // while b.jpg is refused and stays 40x20. Replace Yes skips the question about c.jpg but still
    // asks about both sources, and two refusals keep them. Replace No asks nothing and keeps all
    // three files.
    const struct {
        TReplace replace;
        std::deque<TOverwriteAnswer> answers;
        std::deque<bool> sourceAnswers;
        int overwriteQuestions;
        bool sourcesAsked;
        QSize a, b;          // the sources afterwards
        bool otherReplaced;  // c.jpg, an existing file that is no source
    } cases[] = {
        {TReplace::Ask, {TOverwriteAnswer::All}, {true, false}, 1, true, {20, 10}, {40, 20}, true},
        {TReplace::Yes, {}, {false, false}, 0, true, {40, 20}, {40, 20}, true},
        {TReplace::No, {}, {}, 0, false, {40, 20}, {40, 20}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.replace));
        TempDir dir;
        // c first: its All comes before the sources' questions and does not cover them.
        const QStringList sources{MakePicture(dir.Path("c.png"), ikPng, 40, 20),
                                  MakePicture(dir.Path("a.jpg"), ikJpeg, 40, 20),
                                  MakePicture(dir.Path("b.jpg"), ikJpeg, 40, 20)};
        WriteFile(dir.Path("c.jpg"), "old");
        TBatchSettings settings = Settings(TBatchMode::Resize, dir.Path());
        // The box has the same proportions as the 40x20 pictures, so a replaced file is exactly
        // 20x10 and easy to tell from an untouched one.
        settings.Width = 20;
        settings.Height = 10;
        settings.Replace = c.replace;
        TScriptedUi ui;
        ui.Answers = c.answers;
        ui.SourceAnswers = c.sourceAnswers;
        const TRunSummary summary = RunBatch(settings, Items(sources), ui, TFailurePolicy::StopAtFirst);
        EXPECT_EQ(ui.Questions.size(), c.overwriteQuestions);
        const QStringList asked = c.sourcesAsked ? QStringList{dir.Path("a.jpg"), dir.Path("b.jpg")} : QStringList{};
        EXPECT_EQ(ui.SourceQuestions, asked);
        EXPECT_EQ(Look(dir.Path("a.jpg")).Size, c.a);
        EXPECT_EQ(Look(dir.Path("b.jpg")).Size, c.b);
        EXPECT_EQ(ReadBytes(dir.Path("c.jpg")) != "old", c.otherReplaced);
        EXPECT_TRUE(summary.Completed);
    }
    // The picture in hand is protected even when the caller listed no sources.
    TempDir dir;
    const QString alone = MakePicture(dir.Path("a.jpg"), ikJpeg, 40, 20);
    TBatchSettings settings = Settings(TBatchMode::Convert, dir.Path());
    settings.Replace = TReplace::Yes;
    TScriptedUi ui;
    // Driven by hand, with Begin before Handle and no call to SetSources. Converting a.jpg to JPEG
    // in its own folder gives its own path. The script holds no answer, so the question gets false
    // and the file is kept despite Replace Yes.
    TBatchRun run(settings, ui);
    run.Begin(1);
    EXPECT_EQ(run.Handle(ItemForFile(alone)).Status, TFileStatus::Kept);
    EXPECT_EQ(ui.SourceQuestions, QStringList{alone});
}

TEST(BatchRun, SkipsGoOnFailuresFollowThePolicy)
{
    TempDir dir;
    QByteArray damaged = ReadBytes(MakePicture(dir.Path("tmp.png"), ikPng, 20, 10));
    damaged[damaged.indexOf("IDAT") + 6] ^= 0x55;
    // The order carries the test: one good file, two that are skipped, two that fail, then another
    // good one. The first failure is therefore the fourth file. The pictures named tmp are raw
    // material and are not part of the run.
    const QStringList files{MakePicture(dir.Path("one.png"), ikPng, 20, 10), WriteFile(dir.Path("text.jpg"), "words"),
                            WriteFile(dir.Path("damaged.png"), damaged), WriteFile(dir.Path("damaged.jpg"), TwoFrameHeaders(dir)),
                            dir.Path("gone.png"),
                            MakePicture(dir.Path("two.gif"), ikGif, 20, 10)};
    for (const TFailurePolicy policy : {TFailurePolicy::StopAtFirst, TFailurePolicy::GoOn}) {
        SCOPED_TRACE(int(policy));
        QDir(dir.Path("out")).removeRecursively();
        QDir().mkdir(dir.Path("out"));
        TScriptedUi ui;
        const TRunSummary summary =
            RunBatch(Settings(TBatchMode::Thumbnails, dir.Path("out"), PngRow), Items(files), ui, policy);
        const bool goOn = policy == TFailurePolicy::GoOn;
        // A JPEG whose data proves damaged fails, as a missing file does.
        ASSERT_EQ(ui.Reports.size(), goOn ? 4 : 3);
        EXPECT_EQ(ui.Reports[0], "text.jpg skipped: Unsupported format");
        EXPECT_TRUE(ui.Reports[1].startsWith("damaged.png skipped: "));
        EXPECT_EQ(ui.Reports[2], "damaged.jpg failed: Error reading JPEG");
        if (goOn) {
            EXPECT_TRUE(ui.Reports[3].startsWith("gone.png failed: ")) << ui.Reports[3].toStdString();
        }
        EXPECT_TRUE(QFile::exists(dir.Path("out/TN-one.png")));
        EXPECT_FALSE(QFile::exists(dir.Path("out/TN-damaged.png")));
        // This file comes after both failures, so its output exists only if the run went on.
        EXPECT_EQ(QFile::exists(dir.Path("out/TN-two.png")), goOn);
        EXPECT_EQ(summary.Completed, goOn);
        // A stopped run still reports progress for the file that failed, giving 4 of 6. Skipped
        // and failed files count as handled.
        EXPECT_EQ(ui.Progress.back(), std::make_pair(goOn ? 6 : 4, 6));
        EXPECT_EQ(ui.Ends, 1);
        // Going on to the end does not make the run all done, because files were skipped and
        // failed on the way.
        EXPECT_FALSE(summary.AllDone());
    }
}

// The destination taken away once the first file is written: the second
// file's failure ends the run, naming it, under every runner and policy.
TEST(BatchRun, ADestinationGoneEndsTheRun)
{
    // Removes the output folder from inside the progress call for the first file, which places the
    // loss between two files without any timing involved.
    class TVanishingDestination : public TScriptedUi {
    public:
        explicit TVanishingDestination(const QString& folder) : folder_(folder) {}
        void ShowProgress(int done, int total) override
        {
            TScriptedUi::ShowProgress(done, total);
            if (done == 1)
                QDir(folder_).removeRecursively();
        }

    private:
        QString folder_;
    };
    TempDir dir;
    QStringList sources;
    for (const char* name : {"a", "b", "c"})
        sources << MakePicture(dir.Path(QStringLiteral("%1.png").arg(name)), ikPng, 20, 10);
    const TBatchSettings settings = Settings(TBatchMode::Thumbnails, dir.Path("out"), PngRow);
    // Three ways to run the same files, held to the same checks. The parallel one gets a single
    // worker, so the files are handled in order and b.png is sure to be the one that meets the
    // missing folder.
    const std::function<TRunSummary(TBatchUi&)> runners[] = {
        [&](TBatchUi& ui) { return RunBatch(settings, Items(sources), ui, TFailurePolicy::GoOn); },
        [&](TBatchUi& ui) { return RunBatch(settings, Items(sources), ui, TFailurePolicy::StopAtFirst); },
        [&](TBatchUi& ui) {
            TBatchRun run(settings, ui);
            return RunInParallel(run, Items(sources), 1);
        },
    };
    for (std::size_t i = 0; i < std::size(runners); ++i) {
        SCOPED_TRACE(i);
        // The runner before this one left the folder deleted, so it has to be made again.
        QDir().mkpath(dir.Path("out"));
        TVanishingDestination ui(dir.Path("out"));
        const TRunSummary summary = runners[i](ui);
        EXPECT_FALSE(summary.Completed);
        EXPECT_EQ(summary.EndedBy, sources[1]);
        EXPECT_EQ(summary.Of(TFileStatus::Written), 1);
        EXPECT_EQ(summary.Of(TFileStatus::Failed), 1);
        ASSERT_EQ(ui.Reports.size(), 1);
        EXPECT_TRUE(ui.Reports[0].startsWith("b.png failed: Cannot create file")) << ui.Reports[0].toStdString();
        // Two of three: the failed file counts as handled, and the third is not tried even under
        // GoOn.
        EXPECT_EQ(ui.Progress.back(), std::make_pair(2, 3));
        EXPECT_EQ(ui.Ends, 1);
    }
}

// A stop asked for once the first file is done (Ctrl-C in the tool) ends the
// parallel run when the files in hand are done: stopped, not completed, what
// was written stays, and End comes once. Asked for never, every file is done.
TEST(BatchRun, AParallelRunStopsWhenAsked)
{
    // Called from every worker.
    class TCountingUi : public TBatchUi {
    public:
        bool AskCreateFolder(const QString&) override { return true; }
        TOverwriteAnswer AskOverwrite(const QString&, bool) override { return TOverwriteAnswer::No; }
        void ReportFailure(const TBatchItem&, const TFileOutcome&) override { ++Failures; }
        void ShowProgress(int, int) override { ++Done; }
        void RunEnded(const TRunSummary&) override { ++Ends; }
        // Atomic because several workers raise them at once. Done is also read by the stop
        // condition while the workers are running.
        std::atomic<int> Failures{0}, Done{0}, Ends{0};
    };
    TempDir dir;
    QStringList sources;
    for (int i = 0; i < 8; ++i)
        sources << MakePicture(dir.Path(QStringLiteral("p%1.png").arg(i)), ikPng, 20, 10);
    const TBatchSettings settings = Settings(TBatchMode::Thumbnails, dir.Path("out"), PngRow);
    for (const int jobs : {1, 3}) {
        for (const bool stop : {true, false}) {
            // Gives 11, 10, 31 and 30, so a failure names both the number of jobs and whether a
            // stop was asked for.
            SCOPED_TRACE(jobs * 10 + stop);
            // Files left by an earlier pass would meet the No of this interface and be kept, and
            // they would also spoil the count of files on disk.
            QDir(dir.Path("out")).removeRecursively();
            QDir().mkpath(dir.Path("out"));
            TCountingUi ui;
            TBatchRun run(settings, ui);
            run.SetSources(Items(sources));
            const TRunSummary summary = RunInParallel(run, Items(sources), jobs, [&] { return stop && ui.Done > 0; });
            const int written = summary.Of(TFileStatus::Written);
            EXPECT_EQ(summary.Stopped, stop);
            EXPECT_EQ(summary.Completed, !stop);
            EXPECT_EQ(ui.Ends, 1);
            EXPECT_EQ(ui.Failures, 0);
            // The number of files on disk must equal the number reported as written, so a stopped
            // run may not leave an extra or half-made file behind.
            EXPECT_EQ(int(QDir(dir.Path("out")).entryList(QDir::Files).size()), written);
            if (stop) {
                // The stop begins once Done is above 0, so at least one file is written. A worker
                // that has finished a file has raised Done itself and takes no other, so there can
                // be at most one file for each job.
                EXPECT_GE(written, 1);
                EXPECT_LE(written, jobs);
            } else {
                EXPECT_EQ(written, 8);
            }
        }
    }
}

TEST(BatchRun, MissingFolderIsAskedAbout)
{
    TempDir dir;
    const QString source = MakePicture(dir.Path("a.png"), ikPng, 20, 10);
    const QString folder = dir.Path("new");
    // Refusing comes first on purpose: it leaves the folder missing, so the second pass meets the
    // question again. The other way round, the folder would already exist.
    for (const bool create : {false, true}) {
        SCOPED_TRACE(create);
        TScriptedUi ui;
        ui.CreateFolder = create;
        const TRunSummary summary =
            RunBatch(Settings(TBatchMode::Resize, folder), Items({source}), ui, TFailurePolicy::StopAtFirst);
        EXPECT_EQ(ui.FolderQuestions, QStringList{folder});
        EXPECT_EQ(summary.Declined, !create);
        // A declined run has not started, so RunEnded is not called for it.
        EXPECT_EQ(ui.Ends, create ? 1 : 0);
        EXPECT_EQ(QFile::exists(dir.Path("new/a.jpg")), create);
    }
}

TEST(BatchRun, StoredChoicesPerMode)
{
    TempDir dir;
    const QString ini = dir.Path("vignar.ini");
    // The keys are compared in the order they are written. The prefix is stored for thumbnails
    // alone, and the size and Clever are left out for Convert. NeverEnlarge is off in these cases
    // and must not appear at all.
    struct { TBatchMode mode; const char* section; QStringList keys; } cases[] = {
        {TBatchMode::Thumbnails, "DoThumbs", {"Format", "ThWidth", "ThHeight", "Clever", "Prefixe", "Replace"}},
        {TBatchMode::Convert, "Convert", {"Format", "Replace"}},
        {TBatchMode::Resize, "Resize", {"Format", "ThWidth", "ThHeight", "Clever", "Replace"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        TBatchSettings settings = Settings(c.mode, dir.Path(), BmpRow);
        settings.Clever = false;
        settings.Replace = TReplace::No;
        StoreRunSettings(ini, c.section, settings);
        // Read back through a new object, so the values come from the stored file. Format is the
        // row number, 3 for BMP, and Replace is stored as a number too, 1 for No.
        const TMemIniFile file(ini);
        EXPECT_EQ(file.Keys(c.section), c.keys);
        EXPECT_EQ(file.ReadString(c.section, "Format", ""), "3");
        EXPECT_EQ(file.ReadString(c.section, "Replace", ""), "1");
    }
    EXPECT_EQ(TMemIniFile(ini).ReadString("DoThumbs", "Clever", ""), "0");
    EXPECT_EQ(TMemIniFile(ini).ReadString("DoThumbs", "Prefixe", ""), "TN-");

    // Never enlarge is kept while on, and off again once the run is made without it.
    TBatchSettings resize = Settings(TBatchMode::Resize, dir.Path());
    resize.NeverEnlarge = true;
    StoreRunSettings(ini, "Resize", resize);
    EXPECT_TRUE(TMemIniFile(ini).ReadBool("Resize", "NeverEnlarge", false));
    // The section already holds a true value from the run before. Storing the setting as off has
    // to undo that, not merely leave the key unwritten.
    resize.NeverEnlarge = false;
    StoreRunSettings(ini, "Resize", resize);
    EXPECT_FALSE(TMemIniFile(ini).ReadBool("Resize", "NeverEnlarge", false));
}
