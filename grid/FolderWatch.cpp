/*
 * Lists a folder again on a thread of its own once changes in it have settled, and pairs such a
 * listing with the cells shown. Watcher events reach Changed, which starts the settle timer; its
 * timeout runs Relist, and the finished thread brings the files to Listed and on to OnListed. One
 * listing runs at a time: a timeout during it only sets again_, which starts the timer afterwards.
 * Watch raises generation_, so that a listing begun for the earlier folder is recognised and
 * dropped.
 */
#include "grid/FolderWatch.h"

#include "grid/SearchFiles.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QThread>
#include <QTimer>
#include <memory>

namespace {

// A burst (a batch writing file after file) is listed once, and again every
// so often while it lasts.
constexpr int SettleMs = 300;

}  // namespace

// The result follows the order of Now. A shown file that is gone gets no entry, so a removal shows
// only as an index that no entry names.
std::vector<TListedFile> MatchListing(const std::vector<const TFile*>& shown, std::vector<TFile> now)
{
    QHash<QString, int> byName;
    byName.reserve(qsizetype(shown.size()));
    for (std::size_t i = 0; i < shown.size(); ++i)
        byName.insert(shown[i]->Name, int(i));
    std::vector<TListedFile> listed;
    listed.reserve(now.size());
    for (TFile& file : now) {
        const int shownAt = byName.value(file.Name, -1);
        // The name was looked up first because this move empties the file.
        TListedFile entry{std::move(file), shownAt, false};
        if (entry.Shown >= 0) {
            const TFile& old = *shown[std::size_t(entry.Shown)];
            entry.Changed = old.Size != entry.File.Size || old.Date != entry.File.Date;
        }
        listed.push_back(std::move(entry));
    }
    return listed;
}

bool SameListing(const std::vector<TListedFile>& listed, int count)
{
    if (listed.size() != std::size_t(count))
        return false;
    // Order counts too: a, b shown and b, a listed give Shown 1 and 0, which is not the same
    // listing.
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (listed[i].Shown != int(i) || listed[i].Changed)
            return false;
    return true;
}

TFolderWatch::TFolderWatch(QObject* parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)), settle_(new QTimer(this))
{
    settle_->setSingleShot(true);
    settle_->setInterval(SettleMs);
    connect(settle_, &QTimer::timeout, this, [this] { Relist(); });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Changed(); });
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { Changed(); });
}

TFolderWatch::~TFolderWatch()
{
    // Listed, which otherwise frees the thread, is not called any more, and a QThread must not be
    // destroyed while it runs.
    if (lister_) {
        lister_->wait();
        delete lister_;
    }
}

void TFolderWatch::Watch(const QString& folder, const QStringList& patterns)
{
    ++generation_;
    settle_->stop();
    again_ = false;
    if (!watcher_->files().isEmpty())
        watcher_->removePaths(watcher_->files());
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    folder_ = folder;
    patterns_ = patterns;
    if (!folder.isEmpty())
        watcher_->addPath(folder);
}

void TFolderWatch::WatchFiles(const QStringList& fileNames)
{
    if (!watcher_->files().isEmpty())
        watcher_->removePaths(watcher_->files());
    if (!folder_.isEmpty() && !fileNames.isEmpty() && fileNames.size() <= MaxWatchedFiles)
        watcher_->addPaths(fileNames);
}

void TFolderWatch::Changed()
{
    // Started by the first event of a burst, not restarted by the next ones.
    if (!folder_.isEmpty() && !settle_->isActive())
        settle_->start();
}

void TFolderWatch::Relist()
{
    if (lister_) {
        again_ = true;
        return;
    }
    auto files = std::make_shared<std::vector<TFile>>();
    // The thread works on copies, since Watch may replace the members meanwhile. It fills the
    // shared vector before finished is emitted, so Listed reads it without a lock.
    lister_ = QThread::create([files, folder = folder_, patterns = patterns_] { *files = ListPictures(folder, patterns); });
    connect(lister_, &QThread::finished, this,
            [this, files, generation = generation_] { Listed(std::move(*files), generation); });
    lister_->start(QThread::LowPriority);
}

void TFolderWatch::Listed(std::vector<TFile> files, int generation)
{
    // finished is emitted shortly before the thread has really ended, so the delete has to wait
    // for it.
    lister_->wait();
    delete lister_;
    lister_ = nullptr;
    // A change that came meanwhile is listed next, whichever folder this listing was of.
    const bool again = std::exchange(again_, false);
    if (generation == generation_) {
        // A folder replaced (removed and made again) is followed anew.
        if (!watcher_->directories().contains(folder_))
            watcher_->addPath(folder_);
        if (OnListed)
            OnListed(std::move(files));
    }
    if (again)
        Changed();
}
