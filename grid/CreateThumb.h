// The background loader of one folder: makes each file's thumbnail off the
// GUI thread and hands the finished cells, in folder order, to the grid.
#pragma once

#include "ImagesView.h"
#include "ThumbMaker.h"

#include <QPointer>
#include <QThread>
#include <atomic>
#include <vector>

class TCreateThumb : public QThread {
    Q_OBJECT
public:
    // GUI thread. The loader frees itself once its run has ended.
    TCreateThumb(TImagesView* view, std::vector<TFile> files, int method,
                 TImagesView::TThumbMaker maker);

    // GUI thread: starts at a level from 0 (idle) to 6 (time-critical).
    void Start(int priority);
    // GUI thread: no end notification will reach the grid.
    void Detach() { attached_ = false; }
    // Any thread: the loader builds no further cell.
    void RequestStop() { stop_ = true; }
    bool StopRequested() const { return stop_; }

    int FileCount() const { return static_cast<int>(files_.size()); }

    // How many pictures are made ahead of the cell being handed over
    // (1 = none ahead); set before Start.
    void SetLookAhead(int count) { lookAhead_ = count < 1 ? 1 : count; }

protected:
    void run() override;

private:
    // GUI thread: the cell for files_[index] joins the grid, unless stopped.
    void AddCase(int index, TThumbResult&& result);
    void Terminated();
    std::unique_ptr<TCase> MakeCase(int index, TThumbResult&& result) const;

    // Written and read on the GUI thread only.
    QPointer<TImagesView> view_;
    bool attached_ = true;

    std::atomic<bool> stop_{false};
    const std::vector<TFile> files_;
    const int method_;
    const TImagesView::TThumbMaker maker_;
    int lookAhead_ = 2;
};

// The cell's hint: name, size, dimensions and date on four lines.
QString CaseHint(const TFile& file, int picWidth, int picHeight);
