// Follows the folder a grid shows: once a burst of changes there has settled
// (files added, removed, renamed or rewritten by a batch or another program),
// the folder is listed again off the GUI thread and the listing handed over,
// with how it differs from the cells shown.
#pragma once

#include "grid/FileRecord.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QFileSystemWatcher;
class QThread;
class QTimer;

// A file of the folder's listing now, paired with the cell of the same name.
struct TListedFile {
    TFile File;
    // The shown cell of that name, or -1 for a new file.
    int Shown = -1;
    // That cell shows another version (size or time differ).
    bool Changed = false;
};

// Pairs each file of Now with the file of the same name in Shown.
std::vector<TListedFile> MatchListing(const std::vector<const TFile*>& shown, std::vector<TFile> now);
// True when Listed is exactly what Shown holds (Count cells).
bool SameListing(const std::vector<TListedFile>& listed, int count);

class TFolderWatch : public QObject {
public:
    // Files followed one by one beyond the folder itself.
    static constexpr int MaxWatchedFiles = 500;

    explicit TFolderWatch(QObject* parent = nullptr);
    // Waits for a listing in flight (a folder listing takes milliseconds).
    ~TFolderWatch() override;

    // Follows Folder, listing the names matching Patterns; an empty folder
    // follows nothing. A listing of the folder followed before is dropped.
    void Watch(const QString& folder, const QStringList& patterns);
    // Also follows these files for rewrites in place, which a folder's own
    // events do not tell (none beyond MaxWatchedFiles: watches are scarce).
    void WatchFiles(const QStringList& fileNames);
    // Lists the folder again soon, as after a change.
    void Changed();

    // GUI thread: the folder's pictures now, in name order.
    std::function<void(std::vector<TFile> files)> OnListed;

private:
    void Relist();
    void Listed(std::vector<TFile> files, int generation);

    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* settle_ = nullptr;
    QThread* lister_ = nullptr;
    QString folder_;
    QStringList patterns_;
    int generation_ = 0;
    // A change came while a listing was in flight: list once more after it.
    bool again_ = false;
};
