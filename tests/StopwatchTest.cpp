// The stopwatch: its texts, Stop, the delayed event and the ticking, and
// that no event outlives a cancellation or the stopwatch itself; a long
// run's time left. Bounds on
// time are generous and one-sided: an event never comes early, and it comes
// within seconds.
#include "base/Stopwatch.h"
#include "base/TimeLeft.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Handles events until `done` holds or a long deadline passes.
template <typename Done>
bool PumpUntil(Done done, std::chrono::milliseconds limit = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

void PumpFor(std::chrono::milliseconds length)
{
    PumpUntil([] { return false; }, length);
}

} // namespace

TEST(Chronos, PastTimeTexts)
{
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "00:00:00:000"},
        {3723004, "01:02:03:004"},
        {59999, "00:00:59:999"},
        {360000000, "100:00:00:000"},
        {86399999, "23:59:59:999"},
    };
    for (const auto& [ms, text] : cases) {
        SCOPED_TRACE(ms);
        EXPECT_EQ(TChronos::FormatPastTime(ms), text);
    }
}

TEST(Chronos, StopFreezesTheElapsedTime)
{
    TChronos chronos;
    chronos.Start();
    std::this_thread::sleep_for(5ms);
    const std::uint32_t first = chronos.Stop();
    EXPECT_GE(first, 5u);
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(chronos.Stop(), first);
    EXPECT_EQ(chronos.PastTime(), first);
    EXPECT_EQ(chronos.StrPastTime(), TChronos::FormatPastTime(first));

    // A new start times afresh.
    chronos.Start();
    EXPECT_LT(chronos.PastTime(), 3600000u);
    std::this_thread::sleep_for(3ms);
    EXPECT_GE(chronos.Stop(), 3u);
}

TEST(Chronos, DelayedEventComesOnceAfterTheDelay)
{
    TChronos chronos;
    int events = 0;
    std::uint32_t seenAt = 0;
    chronos.OnTimeIsGone = [&](TChronos& sender) {
        EXPECT_EQ(&sender, &chronos);
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        seenAt = sender.PastTime();
        ++events;
    };
    chronos.TimeBeforeEvent = 60;
    chronos.Start();
    EXPECT_TRUE(chronos.Waiting());
    ASSERT_TRUE(PumpUntil([&] { return events > 0; }));
    EXPECT_GE(seenAt, 60u);
    PumpFor(150ms);
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(chronos.Waiting());
}

TEST(Chronos, StartAgainReplacesTheArmedEvent)
{
    TChronos chronos;
    int events = 0;
    std::uint32_t seenAt = 0;
    chronos.OnTimeIsGone = [&](TChronos& sender) {
        seenAt = sender.PastTime();
        ++events;
    };
    chronos.TimeBeforeEvent = 1;
    chronos.Start();
    // Let the first arming post its event, then cancel it before it is handled.
    std::this_thread::sleep_for(30ms);
    chronos.TimeBeforeEvent = 80;
    chronos.Start();
    ASSERT_TRUE(PumpUntil([&] { return events > 0; }));
    EXPECT_GE(seenAt, 80u);
    PumpFor(150ms);
    EXPECT_EQ(events, 1);
}

TEST(Chronos, NoDelayNoEventNoThread)
{
    TChronos chronos;
    int events = 0;
    chronos.OnTimeIsGone = [&](TChronos&) { ++events; };
    chronos.Start();
    EXPECT_FALSE(chronos.Waiting());
    PumpFor(50ms);
    EXPECT_EQ(events, 0);
}

TEST(Chronos, TicksRepeatUntilDisabled)
{
    TChronos chronos;
    int ticks = 0;
    chronos.SetOnTimer([&](TChronos& sender) {
        EXPECT_EQ(&sender, &chronos);
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        ++ticks;
    });
    chronos.SetInterval(5);
    chronos.SetEnable(true);
    EXPECT_TRUE(chronos.Ticking());
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }));
    chronos.SetEnable(false);
    EXPECT_FALSE(chronos.Ticking());
    const int seen = ticks;
    PumpFor(100ms);
    EXPECT_EQ(ticks, seen);
}

TEST(Chronos, NewIntervalWakesTheTicker)
{
    TChronos chronos;
    int ticks = 0;
    chronos.SetOnTimer([&](TChronos&) { ++ticks; });
    chronos.SetInterval(3600000);
    chronos.SetEnable(true);
    PumpFor(20ms);
    EXPECT_EQ(ticks, 0);
    chronos.SetInterval(2);
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 2; }));
}

TEST(Chronos, HandlerMayStopTheTicking)
{
    TChronos chronos;
    int ticks = 0;
    chronos.SetOnTimer([&](TChronos& sender) {
        ++ticks;
        sender.SetEnable(false);
    });
    chronos.SetInterval(1);
    chronos.SetEnable(true);
    ASSERT_TRUE(PumpUntil([&] { return ticks > 0; }));
    PumpFor(50ms);
    EXPECT_EQ(ticks, 1);
}

// Events already posted by the workers are dropped when their worker is
// detached, or the stopwatch destroyed, before they are handled.
TEST(Chronos, NoEventAfterDetachOrDestruction)
{
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "detached");
        int events = 0;
        auto count = [&](TChronos&) { ++events; };
        auto chronos = std::make_unique<TChronos>();
        chronos->OnTimeIsGone = count;
        chronos->TimeBeforeEvent = 1;
        chronos->SetOnTimer(count);
        chronos->SetInterval(1);
        chronos->SetEnable(true);
        chronos->Start();
        // Both workers post their event meanwhile; nothing handles it yet.
        std::this_thread::sleep_for(30ms);
        if (destroy) {
            chronos.reset();
        } else {
            chronos->SetEnable(false);
            chronos->TimeBeforeEvent = 3600000;
            chronos->Start();
        }
        PumpFor(50ms);
        EXPECT_EQ(events, 0);
    }
}

// A long run's time left: none until the pace is known, rounded as a person
// says it.
TEST(TimeLeft, FromThePaceSoFar)
{
    struct Row {
        qint64 elapsedMs;
        int done, total;
        const char* text;
    };
    const Row rows[] = {
        {60000, 1, 10, ""},  // one file: the start's cost still in it
        {4000, 4, 10, ""},  // too soon
        {60000, 10, 10, ""},  // done
        {6000, 3, 4, "5 s"},
        {10000, 2, 9, "35 s"},
        {10000, 2, 14, "1 min"},
        {60000, 10, 130, "12 min"},
        {60000, 2, 300, "2 h 29 min"},
        {60000, 10, 1250, "2 h 04 min"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(TimeLeft(row.elapsedMs, row.done, row.total), QString(row.text));
    }
}
