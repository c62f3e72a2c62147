// The batch run's questions and reports on the terminal: a progress bar and
// one line per failed file on standard error, overwrite questions on the
// terminal, and with Verbose one line per file written or kept on standard
// output. Safe to use from several threads.
#pragma once

#include "batch/BatchUi.h"
#include "batch/RunEngine.h"
#include "cli/CliOptions.h"
#include "cli/ProgressBar.h"
#include "cli/TerminalPrompt.h"

#include <cstdio>
#include <mutex>

// "9 written, 2 kept, 1 failed": files skipped as no picture and inputs that
// could not be handled count as failed; a stopped run begins "stopped, 4 of
// 16 left: ".
QString RunSummaryText(const TRunSummary& summary, int unusable);

class TTerminalUi : public TBatchUi {
public:
    explicit TTerminalUi(TVerbosity verbosity = TVerbosity::Normal);

    // The tool creates its folder itself before the run.
    bool AskCreateFolder(const QString&) override { return true; }
    // Without a terminal the file is kept, and a line on standard error says so.
    TOverwriteAnswer AskOverwrite(const QString& path, bool offerAll) override;
    // The tool never replaces a picture it reads; a line on standard error
    // says why it was kept.
    bool AskReplaceSource(const QString& path) override;
    void ReportDone(const TBatchItem& item, TFileStatus status, const QString& output) override;
    void RunStarted(int total) override;
    void ReportFailure(const TBatchItem& item, const TFileOutcome& outcome) override;
    void ShowProgress(int done, int total) override;
    void RunEnded(const TRunSummary& summary) override;
    // Ctrl-C or SIGTERM came (StopOnInterrupt).
    bool StopRequested() override;

    // The run's counts on standard error, unless Quiet, after the line naming
    // the file whose failure ended the run, if one did. Unusable: inputs that
    // never reached the run.
    void Summarize(const TRunSummary& summary, int unusable);
    // A message line of the tool on standard error.
    void Error(const QString& message);
    // The same, unless Quiet.
    void Note(const QString& message);
    // A line on standard output.
    void Print(const QString& line);
    // Whether an overwrite question can be put.
    bool CanAsk();

private:
    void PutLine(const QString& text, FILE* stream = stderr);

    TVerbosity verbosity_;

    std::mutex mutex_;
    TProgressBar bar_;
    TTerminalPrompt prompt_;
};
