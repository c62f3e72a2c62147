// The shared thumbnail cache: entry names and keys as other programs expect
// them, validity, stale and foreign entries, failures, a cache that cannot be
// written, and the EXIF thumbnail that stands in until the real one is made.
#include "base/Errors.h"
#include "base/SafeWrite.h"
#include "imaging/core/Checkerboard.h"
#include "imaging/formats/FormatDetect.h"
#include "grid/GridView.h"
#include "grid/SearchFiles.h"
#include "tests/PhotoFixtures.h"
#include "tests/TestUtil.h"
#include "grid/ThumbSource.h"
#include "grid/ThumbnailCache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

mode_t ModeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

void SetMTime(const QString& path, time_t when)
{
    const utimbuf times{when, when};
    ::utime(QFile::encodeName(path).constData(), &times);
}

QRgb CentreOf(const QImage& image)
{
    return image.pixel(image.width() / 2, image.height() / 2);
}

QImage Filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A cache entry written the way any other program would.
void WriteForeignEntry(const TThumbnailCache& cache, const QString& picture, const QImage& thumb)
{
    const auto stamp = TPictureStamp::Of(picture);
    ASSERT_TRUE(stamp);
    QImage entry = thumb;
    entry.setText("Thumb::URI", TThumbnailCache::UriOf(picture));
    entry.setText("Thumb::MTime", QString::number(stamp->MTime));
    entry.setText("Software", "another viewer");
    QDir().mkpath(QFileInfo(cache.EntryPath(picture)).path());
    ASSERT_TRUE(entry.save(cache.EntryPath(picture), "PNG"));
}

// Loads the files of Folder that match Pattern into View with Cache; true
// once the load has ended and the first cell shows its picture.
bool LoadThroughGrid(TImagesView& view, const QString& folder, const QString& pattern,
                     const std::shared_ptr<TThumbnailCache>& cache)
{
    view.resize(600, 400);
    view.SetExtentions({pattern});
    view.SetThumbnailCache(cache);
    bool ended = false;
    view.OnEndSearch = [&](QObject*) { ended = true; };
    view.Path = folder;
    view.Load(0, 3);
    const bool shown = ProcessUntil([&] { return ended && !view.Images[0].Picture.isNull(); });
    view.OnEndSearch = nullptr;
    return shown;
}

class ThumbnailCacheTest : public ::testing::Test {
protected:
    TThumbSource Source(int cellBox = 130) const
    {
        return TThumbSource(0, cellBox, cache, icons);
    }
    TempDir dir;
    std::shared_ptr<TThumbnailCache> cache = std::make_shared<TThumbnailCache>(dir.Path("cache/thumbnails"));
    std::shared_ptr<TIconImages> icons = std::make_shared<TIconImages>();
};

TEST(ThumbnailCacheNames, UriIsEscapedAsOtherProgramsDoAndNamesTheEntry)
{
    const struct {
        const char* path;
        const char* uri;
    } cases[] = {
        {"/home/jo/Photos/a.jpg", "file:///home/jo/Photos/a.jpg"},
        {"/home/jo/My Photos/été #1.jpg", "file:///home/jo/My%20Photos/%C3%A9t%C3%A9%20%231.jpg"},
        {"/p/!$&'()*+,=:@~-_.jpg", "file:///p/!$&'()*+,=:@~-_.jpg"},
        {"/p/a%b?c;d[e].jpg", "file:///p/a%25b%3Fc%3Bd%5Be%5D.jpg"},
    };
    const TThumbnailCache cache("/root/.cache/thumbnails");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TThumbnailCache::UriOf(QString::fromUtf8(c.path)), c.uri);
        const QByteArray md5 = QCryptographicHash::hash(c.uri, QCryptographicHash::Md5).toHex();
        EXPECT_EQ(cache.EntryPath(QString::fromUtf8(c.path)), "/root/.cache/thumbnails/large/" + md5 + ".png");
    }
}

TEST(ThumbnailCacheNames, RootFollowsXdgCacheHome)
{
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", "/somewhere/cache");
    EXPECT_EQ(TThumbnailCache::DefaultRoot(), "/somewhere/cache/thumbnails");
    qputenv("XDG_CACHE_HOME", "relative/ignored");
    EXPECT_EQ(TThumbnailCache::DefaultRoot(), QDir::homePath() + "/.cache/thumbnails");
    qputenv("XDG_CACHE_HOME", saved);
}

TEST_F(ThumbnailCacheTest, EntryCarriesTheKeysAndIsPrivate)
{
    const QString picture = MakePicture(dir.Path("photo.jpg"), ikJpeg, 1200, 800);
    const TThumbResult cell = Source().Make(TFile(picture), TPictureNeed::Final);
    EXPECT_EQ(cell.Image.size(), QSize(130, 86));
    EXPECT_EQ(QSize(cell.PicWidth, cell.PicHeight), QSize(1200, 800));

    const QString entry = cache->EntryPath(picture);
    const QImage reader(entry, "png");
    const auto stamp = TPictureStamp::Of(picture);
    EXPECT_EQ(reader.text("Thumb::URI"), TThumbnailCache::UriOf(picture));
    EXPECT_EQ(reader.text("Thumb::MTime").toLongLong(), stamp->MTime);
    EXPECT_EQ(reader.text("Thumb::Size").toLongLong(), QFileInfo(picture).size());
    EXPECT_EQ(reader.text("Thumb::Image::Width"), "1200");
    EXPECT_EQ(reader.text("Thumb::Image::Height"), "800");
    EXPECT_TRUE(reader.text("Software").startsWith("Vignar"));
    EXPECT_EQ(reader.size(), QSize(256, 170));
    EXPECT_FALSE(reader.hasAlphaChannel());
    EXPECT_EQ(ModeOf(entry), 0600u);
    EXPECT_EQ(ModeOf(QFileInfo(entry).path()), 0700u);
    // Nothing half-written is left beside it.
    EXPECT_EQ(QDir(QFileInfo(entry).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ThumbnailCacheTest, EntryHoldsOnlyWhileTheModificationTimeAndSizeMatch)
{
    const QString picture = MakePicture(dir.Path("photo.png"), ikPng, 300, 200);
    const auto stamp = *TPictureStamp::Of(picture);
    cache->Store(picture, stamp, Filled(256, 171, Qt::red), QSize(300, 200));
    const struct {
        const char* what;
        std::int64_t mtime, size;
        bool valid;
    } cases[] = {
        {"same", stamp.MTime, stamp.Size, true},
        {"newer", stamp.MTime + 1, stamp.Size, false},
        {"older", stamp.MTime - 60, stamp.Size, false},
        {"other size", stamp.MTime, stamp.Size + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TPictureStamp asked{c.mtime, c.size};
        EXPECT_EQ(cache->Find(picture, asked).has_value(), c.valid);
        EXPECT_EQ(cache->Check(picture, asked).has_value(), c.valid);
    }
    // An entry of another picture's URI at this name does not count.
    const QString other = MakePicture(dir.Path("other.png"), ikPng, 10, 10);
    QFile::copy(cache->EntryPath(picture), cache->EntryPath(other));
    EXPECT_FALSE(cache->Find(other, *TPictureStamp::Of(other)));
}

TEST_F(ThumbnailCacheTest, StaleEntryIsRemade)
{
    const QString picture = dir.Path("photo.png");
    Filled(400, 300, Qt::blue).save(picture);
    SetMTime(picture, 1'600'000'000);
    Source().Make(TFile(picture), TPictureNeed::Final);
    EXPECT_EQ(QColor(CentreOf(cache->Find(picture, *TPictureStamp::Of(picture))->Image)), QColor(Qt::blue));

    Filled(400, 300, Qt::green).save(picture);
    SetMTime(picture, 1'700'000'000);
    const TThumbResult cell = Source().Make(TFile(picture), TPictureNeed::Final);
    EXPECT_EQ(QColor(CentreOf(cell.Image)), QColor(Qt::green));
    const auto remade = cache->Find(picture, *TPictureStamp::Of(picture));
    ASSERT_TRUE(remade);
    EXPECT_EQ(QColor(CentreOf(remade->Image)), QColor(Qt::green));
    EXPECT_EQ(QImage(cache->EntryPath(picture)).text("Thumb::MTime"), "1700000000");
}

TEST_F(ThumbnailCacheTest, ForeignEntryIsShownWithoutDecodingThePicture)
{
    // The "picture" cannot be decoded at all: what shows can only come from the cache.
    const QString picture = WriteFile(dir.Path("undecodable.jpg"), QByteArray(5000, 'x'));
    WriteForeignEntry(*cache, picture, Filled(200, 100, Qt::magenta));

    const TThumbResult cell = Source().Make(TFile(picture), TPictureNeed::Final);
    EXPECT_TRUE(cell.Decoded);
    EXPECT_EQ(cell.Image.size(), QSize(130, 65));
    EXPECT_EQ(QColor(CentreOf(cell.Image)), QColor(Qt::magenta));

    // Through the grid too.
    TImagesView view;
    ASSERT_TRUE(LoadThroughGrid(view, dir.Path(), "*.jpg", cache));
    EXPECT_EQ(view.Images[0].Picture.size(), QSize(130, 65));
    EXPECT_EQ(QColor(CentreOf(view.Images[0].Picture.toImage())), QColor(Qt::magenta));
}

// Larger cells show sharp pictures made from the cache's 256-pixel entries:
// as many pixels as they take.
TEST_F(ThumbnailCacheTest, LargerCellsAreMadeSharpFromTheEntries)
{
    MakePicture(dir.Path("wide.jpg"), ikJpeg, 1000, 500);
    TImagesView view;
    ASSERT_TRUE(LoadThroughGrid(view, dir.Path(), "*.jpg", cache));
    ASSERT_EQ(view.Images[0].Picture.size(), QSize(130, 65));
    for (const int side : {256, 194}) {
        SCOPED_TRACE(side);
        view.SetCellSide(side);
        ASSERT_TRUE(ProcessUntil([&] { return view.Images[0].Picture.size() == QSize(side, side / 2); }))
            << view.Images[0].Picture.width();
        EXPECT_EQ(view.Images[0].PictureRect().size(), QSize(side, side / 2));
    }
    // Smaller cells show the larger picture inside them until its own comes.
    view.SetCellSide(64);
    ASSERT_EQ(view.Images[0].Picture.width(), 194);
    EXPECT_EQ(view.Images[0].PictureRect().size(), QSize(64, 32));
}

// What the grid paints of a folder's first cell, loaded through the cache.
QImage ShownCell(const QString& folder, const std::shared_ptr<TThumbnailCache>& cache)
{
    TImagesView view;
    if (!LoadThroughGrid(view, folder, "*.png", cache))
        return {};
    const TCase& cell = view.Images[0];
    return view.viewport()->grab(cell.PictureRect().translated(cell.Left, cell.Top)).toImage();
}

TEST_F(ThumbnailCacheTest, TransparencyIsKeptInTheEntryAndShownOverACheckerboardOnEveryVisit)
{
    // Left half transparent, right half opaque red.
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            picture.setPixel(x, y, qRgba(255, 0, 0, 255));
    const QString path = WriteFile(dir.Path("clear.png"), QtPng(picture));

    const QImage first = ShownCell(dir.Path(), cache);
    const QImage entry(cache->EntryPath(path), "png");
    ASSERT_TRUE(entry.hasAlphaChannel());
    EXPECT_EQ(qAlpha(entry.pixel(10, 10)), 0);
    EXPECT_EQ(entry.pixel(entry.width() - 10, 10), qRgba(255, 0, 0, 255));

    ASSERT_EQ(first.size(), QSize(130, 65));
    EXPECT_EQ(first.pixel(1, 1), CheckerLight);
    EXPECT_EQ(first.pixel(CheckerSquare + 1, 1), CheckerDark);
    EXPECT_EQ(first.pixel(1, CheckerSquare + 1), CheckerDark);
    EXPECT_EQ(QColor(first.pixel(120, 30)), QColor(Qt::red));
    // The second visit reads the entry and shows the very same pixels.
    const QImage second = ShownCell(dir.Path(), cache);
    EXPECT_EQ(second, first);
}

TEST_F(ThumbnailCacheTest, FailuresAreRecordedAndCacheFilesAreNeverCached)
{
    const QString broken = WriteFile(dir.Path("broken.png"), QByteArray("\x89PNG\r\n\x1a\nnot really", 19));
    const TThumbResult cell = Source().Make(TFile(broken), TPictureNeed::Final);
    EXPECT_FALSE(cell.Decoded);
    EXPECT_TRUE(cache->HasFailure(broken, *TPictureStamp::Of(broken)));
    EXPECT_TRUE(cache->FailurePath(broken).contains("/fail/vignar-"));
    EXPECT_FALSE(QFile::exists(cache->EntryPath(broken)));

    // An entry seen as a picture in its own folder makes no entry of itself.
    const QString good = MakePicture(dir.Path("good.png"), ikPng, 50, 50);
    Source().Make(TFile(good), TPictureNeed::Final);
    const QString entry = cache->EntryPath(good);
    ASSERT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(Source().Make(TFile(entry), TPictureNeed::Final).Decoded);
    EXPECT_FALSE(cache->Covers(entry));
    EXPECT_FALSE(QFile::exists(cache->EntryPath(entry)));
}

TEST_F(ThumbnailCacheTest, FailureEntryKeepsWhyThePictureCannotBeShown)
{
    QByteArray cut = ReadBytes(MakePicture(dir.Path("cut.jpg"), ikJpeg, 300, 200));
    cut.truncate(cut.size() / 2);
    const QString picture = WriteFile(dir.Path("cut.jpg"), cut);
    const TThumbResult first = Source().Make(TFile(picture), TPictureNeed::Final);
    EXPECT_EQ(first.Damage, "Error reading JPEG: the picture's data ends early");
    EXPECT_EQ(cache->Failure(picture, *TPictureStamp::Of(picture)), first.Damage);
    // The next visit reads the failure entry, not the picture (now bytes that
    // tell no damage, at the same size and time), and says the same.
    const auto stamp = *TPictureStamp::Of(picture);
    WriteFile(picture, QByteArray(cut.size(), 'x'));
    SetMTime(picture, time_t(stamp.MTime));
    const TThumbResult second = Source().Make(TFile(picture), TPictureNeed::Final);
    EXPECT_FALSE(second.Decoded);
    EXPECT_EQ(second.Damage, first.Damage);

    // A reason in the system's words, beyond Latin-1, comes back whole.
    const QString foreign = QString::fromUtf8("Нет места на устройстве");
    cache->StoreFailure(picture, stamp, foreign);
    EXPECT_EQ(cache->Failure(picture, stamp), foreign);
}

// A cell that shows its icon says why, in place of the icon's size, on the
// first visit and on the next one (read from the failure entries).
TEST_F(ThumbnailCacheTest, IconCellHintsSayWhyInsteadOfTheIconSize)
{
    QByteArray cut = ReadBytes(MakePicture(dir.Path("a-cut.jpg"), ikJpeg, 300, 200));
    WriteFile(dir.Path("a-cut.jpg"), cut.left(cut.size() / 2));
    WriteFile(dir.Path("b-text.jpg"), "plain text, not a picture");
    // A name the system holds but Qt cannot decode: its decoded path leads nowhere.
    const QByteArray badName = QFile::encodeName(dir.Path("c-caf")) + "\xE9.jpg";
    ASSERT_EQ(std::rename(QFile::encodeName(MakePicture(dir.Path("tmp.png"), ikPng, 30, 20)).constData(),
                          badName.constData()),
              0);
    const QString reasons[] = {"Error reading JPEG: the picture's data ends early", "Unsupported format",
                               "file name is not valid UTF-8"};
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        TImagesView view;
        ASSERT_TRUE(LoadThroughGrid(view, dir.Path(), "*.jpg", cache));
        ASSERT_EQ(view.Images.Count(), 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(view.Images[i].Hint.toStdString());
            const QStringList lines = view.Images[i].Hint.split('\n');
            ASSERT_EQ(lines.size(), 4);
            EXPECT_EQ(lines[2], reasons[i]);
        }
    }
    // A batch that reads the file says the same.
    const QString decoded = QFile::decodeName(badName);
    try {
        CheckReadable(decoded);
        ADD_FAILURE() << "opened a path that leads nowhere";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + decoded + "\". file name is not valid UTF-8");
    }
    ::unlink(badName.constData());  // beyond what the temporary folder's removal can name
}

TEST_F(ThumbnailCacheTest, CacheThatCannotBeWrittenOnlyCostsSpeed)
{
    // A file where the cache's folder should be: nothing can go in, whoever runs the test.
    WriteFile(dir.Path("blocked"), "file");
    const auto blocked = std::make_shared<TThumbnailCache>(dir.Path("blocked/thumbnails"));
    const QString picture = MakePicture(dir.Path("photo.png"), ikPng, 300, 200);
    const TThumbSource source(0, 130, blocked, icons);
    const TThumbResult cell = source.Make(TFile(picture), TPictureNeed::Final);
    EXPECT_TRUE(cell.Decoded);
    EXPECT_EQ(cell.Image.size(), QSize(130, 86));
}

// A JPEG of Main's colour and size carrying an EXIF block whose thumbnail
// is a JPEG of Thumb's colour and size.
// With CommentFirst, a comment segment comes before the EXIF one, as editors
// write it; with FillBytes, fill bytes come before the first segment.
QString JpegWithExifThumb(const QString& path, QSize main, QSize thumb, QColor thumbColour, bool commentFirst = false,
                          bool fillBytes = false)
{
    QByteArray small;
    QBuffer buffer(&small);
    buffer.open(QIODevice::WriteOnly);
    Filled(thumb.width(), thumb.height(), thumbColour).save(&buffer, "JPEG", 90);
    // TIFF, little-endian: IFD0 with no entry, then IFD1 pointing at the thumbnail.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    auto u16 = [&](int v) { tiff.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](int v) { u16(v & 0xffff); u16(v >> 16); };
    u16(0);
    u32(14);  // IFD1 right after
    u16(2);
    u16(0x0201), u16(4), u32(1), u32(14 + 2 + 2 * 12 + 4);
    u16(0x0202), u16(4), u32(1), u32(int(small.size()));
    u32(0);
    tiff.append(small);
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray marker("\xff\xe1", 2);
    marker.append(char((app1.size() + 2) >> 8)).append(char((app1.size() + 2) & 0xff));
    QByteArray jpeg = ReadBytes(MakePicture(path, ikJpeg, main.width(), main.height()));
    jpeg.insert(2, marker + app1);
    if (commentFirst)
        jpeg = WithJpegSegment(jpeg, 0xFE, "Created with an editor");
    if (fillBytes)
        jpeg.insert(2, QByteArray(3, '\xff'));  // fill bytes are allowed before any marker
    return WriteFile(path, jpeg);
}

TEST_F(ThumbnailCacheTest, ExifThumbnailStandsInOnlyWhenLargeEnoughAndUnbarred)
{
    const struct {
        QSize main, thumb;
        int cellBox;
        bool used;
        bool commentFirst = false;
        bool fillBytes = false;
    } cases[] = {
        {{1600, 1200}, {160, 120}, 130, true},
        {{1600, 1200}, {160, 120}, 130, true, true},         // the EXIF segment is not the first one
        {{1600, 1200}, {160, 120}, 130, true, true, true},   // fill bytes before the markers
        {{1600, 1200}, {160, 120}, 260, false},        // a dense screen needs more pixels
        {{1500, 1000}, {160, 120}, 130, false},        // 3:2 in 4:3: bars
        {{1600, 1200}, {80, 60}, 130, false},          // too small
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thumb.width() * 1000 + c.cellBox + c.commentFirst + 2 * c.fillBytes);
        const QString picture = JpegWithExifThumb(dir.Path(QStringLiteral("exif%1.jpg").arg(c.cellBox)), c.main,
                                                  c.thumb, Qt::red, c.commentFirst, c.fillBytes);
        QFile::remove(cache->EntryPath(picture));
        const TThumbResult first = Source(c.cellBox).Make(TFile(picture), TPictureNeed::StandIn);
        EXPECT_EQ(first.StandIn, c.used);
        EXPECT_EQ(QSize(first.PicWidth, first.PicHeight), c.main);
        EXPECT_EQ(qRed(CentreOf(first.Image)) > 200 && qGreen(CentreOf(first.Image)) < 60, c.used);
        // The stand-in is never what the cache keeps.
        EXPECT_EQ(QFile::exists(cache->EntryPath(picture)), !c.used);
        const TThumbResult real = Source(c.cellBox).Make(TFile(picture), TPictureNeed::Final);
        EXPECT_FALSE(real.StandIn);
        EXPECT_LT(qRed(CentreOf(real.Image)), 250);
        EXPECT_TRUE(QFile::exists(cache->EntryPath(picture)));
    }
}

// A cell far from the view needs only its facts: they come from the file's
// header, upright, and the picture is made when the cell shows.
TEST_F(ThumbnailCacheTest, FactsOfACellOutOfViewComeFromTheHeaderAlone)
{
    const QString turned = WriteFile(dir.Path("turned.jpg"),
                                     WithJpegSegment(ReadBytes(MakePicture(dir.Path("plain.jpg"), ikJpeg, 64, 48)),
                                                     0xE1, QByteArray("Exif\0\0", 6) + ExifWithOrientation(6)));
    const QString png = MakePicture(dir.Path("plain.png"), ikPng, 40, 30);
    const QString broken = WriteFile(dir.Path("broken.jpg"), ReadBytes(turned).left(400));
    const struct {
        QString picture;
        QSize facts;
    } cases[] = {{turned, {48, 64}}, {png, {40, 30}}, {broken, {48, 64}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture.toStdString());
        const TThumbResult facts = Source().Make(TFile(c.picture), TPictureNeed::FactsOnly);
        EXPECT_TRUE(facts.Image.isNull());
        EXPECT_EQ(QSize(facts.PicWidth, facts.PicHeight), c.facts);
        EXPECT_FALSE(QFile::exists(cache->EntryPath(c.picture)));
    }
    // Without the cache alike.
    const TThumbResult uncached = TThumbSource(0, 130, nullptr, icons).Make(TFile(turned), TPictureNeed::FactsOnly);
    EXPECT_TRUE(uncached.Image.isNull());
    EXPECT_EQ(QSize(uncached.PicWidth, uncached.PicHeight), QSize(48, 64));
    // The broken one says why once its picture is asked for.
    const TThumbResult shown = Source().Make(TFile(broken), TPictureNeed::StandIn);
    EXPECT_FALSE(shown.Decoded);
    EXPECT_FALSE(shown.Damage.isEmpty());
}

}  // namespace
