#include "CreateThumb.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <deque>
#include <future>
#include <utility>

namespace {

// A picture made ahead on a thread of its own, at the loader's priority.
class TMadeAhead {
public:
    TMadeAhead(int index, std::function<TThumbResult()> make, QThread::Priority priority) : Index(index)
    {
        std::packaged_task<TThumbResult()> task(std::move(make));
        result_ = task.get_future();
        thread_.reset(QThread::create(std::move(task)));
        thread_->start(priority);
    }
    TMadeAhead(const TMadeAhead&) = delete;
    TMadeAhead& operator=(const TMadeAhead&) = delete;
    ~TMadeAhead() { thread_->wait(); }

    TThumbResult Take()
    {
        thread_->wait();
        return result_.get();
    }

    const int Index;

private:
    std::future<TThumbResult> result_;
    std::unique_ptr<QThread> thread_;
};

}  // namespace

TCreateThumb::TCreateThumb(TImagesView* view, std::vector<TFile> files, int method,
                           TImagesView::TThumbMaker maker)
    : view_(view), files_(std::move(files)), method_(method), maker_(std::move(maker))
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TCreateThumb::Start(int priority)
{
    // Levels 0..6 are QThread's idle .. time-critical, in the same order.
    const int level = std::clamp(priority, 0, 6);
    start(static_cast<QThread::Priority>(QThread::IdlePriority + level));
}

void TCreateThumb::run()
{
    const int count = FileCount();
    // Pictures made ahead on helper threads, for the files after the one in hand.
    std::deque<TMadeAhead> ahead;
    int nextAhead = 1;
    int current = 0;
    if (count == 0)
        stop_ = true;
    while (!stop_) {
        for (; nextAhead < count && nextAhead < current + lookAhead_; ++nextAhead)
            ahead.emplace_back(
                nextAhead, [this, i = nextAhead] { return maker_(files_[static_cast<std::size_t>(i)], method_); },
                priority());
        TThumbResult result;
        if (!ahead.empty() && ahead.front().Index == current) {
            result = ahead.front().Take();
            ahead.pop_front();
        } else {
            result = maker_(files_[static_cast<std::size_t>(current)], method_);
        }
        if (stop_)
            break;
        AddCase(current, std::move(result));
        // The next file, unless stopped.
        if (stop_)
            break;
        if (++current >= count)
            stop_ = true;
    }
    // Waits for the pictures still in hand; they are dropped.
    ahead.clear();
    Terminated();
}

std::unique_ptr<TCase> TCreateThumb::MakeCase(int index, TThumbResult&& result) const
{
    const TFile& file = files_[static_cast<std::size_t>(index)];
    auto cell = std::make_unique<TCase>(nullptr);
    cell->Picture = QPixmap::fromImage(std::move(result.Image));
    cell->PicWidth = result.PicWidth;
    cell->PicHeight = result.PicHeight;
    cell->Hint = CaseHint(file, result.PicWidth, result.PicHeight);
    if (!result.Damage.isEmpty())
        cell->Hint += QLatin1Char('\n') + result.Damage;
    cell->NameText = TCase::FitName(file.Name);
    cell->File.Assign(file);
    return cell;
}

void TCreateThumb::AddCase(int index, TThumbResult&& result)
{
    QMetaObject::invokeMethod(
        this,
        [&] {
            if (stop_)
                return;
            if (!view_) {
                stop_ = true;
                return;
            }
            view_->AddCase(MakeCase(index, std::move(result)));
            const int percent = (index + 1) * 100 / FileCount();
            if (percent >= 1 && view_->OnSearchProgress)
                view_->OnSearchProgress(this, percent);
        },
        Qt::BlockingQueuedConnection);
}

void TCreateThumb::Terminated()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (attached_ && view_)
                view_->LoaderTerminated();
        },
        Qt::BlockingQueuedConnection);
}

QString CaseHint(const TFile& file, int picWidth, int picHeight)
{
    return QStringList{file.Name, file.SizeText(QStringLiteral("B")),
                       QStringLiteral("%1x%2").arg(picWidth).arg(picHeight), FormatFileDate(file.Date)}
        .join(QLatin1Char('\n'));
}
