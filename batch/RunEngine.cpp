/*
 * Carries out a batch run one item after another and keeps its tally. RunItems drives an engine in
 * a fixed order: PrepareFolder, SetSources, GoesAhead, Begin, Handle for each item, then End.
 * Refusal at either question returns before Begin, so End is reached only by runs that began.
 * PrepareDestination settles the folder by exception or by answer, and TRunTally turns outcomes
 * into counts and UI reports.
 */
#include "batch/RunEngine.h"

#include "batch/BatchUi.h"

#include "base/Errors.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

void RequireWritableFolder(const QString& folder)
{
    // isWritable gives only a yes or no, so the reason text is taken from EACCES directly.
    if (!QFileInfo(folder).isWritable())
        throw EDestinationError(QStringLiteral("Cannot write into the folder \"%1\": %2")
                                    .arg(folder, QString::fromLocal8Bit(std::strerror(EACCES))));
}

bool PrepareDestination(const QString& folder, TBatchUi& ui, bool parents)
{
    if (QFileInfo(folder).isDir()) {
        RequireWritableFolder(folder);
        return true;
    }
    // A file of that name: no folder to make there, and nothing to ask.
    if (QFileInfo::exists(folder))
        throw EDestinationError(
            QStringLiteral("Cannot create the folder \"%1\": %2").arg(folder, QString::fromLocal8Bit(std::strerror(EEXIST))));
    if (!ui.AskCreateFolder(folder))
        return false;
    // Cleared so that an older error is not reported as the reason; if the attempt leaves it at 0,
    // ENOTDIR supplies the text.
    errno = 0;
    if (!(parents ? QDir().mkpath(folder) : QDir().mkdir(folder)) || !QFileInfo(folder).isDir())
        throw EDestinationError(QStringLiteral("Cannot create the folder \"%1\": %2")
                                    .arg(folder, QString::fromLocal8Bit(std::strerror(errno ? errno : ENOTDIR))));
    return true;
}

void TRunTally::Begin(int total)
{
    total_ = total;
    ui_.RunStarted(total);
}

void TRunTally::Started(const TBatchItem& item) { ui_.ShowStatus(item.Caption); }

void TRunTally::Report(const TBatchItem& item, const TFileOutcome& outcome, const QString& output)
{
    // The status value is the index, so TFileStatus must stay within the four counters.
    ++count_[std::size_t(outcome.Status)];
    if (outcome.Status == TFileStatus::Skipped || outcome.Status == TFileStatus::Failed)
        ui_.ReportFailure(item, outcome);
    else
        ui_.ReportDone(item, outcome.Status, output);
    // The atomic increment gives each caller its own step, though parallel callers may deliver
    // their steps out of order.
    ui_.ShowProgress(++done_, total_);
}

// Total comes from Begin, not from the counts: 5 items ended after 3 reports give Total 5 and
// counts adding up to 3.
TRunSummary TRunTally::End(bool completed, bool stopped)
{
    TRunSummary summary;
    summary.Total = total_;
    summary.Completed = completed;
    summary.Stopped = stopped;
    for (std::size_t i = 0; i < count_.size(); ++i)
        summary.Count[i] = count_[i];
    ui_.RunEnded(summary);
    return summary;
}

namespace {

bool StopsAt(const TFileOutcome& outcome, TFailurePolicy policy)
{
    if (outcome.Status != TFileStatus::Failed)
        return false;
    switch (policy) {
    case TFailurePolicy::StopAtFirst: return true;
    case TFailurePolicy::StopAtWriteFault: return outcome.WriteFault;
    case TFailurePolicy::GoOn: break;
    }
    return false;
}

}  // namespace

TRunSummary EndedBy(TRunSummary summary, const TBatchItem& item)
{
    summary.EndedBy = item.FullName;
    return summary;
}

TRunSummary RunItems(TRunEngine& engine, const std::vector<TBatchItem>& items, TBatchUi& ui, TFailurePolicy policy)
{
    TRunSummary declined;
    declined.Declined = true;
    if (!engine.PrepareFolder())
        return declined;
    engine.SetSources(items);
    if (!engine.GoesAhead())
        return declined;
    engine.Begin(int(items.size()));
    for (const TBatchItem& item : items) {
        // Tested before each item only, so a request made during the last one still ends as
        // completed.
        if (ui.StopRequested())
            return engine.End(false, true);
        const TFileOutcome outcome = engine.Handle(item);
        // Comes before the policy, so even GoOn stops here, and the summary names the file.
        if (outcome.EndsRun)
            return EndedBy(engine.End(false), item);
        if (StopsAt(outcome, policy))
            return engine.End(false);
    }
    return engine.End(true);
}
