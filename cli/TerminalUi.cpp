/*
 * Brings the reports and questions of a run onto one terminal without mixing them. The public
 * methods that print, ask or draw take one mutex, and message lines go through PutLine, which
 * lifts the progress bar and puts it back. The bar is drawn from the start of the run, follows its
 * progress and is finished at its end, after which lines print without it. Stop requests come from
 * the caught signal and need no lock.
 */
#include "cli/TerminalUi.h"

#include "batch/BatchRun.h"
#include "cli/Interrupt.h"

#include <cstdio>

namespace {

QString OverwriteQuestion(const QString& path, bool offerAll)
{
    // Both values go in with one arg call, so a "%2" within the path stays as it is.
    return QStringLiteral("File \"%1\" already exists. Overwrite it? %2: ")
        .arg(path, offerAll ? QStringLiteral("[y]es, [n]o, [Y]es to all, [N]o to all") : QStringLiteral("[y]es, [n]o"));
}

// y and n answer for this file; Y (or "all") and N (or "none") for every
// later one too, when offered. In the order of OverwriteMeanings.
std::vector<TPromptAnswer> OverwriteAnswers(bool offerAll)
{
    std::vector<TPromptAnswer> answers{{QStringLiteral("yes"), QStringLiteral("y")},
                                       {QStringLiteral("no"), QStringLiteral("n")}};
    if (offerAll) {
        answers.push_back({QStringLiteral("all"), QStringLiteral("Y")});
        answers.push_back({QStringLiteral("none"), QStringLiteral("N")});
    }
    return answers;
}

// Indexed by the position Ask returns, so the order must match the list above; without the offer
// for all files only the first two can be reached.
constexpr TOverwriteAnswer OverwriteMeanings[] = {TOverwriteAnswer::Yes, TOverwriteAnswer::No, TOverwriteAnswer::All,
                                                  TOverwriteAnswer::NoToAll};

// The failure of EndedBy was reported with its reason; this says what it did to the run.
QString EndedRunText(const TRunSummary& summary)
{
    int handled = 0;
    for (int count : summary.Count)
        handled += count;
    return QStringLiteral("run ended at \"%1\": the destination takes no more files; %2 of %3 files not handled")
        .arg(summary.EndedBy)
        .arg(summary.Total - handled)
        .arg(summary.Total);
}

}  // namespace

QString RunSummaryText(const TRunSummary& summary, int unusable)
{
    // Unusable inputs add to the failures but not to the handled items, since they are not in
    // Total. With 16 items, 9 written, 2 kept, 1 failed and 1 unusable, a stopped run reads
    // "stopped, 4 of 16 left: 9 written, 2 kept, 2 failed".
    const int failed = summary.Of(TFileStatus::Failed) + summary.Of(TFileStatus::Skipped) + unusable;
    const int handled = summary.Of(TFileStatus::Written) + summary.Of(TFileStatus::Kept) + summary.Of(TFileStatus::Failed)
                        + summary.Of(TFileStatus::Skipped);
    const QString stopped = summary.Stopped
                                ? QStringLiteral("stopped, %1 of %2 left: ").arg(summary.Total - handled).arg(summary.Total)
                                : QString();
    return stopped + QStringLiteral("%1 written, %2 kept, %3 failed")
                         .arg(summary.Of(TFileStatus::Written))
                         .arg(summary.Of(TFileStatus::Kept))
                         .arg(failed);
}

TTerminalUi::TTerminalUi(TVerbosity verbosity) : verbosity_(verbosity), bar_(verbosity != TVerbosity::Quiet) {}

TOverwriteAnswer TTerminalUi::AskOverwrite(const QString& path, bool offerAll)
{
    // Held while the user thinks: other threads' lines and progress wait, so nothing is printed
    // into the question and only one is open at a time.
    const std::lock_guard lock(mutex_);
    // The prompt is asked directly because CanAsk takes the same mutex, which is not recursive.
    if (!prompt_.Available()) {
        if (verbosity_ != TVerbosity::Quiet)
            PutLine(QStringLiteral("vignar-batch: kept \"%1\": it exists and there is no terminal to ask").arg(path));
        return TOverwriteAnswer::No;
    }
    bar_.Clear();
    const auto answer = prompt_.Ask(OverwriteQuestion(path, offerAll), OverwriteAnswers(offerAll));
    bar_.Redraw();
    // No answer (the end of the terminal's input) keeps the file.
    return answer ? OverwriteMeanings[*answer] : TOverwriteAnswer::No;
}

bool TTerminalUi::AskReplaceSource(const QString& path)
{
    const std::lock_guard lock(mutex_);
    if (verbosity_ != TVerbosity::Quiet)
        PutLine(QStringLiteral("vignar-batch: kept \"%1\": it is one of the pictures this run reads, which are never replaced")
                    .arg(path));
    return false;
}

void TTerminalUi::ReportDone(const TBatchItem& item, TFileStatus status, const QString& output)
{
    // Read before locking: the verbosity is set in the constructor and does not change afterwards.
    if (verbosity_ != TVerbosity::Verbose)
        return;
    const std::lock_guard lock(mutex_);
    const QString line = status == TFileStatus::Written
                             ? QStringLiteral("written %1 (from %2)").arg(output, item.FullName)
                             : QStringLiteral("kept ") + output;
    PutLine(line, stdout);
}

bool TTerminalUi::CanAsk()
{
    // The first check may open the terminal and store its descriptors, so even this query needs
    // the lock.
    const std::lock_guard lock(mutex_);
    return prompt_.Available();
}

void TTerminalUi::Print(const QString& line)
{
    const std::lock_guard lock(mutex_);
    PutLine(line, stdout);
}

void TTerminalUi::RunStarted(int total)
{
    const std::lock_guard lock(mutex_);
    // This first bar starts the clock, so the time left is reckoned from the start of the run.
    bar_.Draw(0, total);
}

void TTerminalUi::ReportFailure(const TBatchItem& item, const TFileOutcome& outcome)
{
    const std::lock_guard lock(mutex_);
    PutLine(QStringLiteral("vignar-batch: %1: %2").arg(item.FullName, outcome.Reason));
}

void TTerminalUi::ShowProgress(int done, int total)
{
    const std::lock_guard lock(mutex_);
    bar_.Draw(done, total);
}

void TTerminalUi::RunEnded(const TRunSummary&)
{
    const std::lock_guard lock(mutex_);
    bar_.Finish();
}

// An atomic read without the mutex, so it answers at once even while a question holds the lock.
bool TTerminalUi::StopRequested() { return InterruptSignal() != 0; }

void TTerminalUi::Summarize(const TRunSummary& summary, int unusable)
{
    // Error locks the mutex itself, so it must be called before the lock below or the thread would
    // block on itself. This line appears even when Quiet.
    if (!summary.EndedBy.isEmpty())
        Error(EndedRunText(summary));
    const std::lock_guard lock(mutex_);
    if (verbosity_ != TVerbosity::Quiet)
        PutLine(QStringLiteral("vignar-batch: ") + RunSummaryText(summary, unusable));
}

void TTerminalUi::Note(const QString& message)
{
    if (verbosity_ != TVerbosity::Quiet)
        Error(message);
}

void TTerminalUi::Error(const QString& message)
{
    const std::lock_guard lock(mutex_);
    PutLine(QStringLiteral("vignar-batch: ") + message);
}

// The caller must hold the mutex; this method does not take it.
void TTerminalUi::PutLine(const QString& text, FILE* stream)
{
    bar_.Clear();
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
    // The bar is written straight to its descriptor, past the stream's buffer: without the flush a
    // line for standard output could come out after the redrawn bar and run into it.
    std::fflush(stream);
    bar_.Redraw();
}
