// The grid's worker threads, one per core, and the pictures they make for
// cells already in the grid (brought back into view, or replacing a
// stand-in). Shared by the grid and its loaders, so it outlives either.
#pragma once

#include "grid/ThumbMaker.h"

#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class TThumbJobs {
public:
    // Higher runs first.
    enum : int { RefinePriority = 0, FolderPriority = 1, InViewPriority = 2 };

    TThumbJobs();
    // Waits for the jobs already running; queued ones are dropped.
    ~TThumbJobs();
    TThumbJobs(const TThumbJobs&) = delete;
    TThumbJobs& operator=(const TThumbJobs&) = delete;

    void SetThreadPriority(QThread::Priority priority) { pool_.setThreadPriority(priority); }
    int Workers() const { return pool_.maxThreadCount(); }
    // The workers give way to the GUI thread, which hands their pictures over.
    void Start(std::function<void()> job, int priority);

    struct TDone {
        int Generation = 0;
        int Index = -1;
        TThumbResult Thumb;
    };
    // Makes the picture of cell Index on a worker, unless the grid has moved
    // on from Generation by then; the result waits for TakeDone.
    void Request(int generation, int index, int priority, std::function<TThumbResult()> make);
    std::vector<TDone> TakeDone();
    // Requests not yet taken.
    int Outstanding() const;

    // The load the grid shows now; requests of older ones are skipped.
    std::atomic<int> Generation{0};
    // Files before this index are in or above the view: a load makes their
    // pictures at once, the others may wait until they show.
    std::atomic<int> WantedEnd{0};
    // The indexes the grid's view shows (their cells need not exist yet):
    // a load makes these next.
    std::atomic<int> ViewFirst{0};
    std::atomic<int> ViewEnd{0};

private:
    QThreadPool pool_;
    mutable std::mutex mutex_;
    std::vector<TDone> done_;
    int outstanding_ = 0;
};
