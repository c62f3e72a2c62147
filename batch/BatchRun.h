// The batch run: thumbnails, convert or resize for a list of files, with the
// questions and reports going through TBatchUi. The batch dialog and the
// command-line tool both drive it.
#pragma once

#include "batch/BatchTypes.h"
#include "batch/ExistingFileRule.h"
#include "batch/RunEngine.h"
#include "imaging/load/PictureForBox.h"

#include <QHash>
#include <mutex>
#include <optional>
#include <vector>

class TBatchUi;
class TBitmap;
class TPicture;

class TBatchRun final : public TRunEngine {
public:
    TBatchRun(const TBatchSettings& settings, TBatchUi& ui);

    const TBatchSettings& Settings() const { return settings_; }

    // The destination folder must exist; when it does not, the user is asked
    // and on yes it is created (one level; a failed creation shows at the
    // first write). False when the user declines: the run does not take place.
    bool PrepareFolder() override;
    // The pictures the run reads: an output landing on one of them is asked about on its own.
    void SetSources(const std::vector<TBatchItem>& items) override;
    // An item's source and output.
    QStringList PathsOf(const TBatchItem& item) const override;
    // Progress set-up for Total files.
    void Begin(int total) override;
    // One file from start to end: status text, the work, the report of a
    // skipped or failed file (or of one written or kept), the progress step.
    // Safe to call from several threads for files that share no source or
    // output path. A file whose output an earlier file of the run already
    // wrote or kept fails (SharedOutputReason), unless Replace is Yes: then
    // the last one wins, files sharing a path being handled in list order.
    TFileOutcome Handle(const TBatchItem& item) override;
    // Reports the end of the run and sums it up; Stopped: the user ended it.
    TRunSummary End(bool completed, bool stopped = false) override;

    // The output path of an item.
    QString OutputPathOf(const TBatchItem& item) const;
    // The work on one file, without reports: written, kept, skipped or failed.
    TFileOutcome Process(const TBatchItem& item);

private:
    std::optional<QString> SharedOutput(const TBatchItem& item, const QString& output);
    void NoteGiven(const TBatchItem& item, const QString& output);
    TLoadOptions LoadOptions() const;
    int ResizeWidth(const TBitmap& picture) const;
    int ResizeHeight(const TBitmap& picture) const;
    TFileOutcome MakePicture(const TBatchItem& item);
    TFileOutcome Convert(const TBatchItem& item);
    TFileOutcome Write(TPicture& target, const QString& path, const QString& source);

    TBatchSettings settings_;
    TBatchUi& ui_;
    TExistingFileRule rule_;
    std::mutex givenMutex_;
    QHash<QString, QString> givenBy_;  // PathKey of an output written or kept -> its source
    TRunTally tally_;
};

// Why LaterSource fails: FirstSource gave its output earlier in the run.
QString SharedOutputReason(const QString& firstSource, const QString& laterSource, const QString& output);

// The whole run of these settings, one file after another in list order.
TRunSummary RunBatch(const TBatchSettings& settings, const std::vector<TBatchItem>& items, TBatchUi& ui,
                     TFailurePolicy policy);
