// What a run does with an output file that is already there.
#pragma once

#include "batch/BatchTypes.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <mutex>

class TBatchUi;

class TExistingFileRule {
public:
    // OfferAll: the thumbnail and resize runs offer All, whose answer
    // overwrites every later existing file of the run without a question, and
    // NoToAll, which keeps them all.
    TExistingFileRule(TReplace replace, bool offerAll, TBatchUi& ui);

    // The pictures the run reads, set before it starts.
    void SetSources(const QStringList& sources);

    // True when the run may write Path: no file is there, All was answered,
    // Replace is Yes, or the user answers Yes (or All); once NoToAll is
    // answered, later existing files are kept unasked. When Path is one of
    // the sources (or Source, the picture in hand), only a Yes to the question
    // naming that case replaces it, and Replace No keeps it without asking.
    // Safe to call from several threads: the questions are put one at a time.
    bool MayWrite(const QString& path, const QString& source = {});

    bool OverwriteAll() const;

private:
    bool Ask(const QString& path);
    bool IsSource(const QString& path, const QString& source) const;

    TReplace replace_;
    bool offerAll_;
    TBatchUi& ui_;
    mutable std::mutex mutex_;
    bool overwriteAll_ = false;
    bool keepAll_ = false;
    QSet<QString> sources_;  // canonical paths
};
