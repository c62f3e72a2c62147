// The batch run's questions and reports on the terminal: a progress bar and
// one line per failed file on standard error, overwrite questions on the
// terminal. Safe to use from several threads.
#pragma once

#include "BatchUi.h"
#include "ProgressBar.h"
#include "TerminalPrompt.h"

#include <mutex>

class TTerminalUi : public TBatchUi {
public:
    // The tool creates its folder itself before the run.
    bool AskCreateFolder(const QString&) override { return true; }
    // Without a terminal the file is kept.
    TOverwriteAnswer AskOverwrite(const QString& path, bool offerAll) override;
    void RunStarted(int total) override;
    void ReportFailure(const TBatchItem& item, const TFileOutcome& outcome) override;
    void ShowProgress(int done, int total) override;
    void RunEnded(const TRunSummary& summary) override;

    // A message line of the tool on standard error.
    void Error(const QString& message);

private:
    void PutLine(const QString& text);

    std::mutex mutex_;
    TProgressBar bar_;
    TTerminalPrompt prompt_;
};
