// A batch run on a thread of its own, so that the window stays live while a
// file is made (a gallery picture's files take seconds): the window's thread
// keeps handling its events, and the run's questions and reports reach the
// dialog there, one at a time, the run waiting for each.
#pragma once

#include "batch/BatchUi.h"
#include "batch/RunEngine.h"

#include <QObject>
#include <functional>

// Made on the window's thread: its calls, from any thread, are made on that
// thread to Target.
class TForwardedUi final : public TBatchUi {
public:
    explicit TForwardedUi(TBatchUi& target) : target_(target) {}

    bool AskCreateFolder(const QString& folder) override;
    TOverwriteAnswer AskOverwrite(const QString& path, bool offerAll) override;
    bool AskReplaceSource(const QString& path) override;
    bool AskGoOn(const QString& question) override;
    void RunStarted(int total) override;
    void ShowStatus(const QString& text) override;
    void ReportFailure(const TBatchItem& item, const TFileOutcome& outcome) override;
    void ReportDone(const TBatchItem& item, TFileStatus status, const QString& output) override;
    void ShowProgress(int done, int total) override;
    void RunEnded(const TRunSummary& summary) override;
    bool StopRequested() override;

private:
    void OnWindowThread(const std::function<void()>& call);

    TBatchUi& target_;
    QObject context_;  // lives on the window's thread
};

// Work on a thread of its own while this thread handles its events; returns
// its summary or raises what it raised.
TRunSummary RunOffThread(const std::function<TRunSummary()>& work);
