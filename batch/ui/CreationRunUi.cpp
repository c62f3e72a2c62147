/*
 * Passes the batch run's questions and progress on to the dialog: questions are put together from
 * the dialog's texts and asked through its Prompts, and the stop flag is read back from it. The
 * one state kept here is the reason of a failure.
 */
#include "batch/ui/CreationRunUi.h"

#include "batch/ui/BatchDialog.h"

#include <QCoreApplication>

bool TCreationRunUi::AskCreateFolder(const QString& folder)
{
    const QString text = dialog_.Text(QStringLiteral("Dir")) + folder + dialog_.Text(QStringLiteral("NotExist")) +
                         QLatin1Char('\n') + dialog_.Text(QStringLiteral("WanaCreate"));
    return dialog_.Prompts.AskOkCancel(text);
}

TOverwriteAnswer TCreationRunUi::AskOverwrite(const QString& path, bool offerAll)
{
    const QString text = dialog_.Text(QStringLiteral("TheFile")) + path + dialog_.Text(QStringLiteral("Already"));
    return dialog_.Prompts.AskOverwrite(text, offerAll);
}

// Asks without the "to all" buttons, and only a plain Yes lets the source be replaced.
bool TCreationRunUi::AskReplaceSource(const QString& path)
{
    const QString text = dialog_.Text(QStringLiteral("TheFile")) + path + dialog_.Text(QStringLiteral("IsSource"));
    return dialog_.Prompts.AskOverwrite(text, false) == TOverwriteAnswer::Yes;
}

void TCreationRunUi::RunStarted(int total) { dialog_.StartRun(total); }

void TCreationRunUi::ShowStatus(const QString& text) { dialog_.ShowFile(text); }

void TCreationRunUi::ReportFailure(const TBatchItem&, const TFileOutcome& outcome)
{
    // The first reason that is not empty stays: if files 2 and 5 fail, the one from file 2 is
    // kept.
    if (outcome.Status == TFileStatus::Failed && failure_.isEmpty())
        failure_ = outcome.Reason;
}

void TCreationRunUi::ShowProgress(int done, int)
{
    dialog_.StepProgress(done);
    // Repaints, and the Cancel button's click, between two files.
    QCoreApplication::processEvents();
}

bool TCreationRunUi::StopRequested() { return dialog_.StopRequested(); }
