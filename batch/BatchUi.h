// The questions and reports of a batch run. The batch dialog answers them with
// message boxes, the command-line tool on the terminal, tests with scripted answers.
// A run handled by several threads calls these from its workers: an
// implementation used so serialises them itself (the overwrite question is
// already put one at a time by the run).
#pragma once

#include "batch/BatchTypes.h"

#include <cstdint>

// All: yes to this file and every later one; NoToAll: no to them all.
enum class TOverwriteAnswer : std::uint8_t { Yes, No, All, NoToAll };

struct TRunSummary;

class TBatchUi {
public:
    virtual ~TBatchUi() = default;

    // The destination folder does not exist: true has it created and the run go on.
    virtual bool AskCreateFolder(const QString& folder) = 0;
    // The output file exists. All and NoToAll are offered only when OfferAll
    // is set; any answer but Yes or an offered All keeps the file.
    virtual TOverwriteAnswer AskOverwrite(const QString& path, bool offerAll) = 0;
    // The output file is one of the pictures the run reads: true replaces the
    // original. Put for each such file whatever the overwrite choice (an All
    // answered before does not cover it); without an answer the original stays.
    virtual bool AskReplaceSource(const QString& path)
    {
        (void)path;
        return false;
    }

    // Asked once before the run touches any file, when it would take away
    // what cannot be made again from the chosen pictures: false and nothing
    // takes place. Without a user to ask, the run goes on.
    virtual bool AskGoOn(const QString& question)
    {
        (void)question;
        return true;
    }

    // Progress set-up: Total files to handle.
    virtual void RunStarted(int total) { (void)total; }
    // Status text while a file is handled (its caption).
    virtual void ShowStatus(const QString& text) { (void)text; }
    // A skipped or failed file, with the reason.
    virtual void ReportFailure(const TBatchItem& item, const TFileOutcome& outcome) = 0;
    // A file written or kept, with its output path.
    virtual void ReportDone(const TBatchItem& item, TFileStatus status, const QString& output)
    {
        (void)item, (void)status, (void)output;
    }
    // One more file done (written, kept, skipped or failed).
    virtual void ShowProgress(int done, int total) { (void)done, (void)total; }
    // The run is over: completed, ended by a failure, or stopped.
    virtual void RunEnded(const TRunSummary& summary) { (void)summary; }
    // Asked between files: true ends the run after the file in hand (the
    // dialog's Cancel during a run).
    virtual bool StopRequested() { return false; }
};
