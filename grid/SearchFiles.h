// Listing a folder's files by wildcard patterns with optional filters.
#pragma once

#include "base/FileMask.h"
#include "grid/FileRecord.h"
#include "grid/SearchOptions.h"

#include <QDateTime>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

// Lists the entries of a folder (or of its whole tree, level by level) whose
// names match one of the patterns and that pass the options' filters. The
// search runs on the calling thread and returns when done.
//
// Entries come in name order (letter case ignored, then exact), the same
// order whatever the file system's own listing order is, so a folder always
// shows the same way. Names beginning with "." are never taken.
class TSearchFiles {
public:
    using TNotifyEvent = std::function<void(TSearchFiles& sender)>;
    using TOnFound = std::function<void(TSearchFiles& sender, TFile& result)>;
    using TOnChangeDir = std::function<void(TSearchFiles& sender, const QString& dir)>;

    // Patterns, one per entry; an entry matches if its name matches one of
    // them, letters A to Z compared without case. Empty: nothing is found.
    QStringList Mask;
    TSearchOptions Options;
    // Also search all sub-folders, breadth first.
    bool Recursive = false;
    // Folder to search, with or without a final "/"; empty means the
    // program's folder (and is left set to it by Search).
    QString SearchPath = QStringLiteral("/");

    // Raised for each hit, before it joins Results.
    TOnFound OnFound;
    TNotifyEvent OnStart;
    TNotifyEvent OnEnded;
    // Raised with each folder about to be searched (the first one included).
    TOnChangeDir OnChangeDir;

    // Replaces Results, FileNames and TotalSize. Throws EMaskError for a
    // malformed pattern (before any event) and ESearchError for a file that
    // cannot be opened for the content test; OnEnded is then not raised.
    // A folder that cannot be listed yields no entries.
    // A recursive or content search lets the thread handle its pending
    // events; calling Search again from such an event throws std::logic_error.
    void Search();

    const std::vector<TFile>& Results() const { return results_; }
    const QStringList& FileNames() const { return fileNames_; }
    std::int64_t TotalSize() const { return totalSize_; }

private:
    // Lists one folder; in a recursive walk (subFolders set) also appends the
    // sub-folders met and lets pending events run after each entry.
    void ListFolder(const TNamePatterns& masks, const QString& folder,
                    std::vector<QString>* subFolders);
    void Take(TFile& record);

    std::vector<TFile> results_;
    QStringList fileNames_;
    std::int64_t totalSize_ = 0;
    bool searching_ = false;
};

// The files of Folder whose names match one of Patterns, in name order; none
// when the folder cannot be listed or a pattern is malformed.
std::vector<TFile> ListPictures(const QString& folder, const QStringList& patterns);
