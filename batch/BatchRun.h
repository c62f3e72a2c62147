// The batch run: thumbnails, convert or resize for a list of files, with the
// questions and reports going through TBatchUi. The batch dialog and the
// command-line tool both drive it.
#pragma once

#include "batch/BatchTypes.h"
#include "batch/ExistingFileRule.h"
#include "imaging/load/PictureForBox.h"

#include <QHash>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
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
    // The pictures the run reads: an output landing on one of them is asked about on its own.
    void SetSources(const std::vector<TBatchItem>& items);
    // Progress set-up for Total files.
    void Begin(int total);
    // One file from start to end: status text, the work, the report of a
    // skipped or failed file (or of one written or kept), the progress step.
    // Safe to call from several threads for files that share no source or
    // output path. A file whose output an earlier file of the run already
    // wrote or kept fails (SharedOutputReason), unless Replace is Yes: then
    // the last one wins, files sharing a path being handled in list order.
    TFileOutcome Handle(const TBatchItem& item);
    // Reports the end of the run and sums it up; Stopped: the user ended it.
    TRunSummary End(bool completed, bool stopped = false);

    // The output path of an item.
    QString OutputPathOf(const TBatchItem& item) const;
    // The work on one file, without reports: written, kept, skipped or failed.
    TFileOutcome Process(const TBatchItem& item);

private:
    std::optional<QString> SharedOutput(const TBatchItem& item, const QString& output);
    void NoteGiven(const TBatchItem& item, const QString& output);
    TLoadOptions LoadOptions() const;
    TFileOutcome MakePicture(const TBatchItem& item);
    TFileOutcome Convert(const TBatchItem& item);
    TFileOutcome Write(TPicture& target, const QString& path, const QString& source);

    TBatchSettings settings_;
    TBatchUi& ui_;
    TExistingFileRule rule_;
    std::mutex givenMutex_;
    QHash<QString, QString> givenBy_;  // PathKey of an output written or kept -> its source
    int total_ = 0;
    std::atomic<int> done_{0};
    std::array<std::atomic<int>, 4> count_{};
};

// Why LaterSource fails: FirstSource gave its output earlier in the run.
QString SharedOutputReason(const QString& firstSource, const QString& laterSource, const QString& output);

// The whole run, one file after another in list order; the UI's stop request
// is honoured between files.
TRunSummary RunBatch(const TBatchSettings& settings, const std::vector<TBatchItem>& items, TBatchUi& ui,
                     TFailurePolicy policy);
