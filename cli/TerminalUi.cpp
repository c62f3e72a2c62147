#include "TerminalUi.h"

#include "BatchRun.h"

#include <cstdio>

TOverwriteAnswer TTerminalUi::AskOverwrite(const QString& path, bool offerAll)
{
    const std::lock_guard lock(mutex_);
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

void TTerminalUi::PutLine(const QString& text)
{
    bar_.Clear();
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    bar_.Redraw();
}
