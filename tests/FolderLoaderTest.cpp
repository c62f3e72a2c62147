// The loader thread filling a grid: cells, hints, progress, the end event,
// files that cannot be shown, and a grid that changes folder or goes away
// in the middle of a load.
#include "grid/FolderLoader.h"
#include "grid/GridView.h"
#include "imaging/formats/FormatDetect.h"
#include "tests/TestUtil.h"
#include "grid/ThumbMaker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QLocale>
#include <QScrollBar>
#include <QSemaphore>
#include <QThread>
#include <QTimeZone>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <cstdio>
#include <mutex>

namespace {

// Lets the GUI thread run until Done holds (generous limit: a hung loader
// fails instead of blocking the suite).
bool WaitUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

TFile FakeFile(const QString& name)
{
    TFile file;
    file.Path = QStringLiteral("/nowhere/");
    file.Name = name;
    file.FullName = file.Path + name;
    return file;
}

std::vector<TFile> FakeFiles(const QString& prefix, int count)
{
    std::vector<TFile> files;
    for (int i = 0; i < count; ++i)
        files.push_back(FakeFile(QStringLiteral("%1%2.png").arg(prefix).arg(i, 3, 10, QLatin1Char('0'))));
    return files;
}

TThumbResult SmallThumb()
{
    TThumbResult result;
    result.Image = QImage(10, 8, QImage::Format_BGR888);
    result.Image.fill(Qt::green);
    result.PicWidth = 10;
    result.PicHeight = 8;
    result.Decoded = true;
    return result;
}

class CreateThumbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = new TImagesView;
        view->resize(452, 400);
        view->SetExtentions({"*.jpg", "*.png", "*.bmp", "*.gif", "*.jpeg"});
        view->OnEndSearch = [this](QObject* sender) {
            EXPECT_EQ(sender, view);
            ++ends;
        };
        view->OnSearchProgress = [this](QObject* sender, int percent) {
            EXPECT_EQ(sender, view->Loader());
            progress.push_back(percent);
        };
    }
    void TearDown() override { delete view; }

    // Loads Folder with the real thumbnail maker and waits for the end.
    void LoadFolder(const QString& folder)
    {
        view->Path = folder;
        view->Load(0, 3);
        ASSERT_TRUE(WaitUntil([this] { return ends > 0; }));
    }

    std::vector<QString> Names() const
    {
        std::vector<QString> names;
        for (int i = 0; i < view->Images.Count(); ++i)
            names.push_back(view->Images[i].File.Name);
        return names;
    }

    TImagesView* view = nullptr;
    int ends = 0;
    std::vector<int> progress;
    TempDir dir;
};

TEST_F(CreateThumbTest, OneFileMakesOneCellAtTheStart)
{
    MakePicture(dir.Path("small.png"), ikPng, 100, 50);
    LoadFolder(dir.Path());
    ASSERT_EQ(view->Images.Count(), 1);
    const TCase& cell = view->Images[0];
    EXPECT_EQ(cell.Left, 2);
    EXPECT_EQ(cell.Top, 2);
    EXPECT_EQ(cell.Index, 0);
    EXPECT_EQ(progress, std::vector<int>{100});
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(view->Loader(), nullptr);
    // Not enlarged, centred in the upper 140 pixels.
    EXPECT_EQ(cell.Picture.size(), QSize(100, 50));
    EXPECT_EQ(cell.PictureRect(), QRect(20, 45, 100, 50));
    EXPECT_EQ(cell.BevelRect(), QRect(19, 44, 102, 52));
    EXPECT_EQ(cell.NameText, "small.png");
    const QStringList hint = cell.Hint.split('\n');
    ASSERT_EQ(hint.size(), 4);
    EXPECT_EQ(hint[0], "small.png");
    EXPECT_EQ(hint[1], cell.File.SizeText("B"));
    EXPECT_EQ(hint[2], "100x50");
    EXPECT_FALSE(hint[3].isEmpty());
}

TEST_F(CreateThumbTest, EmptyFolderEndsAtOnce)
{
    WriteFile(dir.Path("notes.txt"), "text");
    LoadFolder(dir.Path());
    EXPECT_EQ(view->Images.Count(), 0);
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(ends, 1);
}

TEST_F(CreateThumbTest, ProgressRisesOncePerFileFromOnePercent)
{
    view->SetThumbMaker([](const TFile&, int) { return SmallThumb(); });
    view->LoadFiles(FakeFiles("p", 250), 0, 3);
    ASSERT_TRUE(WaitUntil([this] { return ends > 0; }));
    std::vector<int> expected;
    for (int i = 1; i <= 250; ++i)
        if (i * 100 / 250 >= 1)
            expected.push_back(i * 100 / 250);
    EXPECT_EQ(progress, expected);
    ASSERT_EQ(progress.front(), 1);
    EXPECT_EQ(view->Images.Count(), 250);
    // Cells keep the folder's order and their rows.
    for (int i = 0; i < 250; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(view->Images[i].File.Name, QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(view->Images[i].Left, 2 + (i % 3) * 144);
        EXPECT_EQ(view->Images[i].Top, 2 + (i / 3) * 162);
    }
}

TEST_F(CreateThumbTest, BadFilesShowAsIconsAndTheLoadGoesOn)
{
    // A PNG whose data is damaged, a JPEG whose header reads but whose data
    // fails while decoding, a folder named like a picture, and a good file.
    QByteArray png = ReadBytes(MakePicture(dir.Path("a-bad.png"), ikPng, 40, 40));
    png[png.size() / 2] = static_cast<char>(png[png.size() / 2] ^ 0x55);
    WriteFile(dir.Path("a-bad.png"), png);
    QByteArray jpeg = ReadBytes(MakePicture(dir.Path("b-bad.jpg"), ikJpeg, 300, 300));
    // The first Huffman table gets three codes of one bit: the header still
    // reads, the decoding fails.
    const qsizetype counts = jpeg.indexOf("\xff\xc4") + 5;
    ASSERT_GT(counts, 5);
    ASSERT_EQ(jpeg.mid(counts, 3), QByteArray("\x00\x01\x05", 3));
    jpeg[counts] = 3;
    jpeg[counts + 2] = 2;
    WriteFile(dir.Path("b-bad.jpg"), jpeg);
    ASSERT_TRUE(QDir(dir.Path()).mkdir("c-folder.jpg"));
    MakePicture(dir.Path("d-good.gif"), ikGif, 20, 30);

    LoadFolder(dir.Path());
    ASSERT_EQ(Names(), (std::vector<QString>{"a-bad.png", "b-bad.jpg", "c-folder.jpg", "d-good.gif"}));
    const QString reasons[] = {"Error reading PNG: ", "Error reading JPEG",
                               "Cannot open file \"" + dir.Path("c-folder.jpg") + "\". Not a regular file"};
    EXPECT_EQ(progress, (std::vector<int>{25, 50, 75, 100}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TCase& cell = view->Images[i];
        EXPECT_FALSE(cell.Picture.isNull());
        // The icon's own size stands as the picture's; the hint says why instead.
        EXPECT_EQ(QSize(cell.PicWidth, cell.PicHeight), cell.Picture.size());
        EXPECT_TRUE(cell.Hint.split('\n').value(2).startsWith(reasons[i])) << cell.Hint.toStdString();
    }
    EXPECT_EQ(view->Images[3].Hint.split('\n').value(2), "20x30");
}

TEST_F(CreateThumbTest, VanishedFileShowsAsIcon)
{
    const QString gone = MakePicture(dir.Path("gone.png"), ikPng, 8, 8);
    const QString kept = MakePicture(dir.Path("kept.png"), ikPng, 8, 8);
    const std::vector<TFile> files = {TFile(gone), TFile(kept)};
    QFile::remove(gone);
    view->LoadFiles(files, 0, 3);
    ASSERT_TRUE(WaitUntil([this] { return ends > 0; }));
    ASSERT_EQ(view->Images.Count(), 2);
    EXPECT_FALSE(view->Images[0].Picture.isNull());
    EXPECT_EQ(view->Images[1].Picture.size(), QSize(8, 8));
}

// The grid follows the shown folder: files added, removed and rewritten (by
// rename as a batch writes, or in place) show within a moment, and the other
// cells keep their picture and selection.
TEST_F(CreateThumbTest, TheGridFollowsChangesInTheShownFolder)
{
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
        MakePicture(dir.Path(name), ikPng, 8, 6);
    view->SetMultiSelect(true);
    LoadFolder(dir.Path());
    ASSERT_EQ(Names(), (std::vector<QString>{"a.png", "b.png", "c.png", "d.png"}));
    view->Images.SetSelected(0, true);
    view->Images.SetSelected(2, true);
    const qint64 kept = view->Images[0].Picture.cacheKey();
    int relisted = 0;
    view->OnRelisted = [&](QObject*) { ++relisted; };

    QFile::remove(dir.Path("c.png"));
    QFile::rename(MakePicture(dir.Path("new.tmp"), ikPng, 20, 10), dir.Path("b2.png"));
    // Over the old file, as a safe write does.
    ASSERT_EQ(std::rename(QFile::encodeName(MakePicture(dir.Path("b.tmp"), ikPng, 40, 30)).constData(),
                          QFile::encodeName(dir.Path("b.png")).constData()),
              0);
    const QByteArray rewritten = ReadBytes(MakePicture(dir.Path("d.tmp"), ikPng, 12, 12));
    QFile::remove(dir.Path("d.tmp"));
    QFile inPlace(dir.Path("d.png"));
    ASSERT_TRUE(inPlace.open(QIODevice::WriteOnly | QIODevice::Truncate));
    inPlace.write(rewritten);
    inPlace.close();

    const auto shown = [this] {
        QStringList sizes;
        for (int i = 0; i < view->Images.Count(); ++i)
            sizes << view->Images[i].File.Name + " " + view->Images[i].Hint.split('\n').value(2);
        return sizes;
    };
    const QStringList expected = {"a.png 8x6", "b.png 40x30", "b2.png 20x10", "d.png 12x12"};
    ASSERT_TRUE(WaitUntil([&] { return shown() == expected; })) << shown().join(", ").toStdString();
    EXPECT_EQ(view->Images[0].Picture.cacheKey(), kept) << "an unchanged cell is not made again";
    EXPECT_EQ(view->Images.SelectedCount(), 1);
    EXPECT_TRUE(view->Images[0].Selected);
    EXPECT_EQ(view->Images[1].Left, 146);
    EXPECT_EQ(view->Images[3].Left, 2);
    EXPECT_EQ(view->Images[3].Top, 164);
    EXPECT_EQ(view->Images[2].Picture.size(), QSize(20, 10));
    EXPECT_EQ(ends, 1) << "no load again";
    EXPECT_GE(relisted, 1);

    // The current picture rewritten is told as a new choice, so that its preview follows.
    view->Images.SetSelected(3, true);
    int chosen = 0;
    view->OnCaseSelect = [&](QObject*) { ++chosen; };
    ASSERT_TRUE(inPlace.open(QIODevice::WriteOnly | QIODevice::Truncate));
    inPlace.write(ReadBytes(view->Images[2].File.FullName));
    inPlace.close();
    ASSERT_TRUE(WaitUntil([&] { return chosen == 1; }));
    EXPECT_EQ(view->Images[3].File.Size, view->Images[2].File.Size);
}

TEST(CaseHint, FourLinesWithTheTimeLeftOutAtMidnight)
{
    TFile file = FakeFile("photo.jpg");
    file.Size = 812;
    const QDate day(2024, 3, 5);
    const QString dayText = QLocale().toString(day, QLocale::ShortFormat);

    file.Date = QDateTime(day, QTime(0, 0));
    EXPECT_EQ(CaseHint(file, 1600, 1200),
              QStringList({"photo.jpg", FormatSize("B", 812), "1600x1200", dayText}).join('\n'));

    file.Date = QDateTime(day, QTime(13, 5, 7));
    const QString when = CaseHint(file, 1, 1).split('\n').value(3);
    EXPECT_TRUE(when.startsWith(dayText + ' ')) << when.toStdString();
    EXPECT_TRUE(when.contains("07")) << when.toStdString();
    EXPECT_FALSE(when.contains(QTimeZone::systemTimeZone().abbreviation(file.Date))) << when.toStdString();
}

// A maker that holds every file after the first until Gate is released.
struct HeldMaker {
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    TImagesView::TThumbMaker Maker() const
    {
        return [gate = gate](const TFile& file, int) {
            if (!file.Name.endsWith(QStringLiteral("000.png")))
                gate->acquire();
            return SmallThumb();
        };
    }
};

TEST_F(CreateThumbTest, FolderChangeDropsTheOldLoad)
{
    HeldMaker held;
    view->SetThumbMaker(held.Maker());
    view->LoadFiles(FakeFiles("old", 5), 0, 3);
    ASSERT_TRUE(WaitUntil([this] { return view->Images.Count() == 1; }));
    QPointer<TCreateThumb> oldLoader = view->Loader();

    view->SetThumbMaker([](const TFile&, int) { return SmallThumb(); });
    view->LoadFiles(FakeFiles("new", 4), 0, 3);
    // The old cells are gone at once.
    EXPECT_EQ(view->Images.Count(), 0);
    held.gate->release(100);
    ASSERT_TRUE(WaitUntil([&] { return ends > 0 && oldLoader.isNull(); }));
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(Names(), (std::vector<QString>{"new000.png", "new001.png", "new002.png", "new003.png"}));
    EXPECT_EQ(view->Images[0].Left, 2);
    EXPECT_EQ(view->Images[0].Top, 2);
    EXPECT_EQ(view->Images[3].Top, 164);
}

TEST_F(CreateThumbTest, LoaderOutlivesADestroyedGrid)
{
    HeldMaker held;
    view->SetThumbMaker(held.Maker());
    view->LoadFiles(FakeFiles("f", 5), 0, 3);
    ASSERT_TRUE(WaitUntil([this] { return view->Images.Count() == 1; }));
    QPointer<TCreateThumb> loader = view->Loader();
    delete view;
    view = nullptr;
    held.gate->release(100);
    EXPECT_TRUE(WaitUntil([&] { return loader.isNull(); }));
    EXPECT_EQ(ends, 0);
}

TEST_F(CreateThumbTest, PicturesStayBoundedAndComeBackInView)
{
    std::atomic<int> made{0};
    view->SetThumbMaker([&made](const TFile&, int) {
        ++made;
        return SmallThumb();
    });
    view->SetPictureCapacity(0);  // only the few screens around the view
    view->show();
    view->LoadFiles(FakeFiles("m", 300), 0, 3);
    ASSERT_TRUE(WaitUntil([this] { return ends > 0; }));
    ASSERT_EQ(view->Images.Count(), 300);
    // 3 cells a row, parts of 4 rows in view: three screens of 12 cells are kept,
    // those in view and the latest.
    constexpr int kept = 36;
    EXPECT_LE(view->PicturesHeld(), kept);
    // Each once; then the screen below the view is made again, ahead of a scroll.
    EXPECT_GE(made, 300);
    EXPECT_LE(made, 300 + 12);
    EXPECT_FALSE(view->Images[0].Picture.isNull());
    EXPECT_FALSE(view->Images[299].Picture.isNull());
    EXPECT_TRUE(view->Images[150].Picture.isNull());

    auto* bar = view->verticalScrollBar();
    for (int y = bar->maximum(); y >= 0; y -= 200) {
        bar->setValue(y);
        QCoreApplication::processEvents();
        EXPECT_LE(view->PicturesHeld(), kept);
    }
    bar->setValue(0);
    ASSERT_TRUE(WaitUntil([this] { return !view->Images[0].Picture.isNull() && !view->Images[11].Picture.isNull(); }));
    // Scrolled-to cells had their pictures made again.
    EXPECT_GT(made, 300);
    EXPECT_EQ(view->Images[0].Picture.size(), QSize(10, 8));
    EXPECT_LE(view->PicturesHeld(), kept);
}

TEST_F(CreateThumbTest, CellsInViewComeFirstWhenTheViewJumpsAhead)
{
    // Each picture takes a little while, so that the load is far from the
    // end when the view jumps there: longer with more workers (one a core),
    // so that the whole load takes about the same time on any machine.
    constexpr int count = 600;
    const unsigned long pause = std::max(2, QThread::idealThreadCount());
    std::mutex mutex;
    std::vector<QString> made;
    view->SetThumbMaker([&](const TFile& file, int) {
        QThread::msleep(pause);
        const std::lock_guard lock(mutex);
        made.push_back(file.Name);
        return SmallThumb();
    });
    view->SetPictureCapacity(count);
    view->show();
    view->LoadFiles(FakeFiles("j", count), 0, 3);
    ASSERT_TRUE(WaitUntil([this] { return view->Images.Count() > 0; }));
    // End goes to the folder's end before its last cell is placed: the whole
    // folder can be scrolled through from the start.
    auto* bar = view->verticalScrollBar();
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &end);
    EXPECT_EQ(bar->value(), bar->maximum());
    ASSERT_TRUE(WaitUntil([&] { return view->Images.Count() == count && !view->Images[count - 1].Picture.isNull(); }));
    // ... and the last cell becomes current once it is there.
    EXPECT_EQ(view->Current(), count - 1);
    EXPECT_TRUE(view->Images[count - 1].Selected);
    EXPECT_GE(bar->value(), view->Images[count - 1].Top + 160 - view->viewport()->height());
    EXPECT_TRUE(view->Images[count / 2].Picture.isNull());
    EXPECT_TRUE(view->Images[count / 2].Hint.isEmpty());

    ASSERT_TRUE(WaitUntil([this] { return ends > 0; }));
    const auto position = [&](const QString& name) { return std::find(made.begin(), made.end(), name) - made.begin(); };
    EXPECT_LT(position("j599.png"), position("j300.png"));
    // Every cell in its place, with its picture and hint; progress once per file.
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const TCase& cell = view->Images[i];
        EXPECT_EQ(cell.File.Name, QStringLiteral("j%1.png").arg(i, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(cell.Left, 2 + (i % 3) * 144);
        EXPECT_EQ(cell.Top, 2 + (i / 3) * 162);
        EXPECT_FALSE(cell.Picture.isNull());
        EXPECT_EQ(cell.Hint.split('\n').value(2), "10x8");
    }
    // Progress counts the pictures made, not the cells placed: it rises once per file from one percent.
    std::vector<int> expected;
    for (int i = 1; i <= count; ++i)
        if (i * 100 / count >= 1)
            expected.push_back(i * 100 / count);
    EXPECT_EQ(progress, expected);
}

TEST_F(CreateThumbTest, PriorityLevelsMapInOrder)
{
    const QThread::Priority priorities[] = {
        QThread::IdlePriority,   QThread::LowestPriority,  QThread::LowPriority,         QThread::NormalPriority,
        QThread::HighPriority,   QThread::HighestPriority, QThread::TimeCriticalPriority};
    for (int level = 0; level <= 6; ++level) {
        SCOPED_TRACE(level);
        HeldMaker held;
        view->SetThumbMaker(held.Maker());
        view->LoadFiles(FakeFiles("q", 2), 0, level);
        QPointer<TCreateThumb> loader = view->Loader();
        EXPECT_EQ(loader->priority(), priorities[level]);
        held.gate->release();
        ASSERT_TRUE(WaitUntil([&] { return loader.isNull(); }));
    }
    EXPECT_EQ(ends, 7);
}

}  // namespace
