// What a run does with an output file that is already there.
#pragma once

#include "BatchTypes.h"

#include <mutex>

class TBatchUi;

class TExistingFileRule {
public:
    // OfferAll: the thumbnail and resize runs offer All, whose answer
    // overwrites every later existing file of the run without a question.
    TExistingFileRule(TReplace replace, bool offerAll, TBatchUi& ui);

    // True when the run may write Path: no file is there, All was answered,
    // Replace is Yes, or the user answers Yes (or All). Safe to call from
    // several threads: the questions are put one at a time.
    bool MayWrite(const QString& path);

    bool OverwriteAll() const;

private:
    bool Ask(const QString& path);

    TReplace replace_;
    bool offerAll_;
    TBatchUi& ui_;
    mutable std::mutex mutex_;
    bool overwriteAll_ = false;
};
