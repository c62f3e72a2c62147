// What a kind of run (thumbnails, convert, resize, or any later one) gives
// the runners: the paths an item touches and how to handle one item. The
// runners (one item after another, or over several workers) and the terminal
// or dialog behind TBatchUi know nothing else of it, so a new kind of run
// plugs in without touching them.
#pragma once

#include "batch/BatchTypes.h"

#include <QStringList>
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

class TBatchUi;

struct TRunSummary {
    int Total = 0;
    std::array<int, 4> Count{};  // files per TFileStatus
    bool Declined = false;       // the folder question was declined: nothing took place
    bool Completed = false;      // every file was handled (false when a failure ended the run)
    bool Stopped = false;        // the user stopped the run between two files
    QString EndedBy;             // the file whose failure ended the run (TFileOutcome::EndsRun)

    int Of(TFileStatus status) const { return Count[std::size_t(status)]; }
    // Every file written or kept.
    bool AllDone() const { return Completed && Of(TFileStatus::Skipped) == 0 && Of(TFileStatus::Failed) == 0; }
};

// What a failed file does to the run (a skipped file is no failure): end it;
// end it only when its output could not be written (the batch dialog); or go
// on (the command-line tool). Under each, a failure that ends the run
// (TFileOutcome::EndsRun) ends it.
enum class TFailurePolicy : std::uint8_t { StopAtFirst, GoOn, StopAtWriteFault };

class TRunEngine {
public:
    virtual ~TRunEngine() = default;

    // The destination must exist; when it does not, the user may be asked.
    // False: the run does not take place.
    virtual bool PrepareFolder() = 0;
    // The items of the run, given once before Begin.
    virtual void SetSources(const std::vector<TBatchItem>& items) = 0;
    // Once the sources are set, before anything is written: false and the
    // run does not take place (the user, asked, declined).
    virtual bool GoesAhead() { return true; }
    // The files an item reads or writes: items that share one are handled in
    // list order by one worker; items that share none may run side by side.
    virtual QStringList PathsOf(const TBatchItem& item) const = 0;
    // Progress set-up for Total items.
    virtual void Begin(int total) = 0;
    // One item from start to end, reports included. Safe to call from several
    // threads for items that share no path.
    virtual TFileOutcome Handle(const TBatchItem& item) = 0;
    // Reports the end of the run (a run may finish its work here) and sums it up.
    virtual TRunSummary End(bool completed, bool stopped = false) = 0;
};

// The counts and progress steps every kind of run reports the same way.
class TRunTally {
public:
    explicit TRunTally(TBatchUi& ui) : ui_(ui) {}

    void Begin(int total);
    // Shows the item's caption before its work.
    void Started(const TBatchItem& item);
    // Reports an item's outcome (Output: the file it wrote or kept) and steps the progress.
    void Report(const TBatchItem& item, const TFileOutcome& outcome, const QString& output);
    TRunSummary End(bool completed, bool stopped);

private:
    TBatchUi& ui_;
    int total_ = 0;
    std::atomic<int> done_{0};
    std::array<std::atomic<int>, 4> count_{};
};

// Summary with Item named as the file whose failure ended the run.
TRunSummary EndedBy(TRunSummary summary, const TBatchItem& item);

// The destination of a run: true when Folder is there, or when the user, asked,
// has it made (with its missing parents when Parents). False when the user
// declines; raises EDestinationError, with the system's reason, when it cannot
// be made (a file in its place, no permission) or written into, before any
// picture is read.
bool PrepareDestination(const QString& folder, TBatchUi& ui, bool parents);
// Raises EDestinationError when Folder, which is there, takes no new file:
// said once, before any picture is read, rather than once a file.
void RequireWritableFolder(const QString& folder);

// The whole run, one item after another in list order; the UI's stop request
// is honoured between items.
TRunSummary RunItems(TRunEngine& engine, const std::vector<TBatchItem>& items, TBatchUi& ui, TFailurePolicy policy);
