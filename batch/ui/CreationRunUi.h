// The batch core's questions and reports in the batch dialog: message boxes
// through the dialog's prompts, progress in its status bar, events processed
// after each file.
#pragma once

#include "batch/BatchUi.h"

#include <QString>

class TfrmCreation;

class TCreationRunUi : public TBatchUi {
public:
    explicit TCreationRunUi(TfrmCreation& dialog) : dialog_(dialog) {}

    bool AskCreateFolder(const QString& folder) override;
    TOverwriteAnswer AskOverwrite(const QString& path, bool offerAll) override;
    // Yes or No only.
    bool AskReplaceSource(const QString& path) override;
    void RunStarted(int total) override;
    void ShowStatus(const QString& text) override;
    // Skipped files go unreported; a failure's reason is kept for the error box.
    void ReportFailure(const TBatchItem& item, const TFileOutcome& outcome) override;
    void ShowProgress(int done, int total) override;
    bool StopRequested() override;

    const QString& Failure() const { return failure_; }

private:
    TfrmCreation& dialog_;
    QString failure_;
};
