/*
 * Measures elapsed milliseconds on a steady clock and raises a one-off delayed event and a
 * repeating tick. Each of the two runs on its own worker thread, which only sleeps and then posts
 * to a receiver object, so the handlers run in the thread that made the stopwatch, when its event
 * loop reaches them. Worker and posted events share one WorkerState, which outlives the worker, so
 * a late event can still see that it was cancelled.
 */
#include "base/Stopwatch.h"

#include <QObject>
#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// What a worker thread shares with the stopwatch and with the events it posts.
struct WorkerState {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;    // under mutex
    bool handled = false; // under mutex: the posted tick has run
    std::atomic<std::uint32_t> interval{0};
    bool detached = false; // the making thread's only
};
using Shared = std::shared_ptr<WorkerState>;

} // namespace

struct TChronos::Worker {
    Shared shared = std::make_shared<WorkerState>();
    std::thread thread;
};

namespace {

// Sleeps until `length` milliseconds of MilliClock have passed since `from`,
// or a stop is asked; true when the time has come. The wait is timed on the
// same steady clock, so it wakes within the millisecond.
template <typename Length>
bool WaitFor(std::unique_lock<std::mutex>& lock, WorkerState& shared, std::uint32_t from, Length length)
{
    // Time passed and length are worked out afresh after each wake, so early wakes do no harm and
    // a changed interval counts at once: with 400 ms passed, a new length of 500 leaves 100 to
    // wait.
    for (;;) {
        if (shared.stop)
            return false;
        const std::uint32_t passed = TChronos::MilliClock() - from;
        const std::uint32_t wanted = length();
        if (passed >= wanted)
            return true;
        shared.wake.wait_for(lock, std::chrono::milliseconds(wanted - passed));
    }
}

void WaitThread(const Shared& shared, std::uint32_t start, std::uint32_t delay, const std::function<void()>& post)
{
    std::unique_lock lock(shared->mutex);
    if (WaitFor(lock, *shared, start, [delay] { return delay; }))
        post();
}

// The interval runs from the end of the previous tick's handler.
void TickThread(const Shared& shared, const std::function<void()>& post)
{
    std::unique_lock lock(shared->mutex);
    for (;;) {
        const std::uint32_t from = TChronos::MilliClock();
        if (!WaitFor(lock, *shared, from, [&] { return shared->interval.load(); }))
            return;
        shared->handled = false;
        post();
        // No second tick is queued while one is pending, so a slow handler delays ticks rather
        // than piling them up.
        shared->wake.wait(lock, [&] { return shared->handled || shared->stop; });
    }
}

} // namespace

TChronos::TChronos() : receiver_(std::make_unique<QObject>()) {}

TChronos::~TChronos()
{
    // Both threads must be joined before the receiver goes, since they post to it through a plain
    // pointer.
    StopWorker(waiter_, true);
    StopWorker(ticker_, true);
    // Events still queued for the receiver go with it.
    receiver_.reset();
}

std::uint32_t TChronos::MilliClock()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // The count wraps after about 49.7 days. Unsigned differences stay right across one wrap: from
    // 4294967290 to 10 is 16 ms.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

void TChronos::Start()
{
    startTime_ = MilliClock();
    stopped_ = false;
    if (TimeBeforeEvent != 0)
        ArmDelayedEvent();
}

std::uint32_t TChronos::Stop()
{
    // A repeated call keeps the first stop time and returns the same result.
    if (!stopped_) {
        stopped_ = true;
        stopTime_ = MilliClock();
    }
    return stopTime_ - startTime_;
}

std::uint32_t TChronos::PastTime() const
{
    return (stopped_ ? stopTime_ : MilliClock()) - startTime_;
}

QString TChronos::StrPastTime() const
{
    return FormatPastTime(PastTime());
}

QString TChronos::FormatPastTime(std::uint32_t t)
{
    // Hours are not cut at 24. For example, 3725042 gives "01:02:05:042".
    return QString::asprintf("%.2u:%.2u:%.2u:%.3u", t / 3600000, t / 1000 % 3600 / 60, t / 1000 % 60, t % 1000);
}

bool TChronos::Waiting() const
{
    return waiter_ != nullptr;
}

bool TChronos::Ticking() const
{
    return ticker_ != nullptr;
}

void TChronos::StopWorker(std::unique_ptr<Worker>& worker, bool detach)
{
    if (!worker)
        return;
    // Silences an event already in the queue, which joining the thread cannot take back.
    if (detach)
        worker->shared->detached = true;
    {
        // Set under the mutex, so the worker cannot miss it between its check and its sleep;
        // released before the join, as the worker needs the mutex to finish.
        std::lock_guard lock(worker->shared->mutex);
        worker->shared->stop = true;
    }
    worker->shared->wake.notify_all();
    worker->thread.join();
    worker.reset();
}

void TChronos::ArmDelayedEvent()
{
    StopWorker(waiter_, true);
    waiter_ = std::make_unique<Worker>();
    const Shared shared = waiter_->shared;
    // The handler is copied here, so assigning OnTimeIsGone later does not affect an event already
    // armed.
    auto post = [this, receiver = receiver_.get(), shared, handler = OnTimeIsGone] {
        QMetaObject::invokeMethod(
            receiver, [this, shared, handler] {
                if (!shared->detached)
                    DeliverTimeIsGone(handler);
            },
            Qt::QueuedConnection);
    };
    waiter_->thread = std::thread(WaitThread, shared, startTime_, TimeBeforeEvent, std::function<void()>(post));
}

void TChronos::DeliverTimeIsGone(const TNotifyEvent& handler)
{
    // The wait thread has posted this as its last act; it is over.
    StopWorker(waiter_, false);
    if (handler)
        handler(*this);
}

void TChronos::SetEnable(bool enable)
{
    enable_ = enable;
    if (!enable)
        StopWorker(ticker_, true);
    else
        StartTicker();
}

void TChronos::StartTicker()
{
    StopWorker(ticker_, false);
    ticker_ = std::make_unique<Worker>();
    const Shared shared = ticker_->shared;
    shared->interval = interval_;
    auto post = [this, receiver = receiver_.get(), shared] {
        QMetaObject::invokeMethod(
            receiver, [this, shared] {
                // The handler runs without the mutex held, so it may itself disable the ticker or
                // change the interval.
                if (!shared->detached)
                    DeliverTick();
                {
                    std::lock_guard lock(shared->mutex);
                    shared->handled = true;
                }
                shared->wake.notify_all();
            },
            Qt::QueuedConnection);
    };
    ticker_->thread = std::thread(TickThread, shared, std::function<void()>(post));
}

void TChronos::DeliverTick()
{
    if (onTimer_)
        onTimer_(*this);
}

void TChronos::SetInterval(std::uint32_t interval)
{
    interval_ = interval;
    if (ticker_) {
        {
            std::lock_guard lock(ticker_->shared->mutex);
            ticker_->shared->interval = interval;
        }
        ticker_->shared->wake.notify_all();
    }
}

void TChronos::SetOnTimer(TNotifyEvent handler)
{
    // Read only on delivery, so a new handler also gets a tick already queued.
    onTimer_ = std::move(handler);
}
