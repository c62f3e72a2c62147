// A stopwatch in milliseconds that can also raise an event once after a delay
// and an event at a regular interval, each timed by a worker thread.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QObject;

// Events run on the thread that made the stopwatch (the GUI thread), from its
// event loop; none runs once the stopwatch is destroyed (which must not happen
// inside one of its own handlers). The workers never spin: they sleep in
// timed waits until the next millisecond that matters.
class TChronos {
public:
    using TNotifyEvent = std::function<void(TChronos& sender)>;

    TChronos();
    ~TChronos();
    TChronos(const TChronos&) = delete;
    TChronos& operator=(const TChronos&) = delete;

    // Starts a new timing (also after Stop: a stopped watch would otherwise
    // report the time from the new start back to the old stop); when
    // TimeBeforeEvent is not 0, (re)arms the delayed event, cancelling one
    // armed before.
    void Start();
    // Freezes the elapsed time (only the first call does) and returns it.
    std::uint32_t Stop();
    // Elapsed milliseconds since Start, frozen by Stop.
    std::uint32_t PastTime() const;
    // PastTime as "hh:mm:ss:mmm" (hours take more digits from 100 on).
    QString StrPastTime() const;
    static QString FormatPastTime(std::uint32_t milliseconds);

    // Delay after Start at which OnTimeIsGone is raised once; 0: no event.
    // Both take effect at the next Start.
    std::uint32_t TimeBeforeEvent = 0;
    TNotifyEvent OnTimeIsGone;

    // Periodic ticking: OnTimer runs every Interval milliseconds, counted from
    // the end of the previous tick's handler. Setting Enable to true again
    // restarts the ticking; false stops it and no tick is delivered after.
    bool Enable() const { return enable_; }
    void SetEnable(bool enable);
    std::uint32_t Interval() const { return interval_; }
    // A running ticker uses the new interval from its next comparison.
    void SetInterval(std::uint32_t interval);
    // A running ticker uses the new handler from its next tick.
    void SetOnTimer(TNotifyEvent handler);
    const TNotifyEvent& OnTimer() const { return onTimer_; }

    // Milliseconds of a steady clock, cut to 32 bits; differences are taken
    // modulo 2^32 so they stay right across a wrap.
    static std::uint32_t MilliClock();

    // Whether a delayed event is armed and not yet raised (or cancelled).
    bool Waiting() const;
    bool Ticking() const;

private:
    struct Worker;

    // Asks the worker to stop and waits for its thread (a worker never waits
    // for this thread once asked); a detached worker's pending event is
    // dropped.
    static void StopWorker(std::unique_ptr<Worker>& worker, bool detach);
    void ArmDelayedEvent();
    void StartTicker();
    void DeliverTimeIsGone(const TNotifyEvent& handler);
    void DeliverTick();

    std::uint32_t startTime_ = 0;
    std::uint32_t stopTime_ = 0;
    bool stopped_ = false;
    bool enable_ = false;
    std::uint32_t interval_ = 1000;
    TNotifyEvent onTimer_;
    // Receives the events posted by the workers; lives on the making thread.
    std::unique_ptr<QObject> receiver_;
    std::unique_ptr<Worker> waiter_;
    std::unique_ptr<Worker> ticker_;
};
