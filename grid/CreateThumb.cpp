/*
 * Loads a grid's thumbnails on worker jobs and passes them to the sink in file order. run() lists
 * the folder if asked, announces the files, then keeps a window of jobs ahead of the next picture
 * due. Jobs finish in any order and leave their results in TShared; HandOver takes them from the
 * front, on the thread this object lives in. SetFiles or SetFolder must come before Start.
 */
#include "grid/CreateThumb.h"

#include "grid/ThumbJobs.h"
#include "grid/ThumbSink.h"
#include "grid/ThumbMaker.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {

// How long one hand-over may keep the GUI thread (the window stays responsive).
constexpr qint64 HandOverBudgetNs = 8'000'000;
// Pictures made ahead of the next one to hand over, per worker: enough to
// keep every worker busy, few enough to bound the memory they take.
constexpr int AheadPerWorker = 8;

}  // namespace

// What the loader's jobs share with it; jobs hold it, so a loader that ended
// leaves nothing dangling.
struct TCreateThumb::TShared {
    std::mutex mutex;
    std::condition_variable changed;
    // One slot per file, empty until its job ends and again once HandOver has taken the result.
    std::vector<std::optional<TThumbResult>> results;
    // Jobs submitted and not yet ended, including those still waiting for a worker.
    int running = 0;
};

TCreateThumb::TCreateThumb(QObject* grid, TThumbSink* sink, std::shared_ptr<TThumbJobs> jobs)
    : grid_(grid), sink_(sink), jobs_(std::move(jobs)), shared_(std::make_shared<TShared>())
{
    // The object deletes itself when the thread ends, so its owner must not delete it too.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TCreateThumb::SetFiles(std::vector<TFile> files)
{
    files_ = std::move(files);
    listing_ = false;
}

void TCreateThumb::SetFolder(const QString& folder, const QStringList& patterns)
{
    folder_ = folder;
    patterns_ = patterns;
    listing_ = true;
}

void TCreateThumb::Start(int priority)
{
    // Levels 0..6 are QThread's idle .. time-critical, in the same order.
    const auto level = static_cast<QThread::Priority>(QThread::IdlePriority + std::clamp(priority, 0, 6));
    jobs_->SetThreadPriority(level);
    start(level);
}

// Does not wait: it sets the flag and wakes run(). Setting it under the mutex keeps run() from
// missing the wake-up between testing its condition and going to sleep.
void TCreateThumb::RequestStop()
{
    const std::lock_guard lock(shared_->mutex);
    stop_ = true;
    shared_->changed.notify_all();
}

void TCreateThumb::List()
{
    TSearchFiles finder;
    finder.Mask = patterns_;
    finder.SearchPath = folder_;
    try {
        finder.Search();
    } catch (...) {
        // The patterns were checked before the start; a folder that vanished lists nothing.
    }
    files_ = finder.Results();
}

void TCreateThumb::run()
{
    if (listing_)
        List();
    const int count = static_cast<int>(files_.size());
    // Sized once, before any job exists, so the slots never move while workers write to them.
    shared_->results.resize(files_.size());
    if (count > 0 && Listed()) {
        const int ahead = AheadPerWorker * jobs_->Workers();
        std::unique_lock lock(shared_->mutex);
        while (!stop_ && joined_ < count) {
            // SubmitUpTo takes the same mutex, which is not recursive. With 4 workers the window
            // is 32: files 0 to 31 at first, up to 36 once 5 are handed over.
            lock.unlock();
            SubmitUpTo(std::min(count, joined_ + ahead));
            lock.lock();
            // Waits for the next picture in order; later ones that are ready stay in their slots
            // until then.
            shared_->changed.wait(lock, [&] { return stop_ || shared_->results[std::size_t(joined_)].has_value(); });
            if (stop_)
                break;
            lock.unlock();
            // The lock is released first because HandOver needs it on the other thread. This call
            // blocks until HandOver returns, so that thread must never wait for this one to
            // finish.
            QMetaObject::invokeMethod(this, [this] { HandOver(); }, Qt::BlockingQueuedConnection);
            lock.lock();
        }
        // Pictures still being made are dropped.
        shared_->changed.wait(lock, [&] { return shared_->running == 0; });
    }
    Terminated();
}

void TCreateThumb::SubmitUpTo(int end)
{
    for (; submitted_ < end; ++submitted_) {
        const int index = submitted_;
        {
            const std::lock_guard lock(shared_->mutex);
            // Counted before the job is queued, or the final wait in run() could see zero with a
            // job still to come.
            ++shared_->running;
        }
        const TPictureNeed need = index < jobs_->WantedEnd ? TPictureNeed::StandIn : TPictureNeed::FactsOnly;
        jobs_->Start(
            [shared = shared_, make = make_, file = files_[std::size_t(index)], index, need, this] {
                std::optional<TThumbResult> made;
                // A job that starts after a stop skips the work but still goes on to fill its slot
                // and lower the count, which run() waits for.
                if (!stop_)
                    made = make(file, need);
                const std::lock_guard lock(shared->mutex);
                shared->results[std::size_t(index)] = made ? std::move(made) : TThumbResult{};
                --shared->running;
                shared->changed.notify_all();
            },
            TThumbJobs::FolderPriority);
    }
}

// Passes on finished pictures until one is missing or the 8 ms are used up. If time ran out, run()
// finds the next slot already filled and calls again at once, which lets other events in between.
void TCreateThumb::HandOver()
{
    if (!grid_)
        RequestStop();
    QElapsedTimer clock;
    clock.start();
    const int count = static_cast<int>(files_.size());
    while (!stop_ && joined_ < count && clock.nsecsElapsed() < HandOverBudgetNs) {
        std::optional<TThumbResult> result;
        {
            // Held for the swap alone: workers can store results while the sink is busy, and the
            // sink may call RequestStop without a deadlock.
            const std::lock_guard lock(shared_->mutex);
            result.swap(shared_->results[std::size_t(joined_)]);
        }
        if (!result)
            break;
        const int index = joined_++;
        sink_->ThumbReady(this, index, files_[std::size_t(index)], *std::move(result));
    }
}

// Announces the file count before any picture is handed over. Returns false if the grid is gone or
// a stop was requested, and run() then submits nothing.
bool TCreateThumb::Listed()
{
    bool going = false;
    QMetaObject::invokeMethod(
        this,
        [&] {
            if (!grid_)
                RequestStop();
            if (stop_)
                return;
            sink_->FilesListed(this, static_cast<int>(files_.size()), OnePerExtension(files_));
            going = true;
        },
        Qt::BlockingQueuedConnection);
    return going;
}

// Comes after the last job, also when loading was stopped or nothing was listed; the sink hears of
// it only while the loader is attached and the grid exists.
void TCreateThumb::Terminated()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (attached_ && grid_)
                sink_->LoadEnded(this);
        },
        Qt::BlockingQueuedConnection);
}
