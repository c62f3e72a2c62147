/*
 * Runs jobs on a thread pool by priority and keeps finished pictures under a mutex until TakeDone
 * collects them. Request raises the outstanding count before queuing, and TakeDone lowers it by
 * what it returns.
 */
#include "grid/ThumbJobs.h"

#include "base/ThreadShare.h"
#include "base/UsableCores.h"

TThumbJobs::TThumbJobs()
{
    pool_.setMaxThreadCount(UsableCores());
    // Idle workers end soon: a grid that is not loading costs no threads.
    pool_.setExpiryTimeout(2000);
}

TThumbJobs::~TThumbJobs()
{
    pool_.clear();
    // Jobs use mutex_ and done_, which are destroyed before pool_, so they must have ended here.
    pool_.waitForDone();
}

void TThumbJobs::Start(std::function<void()> job, int priority)
{
    pool_.start(
        [job = std::move(job)] {
            YieldToWindowThread();
            job();
        },
        priority);
}

void TThumbJobs::Request(int generation, int index, int priority, std::function<TThumbResult()> make)
{
    {
        const std::lock_guard lock(mutex_);
        ++outstanding_;
    }
    Start(
        [this, generation, index, make = std::move(make)] {
            TDone done{generation, index, {}};
            // A stale request still delivers an empty result, so that the outstanding count comes
            // down.
            if (Generation == generation)
                done.Thumb = make();
            const std::lock_guard lock(mutex_);
            done_.push_back(std::move(done));
        },
        priority);
}

std::vector<TThumbJobs::TDone> TThumbJobs::TakeDone()
{
    const std::lock_guard lock(mutex_);
    std::vector<TDone> taken;
    taken.swap(done_);
    // With 5 outstanding and 3 done, 2 remain.
    outstanding_ -= static_cast<int>(taken.size());
    return taken;
}

int TThumbJobs::Outstanding() const
{
    const std::lock_guard lock(mutex_);
    return outstanding_;
}
