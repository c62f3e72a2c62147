#include "grid/FolderLoader.h"

#include "grid/ThumbJobs.h"
#include "grid/ThumbSink.h"
#include "grid/ThumbMaker.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>

namespace {

// How long one hand-over may keep the GUI thread (the window stays responsive).
constexpr qint64 HandOverBudgetNs = 8'000'000;
// Pictures made ahead of the next one to hand over, per worker: enough to
// keep every worker busy, few enough to bound the memory they take.
constexpr int AheadPerWorker = 8;
// How often a waiting loader looks whether the view has moved.
constexpr std::chrono::milliseconds ViewPoll{20};

}  // namespace

// What the loader's jobs share with it; jobs hold it, so a loader that ended
// leaves nothing dangling.
struct TCreateThumb::TShared {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<TThumbResult>> results;
    // Files whose cell the grid placed before their picture was made, and
    // those of them whose result has come since.
    std::vector<char> placed;
    std::vector<int> late;
    // Files asked for while in view that the view had left when their turn
    // came: made later, in folder order.
    std::vector<int> skipped;
    int running = 0;
};

TCreateThumb::TCreateThumb(QObject* grid, TThumbSink* sink, std::shared_ptr<TThumbJobs> jobs)
    : grid_(grid), sink_(sink), jobs_(std::move(jobs)), shared_(std::make_shared<TShared>())
{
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

void TCreateThumb::RequestStop()
{
    const std::lock_guard lock(shared_->mutex);
    stop_ = true;
    shared_->changed.notify_all();
}

void TCreateThumb::List()
{
    // The patterns were checked before the start.
    files_ = ListPictures(folder_, patterns_);
}

void TCreateThumb::run()
{
    if (listing_)
        List();
    const int count = static_cast<int>(files_.size());
    shared_->results.resize(files_.size());
    shared_->placed.assign(files_.size(), 0);
    submitted_.assign(files_.size(), 0);
    if (count > 0 && Listed()) {
        std::unique_lock lock(shared_->mutex);
        while (!stop_ && handed_ < count) {
            lock.unlock();
            SubmitWanted();
            lock.lock();
            // Woken by a result, else now and then to follow the view.
            shared_->changed.wait_for(lock, ViewPoll,
                                      [&] { return stop_ || Deliverable() || !shared_->skipped.empty(); });
            if (stop_)
                break;
            if (!Deliverable())
                continue;
            lock.unlock();
            QMetaObject::invokeMethod(this, [this] { HandOver(); }, Qt::BlockingQueuedConnection);
            lock.lock();
        }
        // Pictures still being made are dropped.
        shared_->changed.wait(lock, [&] { return shared_->running == 0; });
    }
    // A big folder's lists are freed on this thread: the loader itself is
    // deleted on the GUI thread.
    files_ = {};
    shared_->results = {};
    shared_->placed = {};
    submitted_ = {};
    Terminated();
}

void TCreateThumb::SubmitWanted()
{
    std::vector<int> skipped;
    {
        const std::lock_guard lock(shared_->mutex);
        skipped.swap(shared_->skipped);
    }
    for (const int index : skipped) {
        submitted_[std::size_t(index)] = 0;
        --outstanding_;
        nextInOrder_ = std::min(nextInOrder_, index);
    }
    const int count = static_cast<int>(files_.size());
    const int viewEnd = std::min<int>(count, jobs_->ViewEnd);
    for (int index = std::max<int>(0, jobs_->ViewFirst); index < viewEnd; ++index)
        if (!submitted_[std::size_t(index)])
            Submit(index, TThumbJobs::InViewPriority);
    const int ahead = AheadPerWorker * jobs_->Workers();
    for (; outstanding_ < ahead && nextInOrder_ < count; ++nextInOrder_)
        if (!submitted_[std::size_t(nextInOrder_)])
            Submit(nextInOrder_, TThumbJobs::FolderPriority);
}

void TCreateThumb::Submit(int index, int priority)
{
    submitted_[std::size_t(index)] = 1;
    ++outstanding_;
    {
        const std::lock_guard lock(shared_->mutex);
        ++shared_->running;
    }
    const bool soon = priority == TThumbJobs::InViewPriority || index < jobs_->WantedEnd;
    const TPictureNeed need = soon ? TPictureNeed::StandIn : TPictureNeed::FactsOnly;
    jobs_->Start(
        [shared = shared_, make = make_, file = files_[std::size_t(index)], index, need, priority, this] {
            // A view scrolled through quickly leaves many such files behind.
            const bool left = priority == TThumbJobs::InViewPriority && !NearView(index);
            std::optional<TThumbResult> made;
            if (!stop_ && !left)
                made = make(file, need);
            const std::lock_guard lock(shared->mutex);
            if (left && !stop_) {
                shared->skipped.push_back(index);
            } else {
                shared->results[std::size_t(index)] = made ? std::move(made) : TThumbResult{};
                if (shared->placed[std::size_t(index)])
                    shared->late.push_back(index);
            }
            --shared->running;
            shared->changed.notify_all();
        },
        priority);
}

bool TCreateThumb::NearView(int index) const
{
    const int first = jobs_->ViewFirst;
    const int end = jobs_->ViewEnd;
    // A screen either side.
    return index >= first - (end - first) && index < end + (end - first);
}

bool TCreateThumb::Deliverable() const
{
    const bool next = joined_ < static_cast<int>(files_.size()) && shared_->results[std::size_t(joined_)].has_value();
    return next || !shared_->late.empty() || ReadyInViewAhead() >= 0;
}

int TCreateThumb::ReadyInViewAhead() const
{
    const int first = jobs_->ViewFirst;
    // A view that starts among the placed cells is served in folder order.
    if (first <= joined_)
        return -1;
    for (int index = std::min<int>(static_cast<int>(files_.size()), jobs_->ViewEnd) - 1; index >= first; --index)
        if (shared_->results[std::size_t(index)].has_value())
            return index;
    return -1;
}

void TCreateThumb::HandOver()
{
    if (!grid_)
        RequestStop();
    QElapsedTimer clock;
    clock.start();
    const auto inBudget = [&] { return !stop_ && clock.nsecsElapsed() < HandOverBudgetNs; };
    // Cells placed ahead of their picture are in or near the view: theirs first.
    while (inBudget()) {
        std::optional<TThumbResult> result;
        int index = 0;
        {
            const std::lock_guard lock(shared_->mutex);
            if (shared_->late.empty())
                break;
            index = shared_->late.back();
            shared_->late.pop_back();
            result.swap(shared_->results[std::size_t(index)]);
        }
        HandOne(index, *std::move(result));
    }
    const int count = static_cast<int>(files_.size());
    int placeUpTo = -1;
    while (inBudget() && joined_ < count) {
        std::optional<TThumbResult> result;
        {
            const std::lock_guard lock(shared_->mutex);
            result.swap(shared_->results[std::size_t(joined_)]);
            if (!result) {
                if (joined_ > placeUpTo)
                    placeUpTo = ReadyInViewAhead();
                if (joined_ > placeUpTo)
                    break;
                shared_->placed[std::size_t(joined_)] = 1;
            }
        }
        const int index = joined_++;
        if (result) {
            HandOne(index, *std::move(result));
        } else {
            TThumbResult later;
            later.Pending = true;
            sink_->ThumbReady(this, index, files_[std::size_t(index)], std::move(later));
        }
    }
}

void TCreateThumb::HandOne(int index, TThumbResult&& result)
{
    ++handed_;
    --outstanding_;
    sink_->ThumbReady(this, index, files_[std::size_t(index)], std::move(result));
}

bool TCreateThumb::Listed()
{
    // Found here: a folder of many thousand files would hold the GUI thread.
    const std::vector<TFile> samples = OnePerExtension(files_);
    bool going = false;
    QMetaObject::invokeMethod(
        this,
        [&] {
            if (!grid_)
                RequestStop();
            if (stop_)
                return;
            sink_->FilesListed(this, static_cast<int>(files_.size()), samples);
            going = true;
        },
        Qt::BlockingQueuedConnection);
    return going;
}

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
