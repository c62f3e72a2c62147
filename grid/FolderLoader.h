// The background loader of one folder: lists it, makes the thumbnails on the
// grid's worker threads (one per core) and hands them, joined in folder
// order, to the grid.
#pragma once

#include "base/FileMask.h"
#include "grid/SearchFiles.h"
#include "grid/ThumbSource.h"

#include <QPointer>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class TThumbJobs;
class TThumbSink;

class TCreateThumb : public QThread {
    Q_OBJECT
public:
    // How the loader makes one file's thumbnail, on a worker thread.
    using TMake = std::function<TThumbResult(const TFile& file, TPictureNeed need)>;

    // GUI thread. Grid is the sink as a QObject, so that the loader sees it
    // go. The loader frees itself once its run has ended.
    TCreateThumb(QObject* grid, TThumbSink* sink, std::shared_ptr<TThumbJobs> jobs);

    // Before Start: how to make a thumbnail, and the files to load or a
    // folder to list first.
    void SetMaker(TMake make) { make_ = std::move(make); }
    void SetFiles(std::vector<TFile> files);
    void SetFolder(const QString& folder, const QStringList& patterns);

    // GUI thread: starts at a level from 0 (idle) to 6 (time-critical); the
    // workers run at the same level.
    void Start(int priority);
    // GUI thread: no end notification will reach the grid.
    void Detach() { attached_ = false; }
    // Any thread: the loader builds no further cell.
    void RequestStop();
    bool StopRequested() const { return stop_; }

protected:
    void run() override;

private:
    struct TShared;
    void List();
    // The files in view not asked for yet, then the next ones in folder
    // order while few results wait for the grid.
    void SubmitWanted();
    void Submit(int index, int priority);
    // Any thread: whether the file at Index is in or about a screen from the grid's view.
    bool NearView(int index) const;
    // Under the shared lock: whether a hand-over has something for the grid.
    bool Deliverable() const;
    // The last index in view whose result waits beyond the cells the grid
    // has, or -1.
    int ReadyInViewAhead() const;
    // GUI thread: as many results as fit in a short stretch go to the grid:
    // those of cells placed before their picture was made, then the next
    // ones in folder order, placing cells without a picture up to the view
    // when pictures in view wait beyond the cells placed.
    void HandOver();
    void HandOne(int index, TThumbResult&& result);
    bool Listed();
    void Terminated();

    // Written and read on the GUI thread only.
    QPointer<QObject> grid_;
    TThumbSink* const sink_;
    bool attached_ = true;

    std::atomic<bool> stop_{false};
    std::shared_ptr<TThumbJobs> jobs_;
    TMake make_;
    std::vector<TFile> files_;
    QString folder_;
    QStringList patterns_;
    bool listing_ = false;
    std::shared_ptr<TShared> shared_;
    // Loader thread, or GUI thread while the loader waits for a hand-over.
    std::vector<char> submitted_;
    int nextInOrder_ = 0;  // no index below it is left to submit
    int outstanding_ = 0;  // submitted, result not yet handed over
    int joined_ = 0;       // cells the grid has
    int handed_ = 0;       // results handed over
};
