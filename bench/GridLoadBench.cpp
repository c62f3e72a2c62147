// A folder of 200 12-megapixel JPEGs loaded into the thumbnail grid, offscreen:
// time from Load to OnEndSearch, the longest stretch the GUI thread spends on
// any one event (hand-over or repaint), and the process's peak memory.
// Also a grid of 10,000 small PNGs, loaded and then scrolled through.
// Without the grid, it times the loader's per-file work alone and says so.
//   GridLoadBench [benchmark options]; VIGNAR_GRID_FOLDER picks the folder
//   (default /tmp/vignar-grid200, made once from /tmp/vignar-peers/12mp if
//   that exists, else from a synthetic photo).
//   GridLoadBench --folder DIR [--visits N] [--scroll] [--clear] [--method M]: visits of
//   DIR with the shared thumbnail cache in a temporary XDG_CACHE_HOME, emptied
//   first (so the first visit makes every thumbnail and the next ones find
//   them); a visit ends when the load has ended and every cell in view shows
//   its picture; --scroll then scrolls it through; --clear then leaves it
//   for an empty folder. One line per visit, last.
#include "base/MemoryReuse.h"
#include "bench/BenchUtil.h"
#include "imaging/core/Bitmap.h"
#include "imaging/formats/JpegImage.h"
#include "grid/SearchFiles.h"
#include "grid/ThumbMaker.h"
#include "grid/ThumbnailCache.h"

#if __has_include("grid/GridView.h")
#include "grid/GridView.h"
#define VIGNAR_BENCH_GRID 1
#endif

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <time.h>
#include <vector>

namespace {

constexpr int FileCount = 200;

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Times every outermost event delivery on the GUI thread, by the clock and by
// the thread's own processor time (which other programs on a busy machine do
// not inflate), and keeps the type of the longest.
class TTimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (depth_ > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const QEvent::Type type = event->type();
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = ThreadCpuMs();
        ++depth_;
        const bool done = QApplication::notify(receiver, event);
        --depth_;
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        if (spent.count() > longest_) {
            longest_ = spent.count();
            longestType_ = type;
        }
        const double cpu = ThreadCpuMs() - startCpu;
        longestCpu_ = std::max(longestCpu_, cpu);
        if (reportOver_ > 0 && spent.count() > reportOver_)
            std::fprintf(stderr, "event type %d: %.1f ms, %.1f ms of processor time\n", int(type), spent.count(), cpu);
        return done;
    }
    double LongestMs() const { return longest_; }
    double LongestCpuMs() const { return longestCpu_; }
    int LongestType() const { return longestType_; }
    void ResetLongest() { longest_ = longestCpu_ = 0; }

private:
    // VIGNAR_BENCH_EVENTS=MS lists every event longer than MS milliseconds.
    const double reportOver_ = qEnvironmentVariableIntValue("VIGNAR_BENCH_EVENTS");
    int depth_ = 0;
    double longest_ = 0;
    double longestCpu_ = 0;
    int longestType_ = 0;
};

QString FolderPath()
{
    const QByteArray given = qgetenv("VIGNAR_GRID_FOLDER");
    return given.isEmpty() ? QStringLiteral("/tmp/vignar-grid200") : QString::fromLocal8Bit(given);
}

// The peer script's twenty photos, or one synthetic photo, to copy from.
QStringList SourcePhotos()
{
    const QDir peers(QStringLiteral("/tmp/vignar-peers/12mp"));
    QStringList photos;
    for (const QString& name : peers.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        photos << peers.filePath(name);
    if (!photos.isEmpty())
        return photos;
    const QString made = QDir::tempPath() + QStringLiteral("/vignar-bench-4000x3000.jpg");
    if (!QFile::exists(made)) {
        TBitmap bitmap;
        bitmap.SetImage(PhotoLike(4000, 3000));
        TIJpeg jpeg;
        jpeg.Assign(&bitmap);
        jpeg.Quality = 90;
        jpeg.SaveToFile(made);
    }
    return {made};
}

// FileCount photos in the folder, made once.
std::vector<TFile> TheFolder()
{
    const QString folder = FolderPath();
    QDir().mkpath(folder);
    const QStringList sources = SourcePhotos();
    std::vector<TFile> files;
    for (int i = 0; i < FileCount; ++i) {
        const QString path = folder + QStringLiteral("/photo%1.jpg").arg(i, 3, 10, QChar('0'));
        if (!QFile::exists(path))
            QFile::copy(sources[i % sources.size()], path);
        TFile file;
        file.Path = folder + '/';
        file.Name = path.mid(file.Path.size());
        file.FullName = path;
        files.push_back(file);
    }
    return files;
}

// Forgets the peak so far (Linux), so that the next reading covers one load.
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMemoryMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

void Report(benchmark::State& state, double seconds, int cells)
{
    state.SetIterationTime(seconds);
    state.counters["peak_MB"] = PeakMemoryMb();
    state.counters["cells"] = cells;
}

// Each run is one load (long enough alone); the machine is shared, so three
// runs and their median. Method 0 is the plain stretch (the default display
// quality), 7 Lanczos3.
void OneLoadPerRun(benchmark::internal::Benchmark* bench)
{
    bench->ArgName("method")->Arg(0)->Arg(7)->UseManualTime()->Iterations(1)->Repetitions(3);
    bench->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}

#ifdef VIGNAR_BENCH_GRID

TTimedApplication& App()
{
    return *static_cast<TTimedApplication*>(QCoreApplication::instance());
}

// The longest GUI-thread event: by the clock, by its own processor time, its QEvent type.
void ReportStall(benchmark::State& state)
{
    state.counters["stall_ms"] = App().LongestMs();
    state.counters["stall_cpu_ms"] = App().LongestCpuMs();
    state.counters["stall_event"] = App().LongestType();
}

// Load to OnEndSearch in a shown grid; returns the cells made.
int LoadOnce(TImagesView& view, int method)
{
    QEventLoop loop;
    view.OnEndSearch = [&loop](QObject*) { loop.quit(); };
    QTimer::singleShot(std::chrono::minutes(5), &loop, &QEventLoop::quit);
    view.Load(method, 3);
    loop.exec();
    return view.Images.Count();
}

// A shown grid of 1000 x 700 on Folder.
void ShowGrid(TImagesView& view, const QString& folder, const QString& pattern)
{
    view.resize(1000, 700);
    view.SetExtentions({pattern});
    view.Path = folder;
    view.show();
    QCoreApplication::processEvents();
}

void GridLoadOf200Photos(benchmark::State& state)
{
    TheFolder();
    TImagesView view;
    ShowGrid(view, FolderPath(), QStringLiteral("*.jpg"));
    for (auto _ : state) {
        ResetPeakMemory();
        App().ResetLongest();
        QElapsedTimer clock;
        clock.start();
        const int cells = LoadOnce(view, int(state.range(0)));
        Report(state, clock.nsecsElapsed() / 1e9, cells);
        ReportStall(state);
    }
    state.SetLabel("grid, Load to OnEndSearch");
}


// Ten thousand small PNGs, made once.
QString SmallPngFolder()
{
    const QString folder = QStringLiteral("/tmp/vignar-grid10k");
    QDir().mkpath(folder);
    const QString first = folder + QStringLiteral("/small00000.png");
    if (!QFile::exists(first))
        PhotoLike(64, 48).save(first, "PNG");
    for (int i = 1; i < 10000; ++i) {
        const QString path = folder + QStringLiteral("/small%1.png").arg(i, 5, 10, QChar('0'));
        if (!QFile::exists(path))
            QFile::copy(first, path);
    }
    return folder;
}

// Top to bottom half a view at a time; the longest GUI-thread event on the way.
double ScrollThrough(TImagesView& view)
{
    App().ResetLongest();
    auto* bar = view.verticalScrollBar();
    for (int y = 0; y <= bar->maximum(); y += view.viewport()->height() / 2) {
        bar->setValue(y);
        QCoreApplication::processEvents();
    }
    return App().LongestMs();
}

// A grid of many cells: the load, then scrolling through all of it.
void GridOf10000SmallPngs(benchmark::State& state)
{
    const QString folder = SmallPngFolder();
    TImagesView view;
    ShowGrid(view, folder, QStringLiteral("*.png"));
    for (auto _ : state) {
        ResetPeakMemory();
        App().ResetLongest();
        QElapsedTimer clock;
        clock.start();
        const int cells = LoadOnce(view, 0);
        Report(state, clock.nsecsElapsed() / 1e9, cells);
        ReportStall(state);
        state.counters["scroll_stall_ms"] = ScrollThrough(view);
        state.counters["scroll_stall_cpu_ms"] = App().LongestCpuMs();
    }
    state.SetLabel("grid, Load to OnEndSearch, then scrolled through");
}

#endif

// The loader's per-file work alone, on this thread, without the grid.
void ThumbsOf200Photos(benchmark::State& state)
{
    const std::vector<TFile> files = TheFolder();
    const TIconImages icons;
    for (auto _ : state) {
        ResetPeakMemory();
        QElapsedTimer clock;
        clock.start();
        int cells = 0;
        for (const TFile& file : files)
            cells += MakeThumb(file, int(state.range(0)), icons).Decoded ? 1 : 0;
        Report(state, clock.nsecsElapsed() / 1e9, cells);
    }
    state.SetLabel("MakeThumb over the folder, one thread, no grid");
}


#ifdef VIGNAR_BENCH_GRID
BENCHMARK(GridLoadOf200Photos)->Apply(OneLoadPerRun);
#endif
BENCHMARK(ThumbsOf200Photos)->Apply(OneLoadPerRun);
#ifdef VIGNAR_BENCH_GRID
// Last: the memory its ten thousand cells took stays with the process.
BENCHMARK(GridOf10000SmallPngs)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

#ifdef VIGNAR_BENCH_GRID

struct TVisitOptions {
    QString Folder;
    int Visits = 2;
    bool Scroll = false;
    int Method = 0;
    bool Clear = false;
};

// Every cell the view shows has its picture.
bool ViewComplete(const TImagesView& view)
{
    const int bottom = view.ScrollY() + view.viewport()->height();
    for (int i = 0; i < view.Images.Count() && view.Images[i].Top < bottom; ++i)
        if (view.Images[i].Geometry().bottom() >= view.ScrollY() && view.Images[i].Picture.isNull())
            return false;
    return true;
}

void WaitUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 30 * 60 * 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Leaving the folder for an empty one, as the user does: the old cells go.
QString ClearGrid(TImagesView& view, bool& ended)
{
    const QTemporaryDir empty;
    App().ResetLongest();
    QElapsedTimer clock;
    clock.start();
    ended = false;
    view.Path = empty.path();
    view.Load(0, 3);
    WaitUntil([&] { return ended; });
    return QStringLiteral("cleared: %1 s, longest GUI-thread event %2 ms")
        .arg(clock.nsecsElapsed() / 1e9, 0, 'f', 3)
        .arg(App().LongestMs(), 0, 'f', 1);
}

int RunVisits(const TVisitOptions& options)
{
    const QTemporaryDir cacheHome;
    qputenv("XDG_CACHE_HOME", cacheHome.path().toLocal8Bit());
    TImagesView view;
    ShowGrid(view, options.Folder, QStringLiteral("*.jpg"));
    view.SetExtentions({"*.jpg", "*.png", "*.bmp", "*.gif", "*.jpeg"});
    view.SetThumbnailCache(std::make_shared<TThumbnailCache>());
    bool ended = false;
    view.OnEndSearch = [&ended](QObject*) { ended = true; };
    QStringList lines;
    for (int visit = 1; visit <= options.Visits; ++visit) {
        ResetPeakMemory();
        App().ResetLongest();
        QElapsedTimer clock;
        clock.start();
        ended = false;
        view.Load(options.Method, 3);
        WaitUntil([&] { return ended && ViewComplete(view); });
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (options.Scroll)
            for (int y = 0; y <= view.verticalScrollBar()->maximum(); y += view.viewport()->height() / 2) {
                view.verticalScrollBar()->setValue(y);
                WaitUntil([&] { return ViewComplete(view); });
            }
        lines << QStringLiteral("visit %1: %2 s, longest GUI-thread event %3 ms, peak %4 MB")
                     .arg(visit)
                     .arg(seconds, 0, 'f', 3)
                     .arg(App().LongestMs(), 0, 'f', 1)
                     .arg(PeakMemoryMb(), 0, 'f', 0);
        std::fprintf(stderr, "visit %d: %d cells, %d pictures held; longest event %.1f ms of processor time (type %d)\n",
                     visit, view.Images.Count(), view.PicturesHeld(), App().LongestCpuMs(), App().LongestType());
    }
    if (options.Clear)
        lines << ClearGrid(view, ended);
    for (const QString& line : lines)
        std::printf("%s\n", qPrintable(line));
    return 0;
}

// --folder DIR [--visits N] [--scroll] [--clear] [--method M]; nothing when --folder is not given.
std::optional<TVisitOptions> VisitOptions(const QStringList& args)
{
    TVisitOptions options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        const QString next = args.value(i + 1);
        if (arg == "--folder")
            options.Folder = next, ++i;
        else if (arg == "--visits")
            options.Visits = std::max(1, next.toInt()), ++i;
        else if (arg == "--method")
            options.Method = std::clamp(next.toInt(), 0, 7), ++i;
        else if (arg == "--scroll")
            options.Scroll = true;
        else if (arg == "--clear")
            options.Clear = true;
    }
    if (options.Folder.isEmpty())
        return std::nullopt;
    return options;
}

#endif

}  // namespace

int main(int argc, char** argv)
{
    KeepFreedMemoryForReuse();  // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TTimedApplication app(argc, argv);
#ifdef VIGNAR_BENCH_GRID
    if (const auto visits = VisitOptions(QCoreApplication::arguments()))
        return RunVisits(*visits);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
#ifndef VIGNAR_BENCH_GRID
    std::fprintf(stderr, "GridLoadBench: no grid built yet; only the loader's per-file work is timed.\n");
#endif
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
