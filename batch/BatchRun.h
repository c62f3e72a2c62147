// The batch run: thumbnails, convert or resize for a list of files, with the
// questions and reports going through TBatchUi. The batch dialog and the
// command-line tool both drive it.
#pragma once

#include "BatchTypes.h"
#include "ExistingFileRule.h"
#include "PictureForBox.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

class TBatchUi;
class TPicture;

struct TRunSummary {
    int Total = 0;
    std::array<int, 4> Count{};  // files per TFileStatus
    bool Declined = false;       // the folder question was declined: nothing took place
    bool Completed = false;      // every file was handled (false when a failure ended the run)
    bool Stopped = false;        // the user stopped the run between two files

    int Of(TFileStatus status) const { return Count[std::size_t(status)]; }
    // Every file written or kept.
    bool AllDone() const { return Completed && Of(TFileStatus::Skipped) == 0 && Of(TFileStatus::Failed) == 0; }
};

// The batch dialog ends a run at the first failure (a skipped file is no
// failure); the command-line tool reports it and goes on.
enum class TFailurePolicy : std::uint8_t { StopAtFirst, GoOn };

class TBatchRun {
public:
    TBatchRun(const TBatchSettings& settings, TBatchUi& ui);

    const TBatchSettings& Settings() const { return settings_; }

    // The destination folder must exist; when it does not, the user is asked
    // and on yes it is created (one level; a failed creation shows at the
    // first write). False when the user declines: the run does not take place.
    bool PrepareFolder();
    // Progress set-up for Total files.
    void Begin(int total);
    // One file from start to end: status text, the work, the report of a
    // skipped or failed file, the progress step. Safe to call from several
    // threads for files that share no source or output path.
    TFileOutcome Handle(const TBatchItem& item);
    // Reports the end of the run and sums it up; Stopped: the user ended it.
    TRunSummary End(bool completed, bool stopped = false);

    // The output path of an item.
    QString OutputPathOf(const TBatchItem& item) const;
    // The work on one file, without reports: written, kept, skipped or failed.
    TFileOutcome Process(const TBatchItem& item);

private:
    TLoadOptions LoadOptions() const;
    TFileOutcome MakePicture(const TBatchItem& item);
    TFileOutcome Convert(const TBatchItem& item);
    TFileOutcome Write(TPicture& target, const QString& path);

    TBatchSettings settings_;
    TBatchUi& ui_;
    TExistingFileRule rule_;
    int total_ = 0;
    std::atomic<int> done_{0};
    std::array<std::atomic<int>, 4> count_{};
};

// The whole run, one file after another in list order; the UI's stop request
// is honoured between files.
TRunSummary RunBatch(const TBatchSettings& settings, const std::vector<TBatchItem>& items, TBatchUi& ui,
                     TFailurePolicy policy);
