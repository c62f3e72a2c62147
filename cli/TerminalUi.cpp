#include "cli/TerminalUi.h"

#include "batch/BatchRun.h"

#include <cstdio>

TTerminalUi::TTerminalUi(TVerbosity verbosity) : verbosity_(verbosity), bar_(verbosity != TVerbosity::Quiet) {}

TOverwriteAnswer TTerminalUi::AskOverwrite(const QString& path, bool offerAll)
{
    const std::lock_guard lock(mutex_);
    if (!prompt_.Available()) {
        if (verbosity_ != TVerbosity::Quiet)
            PutLine(QStringLiteral("vignar-batch: kept \"%1\": it exists and there is no terminal to ask").arg(path));
        return TOverwriteAnswer::No;
    }
    bar_.Clear();
    const QString question = QStringLiteral("File \"%1\" already exists. Overwrite it? %2: ")
                                 .arg(path, offerAll ? QStringLiteral("[y]es, [n]o, [a]ll") : QStringLiteral("[y]es, [n]o"));
    QStringList answers{QStringLiteral("yes"), QStringLiteral("no")};
    if (offerAll)
        answers << QStringLiteral("all");
    const auto answer = prompt_.Ask(question, answers);
    bar_.Redraw();
    if (answer == QLatin1String("yes"))
        return TOverwriteAnswer::Yes;
    if (answer == QLatin1String("all"))
        return TOverwriteAnswer::All;
    return TOverwriteAnswer::No;
}

void TTerminalUi::ReportDone(const TBatchItem& item, TFileStatus status, const QString& output)
{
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

void TTerminalUi::Error(const QString& message)
{
    const std::lock_guard lock(mutex_);
    PutLine(QStringLiteral("vignar-batch: ") + message);
}

void TTerminalUi::PutLine(const QString& text, FILE* stream)
{
    bar_.Clear();
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
    std::fflush(stream);
    bar_.Redraw();
}
