// A gallery made from a small folder tree through the run engine: each
// picture's files from one decode, the pages, the manifests; a rerun that
// touches nothing; moves found by content, removals that delete only what
// the manifests list; a broken picture left out.
#include "base/Errors.h"
#include "batch/BatchUi.h"
#include "gallery/GalleryNames.h"
#include "gallery/GalleryRun.h"
#include "imaging/load/PictureForBox.h"
#include "imaging/metadata/LocationPatches.h"
#include "tests/PhotoFixtures.h"
#include "tests/TestUtil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace {
class TQuietUi : public TBatchUi {
public:
    bool AskCreateFolder(const QString&) override { return true; }
    TOverwriteAnswer AskOverwrite(const QString&, bool) override { return TOverwriteAnswer::Yes; }
    void ReportFailure(const TBatchItem& item, const TFileOutcome& outcome) override
    {
        Failures << item.Name + ": " + outcome.Reason;
        WriteFaults += outcome.WriteFault ? 1 : 0;
    }
    void RunStarted(int) override
    {
        Done = 0;
        if (OnStart)
            OnStart();
    }
    void ShowProgress(int done, int) override { Done = done; }
    // Cancel once that many pictures are done.
    bool StopRequested() override { return StopAfter >= 0 && Done >= StopAfter; }
    QStringList Failures;
    std::function<void()> OnStart;  // once the run has looked at its sources, before it reads any
    int WriteFaults = 0;
    int Done = 0;
    int StopAfter = -1;
};

// The title is escaped once for XML, so reading it yields a real script element as text, which the
// page must escape again. The description is a camera's stock text, which must not turn up as a
// caption.
const QByteArray kHostileXmp = QByteArrayLiteral(
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
    "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">&lt;script&gt;alert(1)&lt;/script&gt;</rdf:li></rdf:Alt></dc:title>"
    "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">OLYMPUS DIGITAL CAMERA</rdf:li></rdf:Alt></dc:description>"
    "</rdf:Description></rdf:RDF></x:xmpmeta>");

// The sources: a captioned photo, one stored sideways, one with
// transparency, one in a sub-folder.
class GalleryRun : public ::testing::Test {
protected:
    // The test framework makes a new fixture object for each test, so every test starts from these
    // four sources and an empty output folder.
    void SetUp() override
    {
        // This also creates the parent folder "in", which the pictures below are written to.
        QDir().mkpath(Source("Trip Été"));
        const QString captioned = PhotoJpeg(Source("harbour.jpg"), Quadrants(640, 480), 0);
        // The identifier is 28 characters long; the length of 29 takes in the closing zero byte,
        // which is part of the XMP header in a JPEG APP1 segment.
        WriteFile(captioned, WithJpegSegment(ReadBytes(captioned), 0xE1,
                                             QByteArray("http://ns.adobe.com/xap/1.0/", 29) + kHostileXmp));
        // Upright it is 300x400; the file stores it lying on its side, with orientation 6 to say
        // so.
        PhotoJpeg(Source("turned.jpg"), StoredForOrientation(Quadrants(300, 400), 6), 6);
        // At 320 px it is narrower than the 400 the runs ask for, so its ladder ends in 320.
        QImage clear(320, 200, QImage::Format_ARGB32);
        clear.fill(QColor(0, 120, 255, 128));
        WriteFile(Source("clear.png"), QtPng(clear));
        PhotoJpeg(Source("Trip Été/day one.jpg"), Quadrants(500, 500), 0);
    }

    QString Source(const QString& name = {}) const { return dir_.Path("in/" + name); }
    // Reads out_ at each call, so a test that changes out_ sends later runs and checks to another
    // gallery in the same temporary folder.
    QString Out(const QString& name = {}) const { return dir_.Path(out_ + "/" + name); }

    std::vector<TBatchItem> Items() const
    {
        std::vector<TBatchItem> items;
        // The name filter admits only JPEG and PNG files, in sub-folders too.
        for (QDirIterator it(Source(), {"*.jpg", "*.png"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            const QString relative = QDir(Source()).relativeFilePath(path);
            TBatchItem item = ItemForFile(path);
            // Drops the last path part: "Trip Été/day one.jpg" gives "Trip Été", and a file
            // directly in the source folder gives an empty string.
            item.SubFolder = relative.contains('/') ? relative.section('/', 0, -2) : QString();
            items.push_back(item);
        }
        // A directory iterator promises no order. Sorting by full path gives each picture the same
        // index in every run, which the slices and the test that stops at a fault depend on.
        // Capitals sort first, so the order is day one, clear, harbour, turned.
        std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.FullName < b.FullName; });
        return items;
    }

    // Runs the gallery over the sources (and More), or slice K of N of them,
    // or (none) only its pages; returns the action decided per source name.
    // FirstOnly: as a run stopped after its first picture; Killed: a run
    // killed once under way, before any picture is done.
    enum class TPart { All, Slice, PagesOnly, FirstOnly, Killed };
    std::map<QString, TPictureAction> Run(TPart part = TPart::All, int index = 0, int count = 1)
    {
        TGalleryRunSettings settings;
        settings.ShardIndex = index;
        settings.ShardCount = count;
        settings.Zip = zip_;
        settings.KeepUnlisted = keepUnlisted_;
        settings.Picture.Save.KeepLocation = keepLocation_;
        settings.Folder = Out();
        settings.Picture.Renditions.Widths = widths_;
        settings.Picture.Renditions.Formats = formats_;
        settings.Picture.Renditions.WithinTop = withinTop_;
        settings.Picture.Save.AvifQuality = avifQuality_;
        settings.Pages.Title = "My <trip>";
        settings.DataFolder = VIGNAR_GALLERY_DATA;
        TGalleryRun run(settings, ui_);
        std::vector<TBatchItem> items = Items();
        items.insert(items.end(), more_.begin(), more_.end());
        run.SetAllPictures(items);
        // A slice is given its own pictures, as the tool gives them.
        std::vector<TBatchItem> given;
        for (size_t i = 0; i < items.size(); ++i)
            if (count == 1 || int(i) % count == index)
                given.push_back(items[i]);
        run.SetSources(given);
        std::map<QString, TPictureAction> actions;
        std::vector<TBatchItem> handled;
        for (size_t i = 0; i < items.size(); ++i) {
            actions[items[i].Name] = run.ActionOf(items[i]);
            if (part == TPart::All || (part == TPart::Slice && int(i) % count == index) || (part == TPart::FirstOnly && i == 0))
                handled.push_back(items[i]);
        }
        if (part == TPart::Killed) {
            run.Begin(int(items.size()));
            return actions;
        }
        summary_ = RunItems(run, handled, ui_, policy_);
        return actions;
    }

    // Every file of the gallery with its size and time.
    std::map<QString, std::pair<qint64, QDateTime>> Snapshot() const
    {
        // Paths are relative to the gallery, so snapshots of two output folders can be compared by
        // name. The modification time reveals a file rewritten with identical bytes.
        std::map<QString, std::pair<qint64, QDateTime>> files;
        for (QDirIterator it(Out(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QFileInfo info(it.next());
            files[QDir(Out()).relativeFilePath(info.filePath())] = {info.size(), info.lastModified()};
        }
        return files;
    }

    TempDir dir_;
    QString out_ = "out";
    bool zip_ = false;
    bool keepUnlisted_ = false;
    bool keepLocation_ = false;
    std::vector<int> widths_ = {160, 400};
    std::vector<TGalleryFormat> formats_ = DefaultGalleryFormats();
    bool withinTop_ = true;
    int avifQuality_ = 60;
    TFailurePolicy policy_ = TFailurePolicy::GoOn;
    std::vector<TBatchItem> more_;
    TQuietUi ui_;
    TRunSummary summary_;
};

// Through the project's own readers: Qt has none for WebP or AVIF here.
QSize SizeOf(const QString& path) { return LoadPictureForBox(path, {}).FullSize; }
}  // namespace

TEST_F(GalleryRun, MakesEveryRenditionThePagesAndTheManifests)
{
    Run();
    EXPECT_TRUE(ui_.Failures.isEmpty()) << ui_.Failures.join('\n').toStdString();
    // The summary counts pictures, not the files made from them.
    EXPECT_EQ(summary_.Of(TFileStatus::Written), 4);

    // Never enlarged: the top of each ladder is the picture's own width.
    EXPECT_EQ(SizeOf(Out("vg_pics/harbour-400.jpg")), QSize(400, 300));
    EXPECT_EQ(SizeOf(Out("vg_pics/harbour-160.webp")), QSize(160, 120));
    EXPECT_EQ(SizeOf(Out("vg_pics/harbour-400.avif")), QSize(400, 300));
    EXPECT_EQ(SizeOf(Out("vg_pics/turned-300.jpg")), QSize(300, 400)) << "upright, its own width on top";
    EXPECT_FALSE(QFileInfo::exists(Out("vg_pics/turned-400.jpg")));
    // The JPEG fallback of a half-transparent picture is laid over white.
    const QColor clear = QImage(Out("vg_pics/clear-320.jpg")).pixelColor(10, 10);
    // Alpha 128 is about half: red goes from 0 to 127, green from 120 to 187, and blue stays 255.
    // The tolerance leaves room for JPEG loss.
    EXPECT_LE(ColourDistance(clear, QColor(127, 187, 255)), 6) << clear.name().toStdString();
    // The sub-folder is an album of its own, in a slug folder.
    EXPECT_EQ(SizeOf(Out("trip-ete/vg_pics/day-one-400.webp")), QSize(400, 400));

    const QString page = QString::fromUtf8(ReadBytes(Out("index.html")));
    EXPECT_TRUE(page.contains("<title>My &lt;trip&gt;</title>"));
    EXPECT_TRUE(page.contains("&lt;script&gt;alert(1)&lt;/script&gt;")) << "the caption, as text";
    // Looks for this script in particular, because the page has a script tag of its own for the
    // viewer.
    EXPECT_FALSE(page.contains("<script>alert"));
    EXPECT_FALSE(page.contains("OLYMPUS"));
    EXPECT_TRUE(page.contains("href=\"trip-ete/index.html\""));
    EXPECT_TRUE(page.contains("<span class=\"name\">Trip Été</span> <span class=\"count\">1 photo</span>"));
    EXPECT_TRUE(page.contains("src=\"trip-ete/vg_pics/day-one-400.jpg\"")) << "the album's cover";
    EXPECT_TRUE(page.contains("width=\"300\" height=\"400\""));
    const QString sub = QString::fromUtf8(ReadBytes(Out("trip-ete/index.html")));
    // The assets exist once at the top of the gallery, so an album one level down reaches them
    // through its parent.
    EXPECT_TRUE(sub.contains("href=\"../vg_assets/favicon.svg\""));
    EXPECT_TRUE(sub.contains("<li><a href=\"../index.html\">My &lt;trip&gt;</a></li>"));
    EXPECT_TRUE(QFileInfo::exists(Out("vg_assets/viewer.js")));

    const TGalleryManifest manifest = TGalleryManifest::Read(Out(kGalleryManifestFile));
    // A manifest covers its own album only; the fourth picture is in the sub-folder's. This is an
    // assertion because the lookups below need the entries.
    ASSERT_EQ(manifest.Pictures.size(), 3u);
    const TManifestPicture& harbour = manifest.Pictures.at("harbour.jpg");
    // Widths 160 and 400 in three formats.
    EXPECT_EQ(harbour.Files.size(), 6);
    for (const QString& file : harbour.Files)
        EXPECT_TRUE(QFileInfo::exists(Out(file))) << file.toStdString();
    // The manifest keeps the title as read; escaping belongs to the page.
    EXPECT_EQ(harbour.Title, "<script>alert(1)</script>");
    EXPECT_TRUE(harbour.Description.isEmpty());
    EXPECT_EQ(QSize(manifest.Pictures.at("turned.jpg").Width, manifest.Pictures.at("turned.jpg").Height), QSize(300, 400));
    // The key keeps the source's own folder name, while the manifest itself lies in the slug
    // folder.
    EXPECT_TRUE(TGalleryManifest::Read(Out("trip-ete/" + kGalleryManifestFile)).Pictures.count("Trip Été/day one.jpg"));
}

TEST_F(GalleryRun, ASecondRunOnAnUnchangedFolderWritesNothing)
{
    // Nor makes and takes away again the folders of an album of unreadable files.
    QDir().mkpath(Source("bad"));
    WriteFile(Source("bad/x.jpg"), "no picture");
    Run();
    const auto before = Snapshot();
    const QDateTime rootTime = QFileInfo(Out()).lastModified();
    const auto actions = Run();
    for (const auto& [name, action] : actions) {
        if (name != "x.jpg") {
            EXPECT_EQ(action, TPictureAction::Skip) << name.toStdString();
        }
    }
    EXPECT_EQ(summary_.Of(TFileStatus::Kept), 4);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(QFileInfo(Out()).lastModified(), rootTime);
    EXPECT_FALSE(QFileInfo::exists(Out("bad")));
    ASSERT_TRUE(QFile::remove(Source("bad/x.jpg")));

    // A file deleted behind the gallery's back is made again.
    ASSERT_TRUE(QFile::remove(Out("vg_pics/turned-160.webp")));
    Run();
    EXPECT_EQ(summary_.Of(TFileStatus::Written), 1);
    EXPECT_TRUE(QFileInfo::exists(Out("vg_pics/turned-160.webp")));
}

TEST_F(GalleryRun, MovesAreReusedRemovalsTouchOnlyListedFiles)
{
    Run();
    WriteFile(Out("notes.txt"), "mine");
    // Lies right among the renditions, so clearing the folder by pattern instead of by manifest
    // would delete it.
    WriteFile(Out("vg_pics/mine.jpg"), "mine too");
    // Renaming a file keeps its modification time while encoding it again would not, so this time
    // tells the two apart further down.
    const QDateTime made = QFileInfo(Out("vg_pics/harbour-400.avif")).lastModified();
    // Folder and name change together, which leaves only the content to recognise the picture by.
    ASSERT_TRUE(QFile::rename(Source("harbour.jpg"), Source("Trip Été/harbour again.jpg")));
    ASSERT_TRUE(QFile::remove(Source("clear.png")));

    const auto actions = Run();
    EXPECT_EQ(actions.at("harbour again.jpg"), TPictureAction::Move);
    EXPECT_TRUE(ui_.Failures.isEmpty()) << ui_.Failures.join('\n').toStdString();
    // Moved, not made again: the same file under its new name.
    EXPECT_EQ(QFileInfo(Out("trip-ete/vg_pics/harbour-again-400.avif")).lastModified(), made);
    EXPECT_FALSE(QFileInfo::exists(Out("vg_pics/harbour-400.avif")));
    EXPECT_FALSE(QFileInfo::exists(Out("vg_pics/clear-320.jpg")));
    EXPECT_TRUE(QFileInfo::exists(Out("notes.txt")));
    EXPECT_TRUE(QFileInfo::exists(Out("vg_pics/mine.jpg")));
    EXPECT_TRUE(TGalleryManifest::Read(Out("trip-ete/" + kGalleryManifestFile)).Pictures.count("Trip Été/harbour again.jpg"));
    // Of the three pictures, harbour moved away and clear is gone, so only turned.jpg remains.
    EXPECT_EQ(TGalleryManifest::Read(Out(kGalleryManifestFile)).Pictures.size(), 1u);
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(Out("trip-ete/index.html"))).contains("harbour-again-400.jpg"));
}

TEST_F(GalleryRun, ABrokenPictureIsLeftOutAndTheRestIsBuilt)
{
    // Begins with JPEG marker bytes and continues as plain text, so it looks like a JPEG only at
    // the very start. The other file is text under a PNG name.
    WriteFile(Source("broken.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not really", 15));
    WriteFile(Source("text.png"), "hello");
    Run();
    EXPECT_EQ(ui_.Failures.size(), 2) << ui_.Failures.join('\n').toStdString();
    // The default policy, GoOn, lets the run carry on past both failures to the four good
    // pictures.
    EXPECT_EQ(summary_.Of(TFileStatus::Written), 4);
    const QString page = QString::fromUtf8(ReadBytes(Out("index.html")));
    EXPECT_FALSE(page.contains("broken"));
    EXPECT_FALSE(page.contains("vg_pics/text-"));
    EXPECT_EQ(TGalleryManifest::Read(Out(kGalleryManifestFile)).Pictures.size(), 3u);
}

// A recorded picture that can no longer be read (here a pipe in its place,
// whose size no longer matches) is reported by its own step; deciding what
// the run does with it read nothing from it.
TEST_F(GalleryRun, ARecordedPictureThatCannotBeReadIsReportedNotThrown)
{
    Run();
    ASSERT_TRUE(ui_.Failures.isEmpty());
    QFile::remove(Source("harbour.jpg"));
    ASSERT_EQ(mkfifo(QFile::encodeName(Source("harbour.jpg")).constData(), 0600), 0);
    more_.push_back(ItemForFile(Source("harbour.jpg")));  // a listing of files leaves pipes out
    EXPECT_NO_THROW(Run());
    ASSERT_EQ(ui_.Failures.size(), 1);
    EXPECT_TRUE(ui_.Failures[0].startsWith("harbour.jpg: ")) << ui_.Failures[0].toStdString();
    EXPECT_EQ(summary_.Of(TFileStatus::Kept), 3);
}

TEST_F(GalleryRun, AFileThatCannotBeWrittenIsAWriteFaultWhichStopsTheDialogsRun)
{
    // A folder where clear.png's smallest AVIF goes; day one.jpg comes before
    // it, harbour.jpg and turned.jpg after.
    QDir().mkpath(Out("vg_pics/clear-160.avif"));
    policy_ = TFailurePolicy::StopAtWriteFault;
    Run();
    ASSERT_EQ(ui_.Failures.size(), 1);
    EXPECT_TRUE(ui_.Failures[0].startsWith("clear.png: ")) << ui_.Failures[0].toStdString();
    EXPECT_EQ(ui_.WriteFaults, 1);
    EXPECT_FALSE(summary_.Completed);
    // Only day one.jpg was finished; harbour.jpg and turned.jpg were never reached.
    EXPECT_EQ(summary_.Of(TFileStatus::Written), 1);
}

// A picture whose last file cannot be written takes the files it had made
// with it: no manifest would ever list them.
TEST_F(GalleryRun, APictureThatFailsHalfwayLeavesNoFileBehind)
{
    QDir().mkpath(Out("vg_pics/clear-320.jpg"));  // clear.png is 320 wide: its last file
    Run();
    ASSERT_EQ(ui_.Failures.size(), 1);
    QStringList left;
    for (const auto& [file, stat] : Snapshot())
        if (file.contains("clear-"))
            left << file;
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    EXPECT_EQ(summary_.Of(TFileStatus::Written), 3);
}

// Two runs never make one gallery at once; slices of one run may.
TEST_F(GalleryRun, AnotherRunMakingTheGalleryIsRefused)
{
    const auto settings = [&](int count) {
        TGalleryRunSettings s;
        s.Folder = Out();
        s.ShardCount = count;
        return s;
    };
    TQuietUi ui;
    auto first = std::make_unique<TGalleryRun>(settings(1), ui);
    ASSERT_TRUE(first->PrepareFolder());
    for (const int count : {1, 2}) {
        TGalleryRun second(settings(count), ui);
        EXPECT_THROW(second.PrepareFolder(), EDestinationError) << count;
    }
    first.reset();
    TGalleryRun slice(settings(2), ui), otherSlice(settings(2), ui);
    EXPECT_TRUE(slice.PrepareFolder());
    EXPECT_TRUE(otherSlice.PrepareFolder());
    TGalleryRun plain(settings(1), ui);
    EXPECT_THROW(plain.PrepareFolder(), EDestinationError);
    // A run that has ended holds it no more, though it is not gone yet.
    slice.End(true);
    otherSlice.End(true);
    EXPECT_TRUE(plain.PrepareFolder());
}

TEST_F(GalleryRun, ATamperedManifestDeletesNothingOutside)
{
    Run();
    WriteFile(dir_.Path("outside.txt"), "keep me");
    QByteArray manifest = ReadBytes(Out(kGalleryManifestFile));
    // Adds a path that leads from the gallery folder up to the file just written, as if the run
    // had made it for clear.png.
    manifest.replace("\"vg_pics/clear-160.avif\"", "\"vg_pics/clear-160.avif\", \"../outside.txt\"");
    WriteFile(Out(kGalleryManifestFile), manifest);
    // With its source gone, the picture's listed files are due for deletion, the added path among
    // them.
    ASSERT_TRUE(QFile::remove(Source("clear.png")));
    Run();
    EXPECT_TRUE(QFileInfo::exists(dir_.Path("outside.txt")));
    // Shows that the deletion did take place, so the outside file did not survive merely because
    // nothing was removed.
    EXPECT_FALSE(QFileInfo::exists(Out("vg_pics/clear-160.avif")));
}

// A slug edited into a path: the picture's files, renamed to it, would go
// out of the gallery over a file there.
TEST_F(GalleryRun, ASlugInAManifestNeverLeadsOutOfTheGallery)
{
    Run();
    const QString victim = WriteFile(dir_.Path("victim.txt"), "keep me");
    QByteArray manifest = ReadBytes(Out(kGalleryManifestFile));
    ASSERT_TRUE(manifest.contains("\"slug\": \"harbour\""));
    manifest.replace("\"slug\": \"harbour\"", "\"slug\": \"harbour-x/../../../victim.txt\"");
    WriteFile(Out(kGalleryManifestFile), manifest);
    QDir().mkpath(Out("vg_pics/harbour-x"));

    Run();
    EXPECT_EQ(ReadBytes(victim), "keep me");
    EXPECT_TRUE(ui_.Failures.isEmpty()) << ui_.Failures.join('\n').toStdString();
    EXPECT_EQ(TGalleryManifest::Read(Out(kGalleryManifestFile)).Pictures.at("harbour.jpg").Slug, "harbour");
    EXPECT_TRUE(QFileInfo::exists(Out("vg_pics/harbour-400.jpg")));
}

// A link put in place of one of the gallery's files (its page, its manifest,
// a picture's file) leads to a file of the user's: a run writes its own file
// in the link's place and leaves the user's as it was.
TEST_F(GalleryRun, LinksInTheGalleryAreReplacedNeverWrittenThrough)
{
    Run();
    QDir().mkpath(dir_.Path("user"));
    for (const QString& name : {kGalleryPageFile, kGalleryManifestFile, QStringLiteral("vg_pics/turned-160.jpg")}) {
        const QString mine = WriteFile(dir_.Path("user/" + QFileInfo(name).fileName()), "the user's");
        ASSERT_TRUE(QFile::remove(Out(name)));
        ASSERT_TRUE(QFile::link(mine, Out(name)));
    }
    PhotoJpeg(Source("turned.jpg"), Quadrants(400, 300), 0);  // changed: its files are made again

    Run();
    EXPECT_TRUE(ui_.Failures.isEmpty()) << ui_.Failures.join('\n').toStdString();
    for (const QString& name : {kGalleryPageFile, kGalleryManifestFile, QStringLiteral("vg_pics/turned-160.jpg")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(ReadBytes(dir_.Path("user/" + QFileInfo(name).fileName())), "the user's");
        EXPECT_FALSE(QFileInfo(Out(name)).isSymLink());
    }
    EXPECT_EQ(SizeOf(Out("vg_pics/turned-160.jpg")), QSize(160, 120));
    EXPECT_TRUE(TGalleryManifest::Read(Out(kGalleryManifestFile)).Pictures.count("turned.jpg"));
}

// Another site's page where an album goes (the batch dialog's runs come
// here without the tool's check first): refused before anything is made.
TEST_F(GalleryRun, AnotherSitesPageWhereAnAlbumGoesIsNeverReplaced)
{
    QDir().mkpath(Out("trip-ete"));
    WriteFile(Out("trip-ete/index.html"), "<p>my blog</p>");
    EXPECT_THROW(Run(), EDestinationError);
    EXPECT_EQ(ReadBytes(Out("trip-ete/index.html")), "<p>my blog</p>");
    EXPECT_EQ(QDir(Out()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"trip-ete"});
}

// A picture rewritten once the run has looked at it may have been read
// either way: its record keeps what the run saw first, and the next run
// makes it again rather than take its files for the new picture's.
TEST_F(GalleryRun, APictureRewrittenDuringTheRunIsMadeAgainByTheNext)
{
    Run();
    PhotoJpeg(Source("harbour.jpg"), Quadrants(400, 300), 0);
    ui_.OnStart = [&] { PhotoJpeg(Source("harbour.jpg"), Quadrants(500, 300), 0); };
    EXPECT_EQ(Run().at("harbour.jpg"), TPictureAction::Rebuild);
    ui_.OnStart = nullptr;
    EXPECT_EQ(Run().at("harbour.jpg"), TPictureAction::Rebuild);
    EXPECT_TRUE(ui_.Failures.isEmpty()) << ui_.Failures.join('\n').toStdString();
    EXPECT_EQ(SizeOf(Out("vg_pics/harbour-400.jpg")), QSize(400, 240));
    EXPECT_EQ(Run().at("harbour.jpg"), TPictureAction::Skip);
}

// A gallery made below this one's folder is its own: a run of this one
// neither takes its manifests in as albums nor takes its pages and manifests
// away.
TEST_F(GalleryRun, AGalleryMadeInsideThisOneIsLeftAsItIs)
{
    Run();
    out_ = "out/y2023";
    Run();
    out_ = "out";
    const auto before = Snapshot();
    ASSERT_TRUE(before.count("y2023/index.html") && before.count("y2023/trip-ete/vg_manifest.json"));

    for (const auto& [name, action] : Run())
        EXPECT_EQ(action, TPictureAction::Skip) << name.toStdString();
    EXPECT_TRUE(ui_.Failures.isEmpty()) << ui_.Failures.join('\n').toStdString();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(GalleryRun, SlicesThenThePagesGiveWhatOneRunGives)
{
    Run();
    const auto one = Snapshot();
    // From here on Run and Out work on a second gallery; the first stays under "out" for
    // comparison.
    out_ = "sliced";
    Run(TPart::Slice, 0, 2);
    Run(TPart::Slice, 1, 2);
    EXPECT_FALSE(QFileInfo::exists(Out("index.html"))) << "the pages come at the end";
    EXPECT_TRUE(QFileInfo::exists(Out(GalleryShardManifestFile(1, 2))));
    Run(TPart::PagesOnly);
    const auto sliced = Snapshot();
    // The last run was given no items, so it built the pages from what the slices had left.
    EXPECT_EQ(summary_.Of(TFileStatus::Written), 0);
    QStringList oneFiles, slicedFiles;
    for (const auto& entry : one)
        oneFiles << entry.first;
    for (const auto& entry : sliced)
        slicedFiles << entry.first;
    // Names are compared first, and as an assertion, because the loop below reads the same names
    // from both galleries. A file left over from the slices would fail here as well.
    ASSERT_EQ(slicedFiles, oneFiles);
    // Bytes are compared instead of snapshots, since the two galleries were written at different
    // times.
    for (const QString& file : oneFiles)
        EXPECT_EQ(ReadBytes(Out(file)), ReadBytes(dir_.Path("out/" + file))) << file.toStdString();
}

TEST_F(GalleryRun, EachAlbumOffersItsPicturesAsOneZip)
{
    zip_ = true;
    Run();
    // Python's own reader, independent of the writer: names, then each entry's bytes.
    const auto entries = [&](const QString& zip) {
        return RunProgram("/usr/bin/python3", {"-c", "import sys, zipfile, hashlib\n"
                                                     "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                                                     "    print(i.filename, i.compress_type, hashlib.sha1(zipfile.ZipFile(sys.argv[1]).read(i)).hexdigest())",
                                               zip}).Out;
    };
    const auto line = [&](const QString& name) {
        return name + " 0 " + QCryptographicHash::hash(ReadBytes(Source(name)), QCryptographicHash::Sha1).toHex();
    };
    EXPECT_EQ(entries(Out(kGalleryZipFile)), QStringList({line("clear.png"), line("harbour.jpg"), line("turned.jpg")}).join('\n') + '\n');
    EXPECT_TRUE(entries(Out("trip-ete/" + kGalleryZipFile)).startsWith("day one.jpg 0 "));
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(Out("index.html"))).contains("href=\"vg_album.zip\" download=\"My &lt;trip&gt;.zip\">"));

    const auto before = Snapshot();
    Run();
    EXPECT_EQ(Snapshot(), before) << "an unchanged album keeps its archive";

    PhotoJpeg(Source("harbour.jpg"), Quadrants(200, 100), 0);
    Run();
    EXPECT_TRUE(entries(Out(kGalleryZipFile)).contains(line("harbour.jpg")));

    // The root's own photos gone, its albums left: its download goes with them.
    for (const char* name : {"harbour.jpg", "turned.jpg", "clear.png"})
        QFile::rename(Source(name), Source(QString("Trip Été/") + name));
    Run();
    EXPECT_FALSE(QFileInfo::exists(Out(kGalleryZipFile)));
    EXPECT_FALSE(QFileInfo::exists(Out(kGalleryPicturesFolder)));
    EXPECT_TRUE(QFileInfo::exists(Out("trip-ete/" + kGalleryZipFile)));

    zip_ = false;
    Run();
    EXPECT_FALSE(QFileInfo::exists(Out("trip-ete/" + kGalleryZipFile))) << "a download no longer asked for goes";
    EXPECT_FALSE(QString::fromUtf8(ReadBytes(Out("index.html"))).contains(kGalleryZipFile));

    // One of that name that the gallery did not make is the user's: it stays
    // on every run, and a run asked for downloads says so and links none.
    out_ = "fresh";
    const QString mine = Out("trip-ete/" + kGalleryZipFile);
    QDir().mkpath(Out("trip-ete"));
    WriteFile(mine, "mine");
    Run();
    Run();
    EXPECT_EQ(ReadBytes(mine), "mine");
    zip_ = true;
    ui_.Failures.clear();
    Run();
    EXPECT_EQ(ReadBytes(mine), "mine");
    EXPECT_EQ(ui_.Failures, QStringList{"vg_album.zip: Not this gallery's download: left as it is, the album offers none"});
    EXPECT_FALSE(summary_.Completed);
    EXPECT_FALSE(QString::fromUtf8(ReadBytes(Out("trip-ete/index.html"))).contains(kGalleryZipFile));
}

// A camera's position is not published with the page's pictures, nor with
// the download: there the original comes with its location blanked, unless
// kept; an archive made under the other rule, or before it, is made again.
TEST_F(GalleryRun, TheDownloadCarriesNoLocationUnlessKept)
{
    zip_ = true;
    const QString photo = Source("Trip Été/day one.jpg");
    const QByteArray original = WithJpegSegment(ReadBytes(photo), 0xE1, QByteArray("Exif\0\0", 6) + ExifWithLocation());
    WriteFile(photo, original);
    ASSERT_EQ(LocationPatchesOf(photo).Outcome, TErasure::Erased);
    const QString zip = Out("trip-ete/" + kGalleryZipFile);
    const auto offered = [&] {
        const QString copy = dir_.Path("offered.jpg");
        RunProgram("/usr/bin/python3", {"-c", "import sys, zipfile\n"
                                              "open(sys.argv[2], 'wb').write(zipfile.ZipFile(sys.argv[1]).read('day one.jpg'))",
                                        zip, copy});
        return copy;
    };
    const auto blanked = [&] {
        const QString copy = offered();
        return ReadBytes(copy).size() == original.size() && ReadBytes(copy) != original &&
               LocationPatchesOf(copy).Outcome == TErasure::Nothing;
    };
    Run();
    EXPECT_TRUE(blanked());
    EXPECT_EQ(ReadBytes(photo), original);

    keepLocation_ = true;
    Run();
    EXPECT_EQ(ReadBytes(offered()), original);

    keepLocation_ = false;
    Run();
    EXPECT_TRUE(blanked());

    // As runs wrote it before: the original as it is, and no comment.
    RunProgram("/usr/bin/python3", {"-c", "import sys, zipfile\nzipfile.ZipFile(sys.argv[1], 'w').write(sys.argv[2], 'day one.jpg')",
                                    zip, photo});
    ASSERT_EQ(ReadBytes(offered()), original);
    ASSERT_EQ(Run()["day one.jpg"], TPictureAction::Skip);
    EXPECT_TRUE(blanked());
    EXPECT_TRUE(ui_.Failures.isEmpty()) << ui_.Failures.join('\n').toStdString();

    // An XMP packet that cannot be read, and mentions GPS: left out, and said.
    WriteFile(Source("clear.png"), WithPngChunk(ReadBytes(Source("clear.png")), "iTXt",
                                                QByteArray("XML:com.adobe.xmp\0\0\0\0\0<x:xmpmeta exif:GPSLatitude=\"4", 51)));
    Run();
    EXPECT_EQ(ui_.Failures, QStringList("clear.png: Cannot remove its location: left out of the album's download"));
    EXPECT_FALSE(summary_.AllDone());
    const QString names = RunProgram("/usr/bin/python3", {"-c", "import sys, zipfile\nprint(zipfile.ZipFile(sys.argv[1]).namelist())",
                                                          Out(kGalleryZipFile)}).Out;
    EXPECT_EQ(names, "['harbour.jpg', 'turned.jpg']\n");
    Run();
    EXPECT_EQ(ui_.Failures.size(), 2) << "said again while it is left out";
    EXPECT_FALSE(summary_.AllDone());

    // A folder in the archive's place is left as it is and said, and the
    // pages are written all the same.
    QFile::remove(Out(kGalleryZipFile));
    QDir().mkpath(Out(kGalleryZipFile));
    QFile::remove(Out("index.html"));
    ui_.Failures.clear();
    Run();
    EXPECT_EQ(ui_.Failures, QStringList{kGalleryZipFile + ": Not this gallery's download: left as it is, the album offers none"});
    EXPECT_TRUE(QFileInfo::exists(Out("index.html")));
    EXPECT_TRUE(QFileInfo::exists(Out("trip-ete/index.html")));
    EXPECT_FALSE(QString::fromUtf8(ReadBytes(Out("index.html"))).contains(kGalleryZipFile)) << "no link to it";
    EXPECT_FALSE(summary_.AllDone());
}

TEST_F(GalleryRun, ASecondFileForTheSamePictureFailsNamingBoth)
{
    // Two folders given without -r: both harbour.jpg land in the same album.
    QDir().mkpath(dir_.Path("other"));
    const QString other = PhotoJpeg(dir_.Path("other/harbour.jpg"), Quadrants(200, 100), 0);
    more_ = {ItemForFile(other)};
    Run();
    ASSERT_EQ(ui_.Failures.size(), 1);
    EXPECT_EQ(ui_.Failures[0], "harbour.jpg: \"" + Source("harbour.jpg") + "\" and \"" + other +
                                   "\" are both \"harbour.jpg\" of one album: only the first is taken (the folder "
                                   "holding both, given with -r, makes each folder an album)");
    EXPECT_EQ(summary_.Of(TFileStatus::Written), 4);
    EXPECT_EQ(SizeOf(Out("vg_pics/harbour-400.jpg")), QSize(400, 300)) << "the first one given";
}

// What the pages name is there, whatever run wrote them: one stopped after a
// picture under new widths, slices with new widths over an older gallery.
TEST_F(GalleryRun, EveryFileThePagesNameIsThereAndNoOtherIsLeft)
{
    const auto named = [&] {
        QStringList missing;
        for (const QString& page : {QString("index.html"), QString("trip-ete/index.html")}) {
            const QString html = QString::fromUtf8(ReadBytes(Out(page)));
            const QString folder = QFileInfo(Out(page)).path();
            static const QRegularExpression file(R"((?:[a-z0-9-]+/)*vg_pics/[^" ,]+)");
            for (auto it = file.globalMatch(html); it.hasNext();)
                if (const QString name = it.next().captured(); !QFileInfo::exists(folder + "/" + name))
                    missing << name;
        }
        return missing.join(' ');
    };
    Run();
    widths_ = {160, 300};
    Run(TPart::FirstOnly);
    EXPECT_EQ(named(), "");
    EXPECT_TRUE(QFileInfo::exists(Out("vg_pics/harbour-400.jpg"))) << "a picture not made again keeps its files";

    Run(TPart::Slice, 0, 2);
    Run(TPart::Slice, 1, 2);
    Run(TPart::PagesOnly);
    EXPECT_EQ(named(), "");
    for (const auto& [file, stat] : Snapshot())
        EXPECT_FALSE(file.contains("-400.")) << file.toStdString() << " of the old widths is left";
}

// A run killed while it makes pictures again under new options leaves them
// A run stopped after its second picture, once the sources moved to another
// folder, takes away no file of the pictures it did not reach: the next run
// moves them as it would have, and makes nothing again.
TEST_F(GalleryRun, AStoppedRunLeavesThePicturesItDidNotReachToBeMoved)
{
    Run();
    const auto before = Snapshot();
    QDir().mkpath(Source("moved"));
    for (const QString& name : QStringList{"harbour.jpg", "turned.jpg", "clear.png"})
        ASSERT_TRUE(QFile::rename(Source(name), Source("moved/" + name)));
    ui_.StopAfter = 2;  // the album left as it was, then moved/clear.png
    Run();
    EXPECT_TRUE(summary_.Stopped);
    EXPECT_EQ(summary_.Of(TFileStatus::Kept), 2);
    ui_.StopAfter = -1;
    // Every file the first run made is still there, under its old or new name.
    int files = 0;
    for (const auto& [file, stat] : Snapshot())
        files += file.contains("/vg_pics/") || file.startsWith("vg_pics/") ? 1 : 0;
    int madeBefore = 0;
    for (const auto& [file, stat] : before)
        madeBefore += file.contains("/vg_pics/") || file.startsWith("vg_pics/") ? 1 : 0;
    EXPECT_EQ(files, madeBefore);
    const auto actions = Run();
    EXPECT_TRUE(ui_.Failures.isEmpty()) << ui_.Failures.join('\n').toStdString();
    EXPECT_EQ(summary_.Of(TFileStatus::Written), 0);
    EXPECT_EQ(summary_.Of(TFileStatus::Kept), 4);
    int moved = 0;
    for (const auto& [name, action] : actions)
        moved += action == TPictureAction::Move ? 1 : 0;
    EXPECT_EQ(moved, 2) << "the two the stopped run did not reach";
    EXPECT_TRUE(QFileInfo::exists(Out("moved/vg_pics/harbour-400.jpg")));
    EXPECT_FALSE(QFileInfo::exists(Out("vg_pics/harbour-400.jpg")));
}

// to be made again, never taken for files of the options before.
TEST_F(GalleryRun, ARunKilledWhileRewritingLeavesItsPicturesToBeMadeAgain)
{
    Run();
    avifQuality_ = 50;
    Run(TPart::Killed);
    avifQuality_ = 60;
    const auto actions = Run();
    EXPECT_EQ(actions.at("harbour.jpg"), TPictureAction::Rebuild);
    EXPECT_EQ(summary_.Of(TFileStatus::Written), 4);

    // Pictures removed and renamed before such a run: the next one still
    // takes the first's files away and moves the second's.
    const auto before = Snapshot();
    ASSERT_TRUE(QFile::remove(Source("turned.jpg")));
    ASSERT_TRUE(QFile::rename(Source("clear.png"), Source("glass.png")));
    avifQuality_ = 50;
    Run(TPart::Killed);
    avifQuality_ = 60;
    EXPECT_EQ(Run().at("glass.png"), TPictureAction::Move);
    for (const auto& [file, stat] : Snapshot()) {
        EXPECT_FALSE(file.contains("turned-")) << file.toStdString();
        EXPECT_FALSE(file.contains("clear-")) << file.toStdString();
    }
    EXPECT_EQ(Snapshot().size(), before.size() - 6) << "turned.jpg's files at two widths in three formats";
}

// A slice's manifest keeps what the pages' run needs: a slice killed while
// it makes a picture again, its other pictures; a slice after a picture it
// made went, that picture's record, so that its files go.
TEST_F(GalleryRun, SlicesKeepTheRecordsThePagesNeed)
{
    Run(TPart::Slice, 0, 2);
    Run(TPart::Slice, 1, 2);  // clear.png and turned.jpg
    PhotoJpeg(Source("turned.jpg"), Quadrants(200, 100), 0);
    Run(TPart::Killed, 1, 2);
    Run(TPart::PagesOnly);
    const QString pages = QString::fromUtf8(ReadBytes(Out("index.html")) + ReadBytes(Out("trip-ete/index.html")));
    for (const char* name : {"clear-160", "harbour-160", "turned-160", "day-one-160"})
        EXPECT_TRUE(pages.contains(name)) << name;

    // A picture a slice made and that is gone since: the slices keep its
    // record for the pages' run, which takes its files away.
    out_ = "sliced";
    Run(TPart::Slice, 0, 2);
    Run(TPart::Slice, 1, 2);
    ASSERT_TRUE(QFile::remove(Source("turned.jpg")));
    Run(TPart::Slice, 0, 2);
    Run(TPart::Slice, 1, 2);
    Run(TPart::PagesOnly);
    for (const auto& [file, stat] : Snapshot())
        EXPECT_FALSE(file.contains("turned-")) << file.toStdString();
}

// An album whose pictures all went goes with them; the root page no longer
// leads there.
TEST_F(GalleryRun, AnAlbumWithoutPicturesGoes)
{
    Run();
    WriteFile(Out("mine.txt"), "mine");
    ASSERT_TRUE(QFile::remove(Source("Trip Été/day one.jpg")));
    Run();
    EXPECT_FALSE(QFileInfo::exists(Out("trip-ete")));
    EXPECT_FALSE(QString::fromUtf8(ReadBytes(Out("index.html"))).contains("trip-ete/"));
    EXPECT_TRUE(QFileInfo::exists(Out("mine.txt")));
    EXPECT_TRUE(QFileInfo::exists(Out(kGalleryManifestFile)));
}

// Options that only leave out widths or formats the files have make nothing
// again: the files kept stay as they are, the others go. Any other change
// makes the pictures again.
// A changed encoder setting makes that format's files again, and those only.
TEST_F(GalleryRun, AChangedQualityMakesOnlyItsFormatAgain)
{
    Run();
    const auto before = Snapshot();
    avifQuality_ = 40;
    Run();
    EXPECT_EQ(summary_.Of(TFileStatus::Written), 4);
    for (const auto& [file, stat] : Snapshot()) {
        if (!file.startsWith("vg_pics/") && !file.startsWith("trip-ete/vg_pics/"))
            continue;
        EXPECT_EQ(stat != before.at(file), file.endsWith(".avif")) << file.toStdString();
    }
    for (const auto& [name, action] : Run())
        EXPECT_EQ(action, TPictureAction::Skip) << name.toStdString();
    EXPECT_EQ(summary_.Of(TFileStatus::Kept), 4);
}

// A run only asked what it would do (a dry run, the dialog's question) moves
// no file, a renamed picture's included.
TEST_F(GalleryRun, AskingWhatARunWouldDoMovesNothing)
{
    Run();
    ASSERT_TRUE(QFile::rename(Source("harbour.jpg"), Source("port.jpg")));
    const auto before = Snapshot();
    TGalleryRunSettings settings;
    settings.Folder = Out();
    settings.Picture.Renditions.Widths = widths_;
    TGalleryRun run(settings, ui_);
    run.SetSources(Items());
    for (const TBatchItem& item : Items()) {
        EXPECT_EQ(run.ActionTakenFor(item), item.Name == "port.jpg" ? TPictureAction::Move : TPictureAction::Skip);
        EXPECT_FALSE(run.OutputOf(item).isEmpty());
    }
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(GalleryRun, FewerWidthsOrFormatsMakeNothingAgain)
{
    Run();
    const QDateTime made = QFileInfo(Out("vg_pics/harbour-160.jpg")).lastModified();
    const struct {
        const char* Name;
        std::vector<int> Widths;
        std::vector<TGalleryFormat> Formats;
        int Written;
    } steps[] = {
        {"no AVIF", {160, 400}, {TGalleryFormat::Webp, TGalleryFormat::Jpeg}, 0},
        {"one width", {160}, {TGalleryFormat::Webp, TGalleryFormat::Jpeg}, 0},
        {"a width back", {160, 400}, {TGalleryFormat::Webp, TGalleryFormat::Jpeg}, 4},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        widths_ = step.Widths;
        formats_ = step.Formats;
        Run();
        EXPECT_EQ(summary_.Of(TFileStatus::Written), step.Written);
        EXPECT_FALSE(QFileInfo::exists(Out("vg_pics/harbour-160.avif")));
        EXPECT_EQ(QFileInfo::exists(Out("vg_pics/harbour-400.jpg")), step.Widths.size() == 2);
        const QString page = QString::fromUtf8(ReadBytes(Out("index.html")));
        EXPECT_FALSE(page.contains(".avif"));
        EXPECT_EQ(page.contains("harbour-400.jpg"), step.Widths.size() == 2);
        if (step.Written == 0) {
            EXPECT_EQ(QFileInfo(Out("vg_pics/harbour-160.jpg")).lastModified(), made) << "kept as it was";
        }
    }
    EXPECT_NE(QFileInfo(Out("vg_pics/harbour-160.jpg")).lastModified(), made) << "made again with its width back";
}

// A gallery made before heights were bounded by the ladder's top: its
// pages name the files it has, and the next run makes again only the
// portrait, whose top was taller than that.
TEST_F(GalleryRun, AGalleryOfUnboundedHeightsRemakesOnlyItsTallPictures)
{
    withinTop_ = false;
    widths_ = {160, 300};
    Run();
    ASSERT_TRUE(QFileInfo::exists(Out("vg_pics/turned-300.jpg")));
    withinTop_ = true;
    Run(TPart::PagesOnly);
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(Out("index.html"))).contains("turned-300.jpg 300w"));

    Run();
    EXPECT_EQ(summary_.Of(TFileStatus::Written), 1);
    EXPECT_EQ(summary_.Of(TFileStatus::Kept), 3);
    EXPECT_EQ(SizeOf(Out("vg_pics/turned-225.jpg")), QSize(225, 300));
    EXPECT_FALSE(QFileInfo::exists(Out("vg_pics/turned-300.jpg")));
    const QString page = QString::fromUtf8(ReadBytes(Out("index.html")));
    EXPECT_TRUE(page.contains("turned-225.jpg 225w"));
    EXPECT_TRUE(page.contains("harbour-300.jpg 300w"));
    Run();
    EXPECT_EQ(summary_.Of(TFileStatus::Written), 0);
}

// Killed on its first run over such a gallery, the run leaves the pictures
// whose files stay as they were, not to be made again.
TEST_F(GalleryRun, AKilledFirstRunOverUnboundedHeightsStillKeepsTheLandscapes)
{
    withinTop_ = false;
    widths_ = {160, 300};
    Run();
    withinTop_ = true;
    Run(TPart::Killed);
    Run();
    EXPECT_EQ(summary_.Of(TFileStatus::Written), 1);
    EXPECT_EQ(summary_.Of(TFileStatus::Kept), 3);
}

// A run that could not read all its inputs keeps the pictures it did not
// see, and a copy of one is a picture of its own, not a move of it.
TEST_F(GalleryRun, PicturesKeptUnseenStayWhereTheyAre)
{
    Run();
    ASSERT_TRUE(QFile::copy(Source("clear.png"), Source("Trip Été/clear copy.png")));
    ASSERT_TRUE(QFile::remove(Source("clear.png")));
    keepUnlisted_ = true;
    const auto actions = Run();
    EXPECT_EQ(actions.at("clear copy.png"), TPictureAction::Build);
    EXPECT_TRUE(QFileInfo::exists(Out("vg_pics/clear-160.avif")));
    EXPECT_TRUE(QFileInfo::exists(Out("trip-ete/vg_pics/clear-copy-160.avif")));
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(Out("index.html"))).contains("vg_pics/clear-160.avif"));
}
