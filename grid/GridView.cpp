/*
 * Shows a folder's pictures as a scrolling grid of cells, with selection, keys, zoom and tooltips,
 * while threads make the thumbnails. Load or LoadFiles starts a TCreateThumb, which reports the
 * file count through FilesListed and then hands results to ThumbReady in folder order, each adding
 * the next cell or filling one already placed. pictureState_ tracks what became of each picture;
 * KeepPictures asks for missing ones in view and lets go of those least recently used, and
 * TakeRequested collects the answers. Cells are known by index, so whatever renumbers them must
 * raise jobs_->Generation to make older requests stale. The widget and its cells belong to the GUI
 * thread.
 */
#include "grid/GridView.h"

#include "grid/FolderLoader.h"
#include "grid/FolderWatch.h"
#include "base/FilePaths.h"
#include "base/MemoryReuse.h"
#include "imaging/core/Checkerboard.h"
#include "imaging/ops/PictureOps.h"
#include "grid/PictureLru.h"
#include "grid/ThumbJobs.h"
#include "grid/ThumbMaker.h"
#include "grid/ThumbSource.h"
#include "grid/ThumbnailCache.h"
#include "widgets/TextWidth.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <qdrawutil.h>
#include <iterator>
#include <utility>

namespace {

constexpr int CaseGap = 4;
constexpr int RowGap = 2;
constexpr int ScrollIncrement = 80;
constexpr int WheelIncrements = 3;
// Cells out of view that keep their picture unless told otherwise.
constexpr int DefaultPictureCapacity = 400;
// Screens full of cells whose pictures are kept around the view.
constexpr int ScreensKept = 3;
// Beyond this many cells, what a grid frees when it is cleared goes back to the system.
constexpr int ManyCells = 10000;
// How often finished requests are collected while some are pending.
constexpr int RequestPollMs = 10;
// Cells freed in one turn of the event loop: a few milliseconds' work.
constexpr std::size_t DiscardSliceCells = 5000;

// A placed cell's picture: there, or to be fetched when the cell shows, or
// asked for, or still to come from the loader (with the cell's facts).
enum : std::uint8_t { PictureHeld = 0, PictureMissing = 1, PictureAsked = 2, PicturePending = 3 };

// Puts Cell after Previous: to its right, or first in a new row when it
// would pass Width.
void PlaceAfter(const TCase& previous, TCase& cell, int width)
{
    const QSize size = cell.Size();
    // All cells share one size, so the cell's own width stands for its neighbour's. With cells 100
    // wide, one at Left 2 puts the next at 106, ending at 206: it stays in the row at a width of
    // 206 and wraps at 205.
    const int left = previous.Left + size.width() + CaseGap;
    if (left + size.width() > width) {
        cell.Left = 2;
        cell.Top = previous.Top + size.height() + RowGap;
    } else {
        cell.Left = left;
        cell.Top = previous.Top;
    }
}

// Two squares each way of the checkerboard that transparent parts show,
// its lighter square at the top left.
const QPixmap& CheckerTile()
{
    // Built at the first paint that needs it, since a QPixmap cannot be made before the
    // application object exists, and then reused.
    static const QPixmap tile = [] {
        QImage squares(2 * CheckerSquare, 2 * CheckerSquare, QImage::Format_RGB32);
        squares.fill(CheckerLight);
        QPainter canvas(&squares);
        canvas.fillRect(CheckerSquare, 0, CheckerSquare, CheckerSquare, QColor::fromRgb(CheckerDark));
        canvas.fillRect(0, CheckerSquare, CheckerSquare, CheckerSquare, QColor::fromRgb(CheckerDark));
        return QPixmap::fromImage(squares);
    }();
    return tile;
}

}  // namespace

// ---- TCase ----

TCase::TCase(TImages* images) : Images(images) {}

QSize TCase::Size() const
{
    // A cell that has not joined a grid yet has no view to ask and falls back on the standard
    // size.
    return Images ? Images->View->CellSize() : QSize(Width, Height);
}

QRect TCase::PictureRect() const
{
    // Pictures made for a dense screen carry more pixels than they take.
    QSize size = Picture.deviceIndependentSize().toSize();
    // One made for larger cells, shown until its new one comes, keeps
    // inside its cell: drawn past it, it would stay in the gaps.
    if (const int side = Images ? Images->View->CellSide() : ThumbBoxWidth;
        size.width() > side || size.height() > side)
        size.scale(side, side, Qt::KeepAspectRatio);
    const int w = size.width();
    const int h = size.height();
    const QSize cell = Size();
    // Centred in the space above the name. Without a picture the rectangle is empty and contains
    // no point, so PressOnCase then counts just the name as content.
    return {cell.width() / 2 - w / 2, (cell.height() - NameHeight) / 2 - h / 2, w, h};
}

QRect TCase::NameRect() const
{
    const QSize cell = Size();
    return {1, cell.height() - NameHeight, cell.width() - 2, NameHeight - 1};
}

QRect TCase::BevelRect() const
{
    return PictureRect().adjusted(-1, -1, 1, 1);
}

void TCase::SetSelected(bool value)
{
    // Also protects the count: Counted adds or takes away one per call, so it must run on real
    // changes alone.
    if (value == Selected)
        return;
    if (value) {
        // Done before ItemIndex is read below, because deselecting the old cell sets it to -1 in
        // single selection.
        if (!Images->MultiSelect)
            Images->ClearSelection();
        // Remembers the way back: with cell 3 current, selecting 7 stores 3 here, and deselecting
        // 7 in multiple selection makes ItemIndex 3 again.
        PrevIndex = Images->ItemIndex;
        Images->ItemIndex = Index;
        Selected = true;
        Images->Counted(*this);
        Images->View->MarkCurrent(Index);
        Images->View->UpdateCase(*this);
        Images->Changed();
    } else {
        // Set before Counted, which reads the new value to decide between adding and subtracting.
        // Deselecting tells the count handler but does not call Changed.
        Selected = false;
        Images->Counted(*this);
        Images->ItemIndex = Images->MultiSelect ? PrevIndex : -1;
        Images->View->UpdateCase(*this);
    }
}

QString TCase::FitName(const QString& text, int maxWidth)
{
    if (GetTextWidth(text) <= maxWidth)
        return text;
    const QString dots = QStringLiteral("...");
    const int dotsWidth = GetTextWidth(dots);
    QString cut = text;
    // Say letters take 10 pixels and the dots 15: a six-letter name in 50 pixels loses three
    // letters, as 15 + 30 fits and 15 + 40 does not. When nothing fits, the dots remain alone,
    // even if wider than maxWidth.
    while (!cut.isEmpty() && dotsWidth + GetTextWidth(cut) > maxWidth)
        cut.chop(1);
    return cut + dots;
}

// ---- TImages ----

void TImages::Add(std::unique_ptr<TCase> cell)
{
    // The index is the count before the cell is appended, so list position and Index agree;
    // paging, selection and pictures all rely on that.
    cell->Index = Count();
    cell->Images = this;
    selected_ += cell->Selected ? 1 : 0;
    cases_.push_back(std::move(cell));
}

// Swaps in a whole list, renumbers and recounts it, and returns the old cells to the caller.
// TakeListing calls it twice, first with an empty list, so with three cells selected the count
// handler hears none and then three, the first time on an empty grid.
std::vector<std::unique_ptr<TCase>> TImages::Exchange(std::vector<std::unique_ptr<TCase>> cells)
{
    std::swap(cases_, cells);
    const int before = selected_;
    selected_ = 0;
    for (int i = 0; i < Count(); ++i) {
        cases_[std::size_t(i)]->Index = i;
        cases_[std::size_t(i)]->Images = this;
        selected_ += cases_[std::size_t(i)]->Selected ? 1 : 0;
    }
    if (selected_ != before && View->OnSelectionCount)
        View->OnSelectionCount(View);
    return cells;
}

void TImages::Clear()
{
    View->current_ = -1;
    View->anchor_ = -1;
    // The list is emptied before the cells are given away, so the handler called below finds a
    // consistent, empty grid.
    View->Discard(std::exchange(cases_, {}));
    if (std::exchange(selected_, 0) != 0 && View->OnSelectionCount)
        View->OnSelectionCount(View);
}

void TImages::SelectAll()
{
    if (!MultiSelect)
        return;
    // Each cell newly selected reports its own change, and the last of them ends up as the current
    // item.
    for (auto& cell : cases_)
        cell->SetSelected(true);
}

void TImages::ClearSelection()
{
    for (auto& cell : cases_)
        if (cell->Selected)
            cell->SetSelected(false);
}

void TImages::Counted(const TCase& cell)
{
    selected_ += cell.Selected ? 1 : -1;
    if (View->OnSelectionCount)
        View->OnSelectionCount(View);
}

void TImages::Changed()
{
    if (OnChange)
        OnChange(this);
    if (View->OnCaseSelect)
        View->OnCaseSelect(View);
}

// ---- TImagesView ----

TImagesView::TImagesView(QWidget* parent)
    : QAbstractScrollArea(parent),
      icons_(std::make_shared<TIconImages>()),
      jobs_(std::make_shared<TThumbJobs>()),
      lru_(std::make_unique<TPictureLru>(DefaultPictureCapacity)),
      pictureCapacity_(DefaultPictureCapacity),
      requestTimer_(new QTimer(this)),
      discardTimer_(new QTimer(this)),
      watch_(new TFolderWatch(this)),
      box_(std::make_shared<std::atomic<int>>(0))
{
    watch_->OnListed = [this](std::vector<TFile> files) { Relisted(std::move(files)); };
    connect(discardTimer_, &QTimer::timeout, this, [this] { DiscardSlice(); });
    requestTimer_->setInterval(RequestPollMs);
    connect(requestTimer_, &QTimer::timeout, this, [this] { TakeRequested(); });
    setObjectName(QStringLiteral("ImagesView"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(ScrollIncrement);
    verticalScrollBar()->setTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The viewport fills the gaps with this white by itself, which is why paintEvent draws nothing
    // but cells.
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(pal);
}

TImagesView::~TImagesView()
{
    // The loader sees the grid gone at its next hand-over and ends there;
    // pending requests are skipped.
    StopLoader();
    ++jobs_->Generation;
}

void TImagesView::SetExtColor(int index, QColor color)
{
    if (index < 0)
        return;
    // Colours are matched to the patterns by position, so setting index 3 first fills 0 to 2 with
    // black.
    if (static_cast<std::size_t>(index) >= extColors_.size())
        extColors_.resize(static_cast<std::size_t>(index) + 1, QColor(Qt::black));
    extColors_[static_cast<std::size_t>(index)] = color;
}

QColor TImagesView::GetExtColor(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= extColors_.size())
        return QColor(Qt::black);
    return extColors_[static_cast<std::size_t>(index)];
}

QColor TImagesView::NameColor(const QString& fileName) const
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // "IMG_1.JPG" gives "*.JPG", which matches "*.jpg" since case is ignored; the first pattern
    // that matches decides. A name without a dot gives "*" and matches only a pattern of exactly
    // that.
    const QString pattern = QLatin1Char('*') + (dot < 0 ? QString() : fileName.mid(dot));
    for (qsizetype i = 0; i < extentions_.size(); ++i)
        if (extentions_[i].compare(pattern, Qt::CaseInsensitive) == 0)
            return GetExtColor(static_cast<int>(i));
    // A name outside the "*.ext" patterns keeps the cell's own colour.
    return palette().color(QPalette::Button);
}

void TImagesView::Load(int method, int priority)
{
    // A malformed pattern throws from here, before the shown folder changes;
    // the folder itself is listed by the loader, off this thread.
    for (const QString& pattern : extentions_)
        TFileMask(pattern, Qt::CaseInsensitive);
    auto* loader = new TCreateThumb(this, this, jobs_);
    // Without a path the application's own folder is shown.
    const QString folder = Path.isEmpty() ? WithSeparator(QCoreApplication::applicationDirPath()) : Path;
    loader->SetFolder(folder, extentions_);
    StartLoader(loader, method, priority);
    // Followed from the start of the load on: a change that comes in meanwhile is held back by
    // Relisted until the loader has ended.
    watch_->Watch(folder, extentions_);
}

void TImagesView::LoadFiles(const std::vector<TFile>& files, int method, int priority)
{
    auto* loader = new TCreateThumb(this, this, jobs_);
    loader->SetFiles(files);
    StartLoader(loader, method, priority);
    // An empty folder ends the following of the one shown before, whose changes have nothing to do
    // with this list of files.
    watch_->Watch({}, {});
}

void TImagesView::StartLoader(TCreateThumb* loader, int method, int priority)
{
    // The old loader goes first: it is detached, so its late end cannot reach the grid and be
    // taken for the new one's.
    StopLoader();
    // Read before Clear, after which the count is zero.
    const bool big = Images.Count() > ManyCells;
    Images.Clear();
    if (big)
        ReturnFreedMemory();  // a folder of many thousand cells is not the next one's size
    lru_->Clear();
    pictureState_.clear();
    refineLater_.clear();
    endPending_ = EndNone;
    loadCount_ = 0;
    made_ = 0;
    // Requests still under way carry indexes of the old folder, which mean other files in the new
    // one; the new number makes TakeRequested drop them.
    ++jobs_->Generation;
    verticalScrollBar()->setValue(0);
    UpdateScrollRange();
    UpdateWanted();
    viewport()->update();

    if (maker_) {
        make_ = [maker = maker_, method](const TFile& file, TPictureNeed) { return maker(file, method); };
    } else {
        // Made for the box of the moment: the cell size may change during the load.
        *box_ = CellBox();
        // Runs on worker threads, so it captures copies and shared pointers and not the view. The
        // box is shared and read at each call, so pictures made after a zoom get the new size,
        // while the options stay those of the start of the load.
        make_ = [box = box_, method, cache = cache_, icons = icons_, options = LoadOptions](const TFile& file,
                                                                                         TPictureNeed need) {
            return TThumbSource(method, box->load(), cache, icons, options).Make(file, need);
        };
    }
    loader->SetMaker(make_);
    loader_ = loader;
    loader->Start(priority);
}

// Runs once per load while the loader waits, before its first job is submitted, so the icons are
// ready when a worker wants one.
void TImagesView::FilesListed(QObject*, int count, const std::vector<TFile>& samples)
{
    // Icons can only be had here, on the GUI thread.
    icons_->PrepareAll(samples);
    loadCount_ = count;
    // Files without a cell yet start as held, not missing, because KeepPictures asks for missing
    // ones and these are the loader's to deliver.
    pictureState_.assign(std::size_t(count), PictureHeld);
    // The whole folder can be scrolled through before its cells are placed.
    UpdateScrollRange();
}

std::unique_ptr<TCase> TImagesView::MakeCase(const TFile& file) const
{
    // The cell has neither owner nor index until TImages::Add or Exchange takes it in.
    auto cell = std::make_unique<TCase>(nullptr);
    cell->NameFit = NameWidth();
    cell->NameText = TCase::FitName(file.Name, cell->NameFit);
    cell->File.Assign(file);
    return cell;
}

void TImagesView::SetFacts(TCase& cell, const TThumbResult& thumb)
{
    cell.PicWidth = thumb.PicWidth;
    cell.PicHeight = thumb.PicHeight;
    // An icon cell's size is the icon's, which says nothing about the file.
    cell.Hint = thumb.Decoded ? CaseHint(cell.File, thumb.PicWidth, thumb.PicHeight)
                              : IconCaseHint(cell.File, thumb.Damage);
}

// Takes results from the loader and, through TakeRequested, those of single requests. An index
// equal to the count adds the next cell and a lower one updates; a higher one is refused, as it
// would leave a gap.
void TImagesView::ThumbReady(QObject* loader, int index, const TFile& file, TThumbResult&& thumb)
{
    if (index < 0 || index > Images.Count() || index >= loadCount_)
        return;
    const bool added = index == Images.Count();
    if (added)
        AddCase(MakeCase(file));
    TCase& cell = Images[index];
    std::uint8_t& state = pictureState_[std::size_t(index)];
    if (thumb.Pending) {
        state = PicturePending;  // shown without picture nor hint until they come
        return;
    }
    // True once per file, whether the cell is new or was placed without its picture, so later,
    // better pictures do not count towards the progress.
    const bool firstResult = added || state == PicturePending;
    // Facts read from a header come before the picture; a picture that then
    // cannot be shown says why.
    if (firstResult || !thumb.Decoded)
        SetFacts(cell, thumb);
    // A result may bring facts without an image. Marked missing, the picture is asked for by
    // KeepPictures when the cell is in view.
    if (thumb.Image.isNull()) {
        state = PictureMissing;
    } else {
        SetPicture(cell, thumb.Image);
        state = StateAfter(thumb);
        lru_->Touch(index);
        if (thumb.StandIn && loader_)
            refineLater_.push_back(index);  // the folder's stand-ins first: they show at once
        else if (thumb.StandIn)
            Request(index, TThumbJobs::RefinePriority, TPictureNeed::Final);
    }
    UpdateCase(cell);
    if (firstResult && loader_) {
        // Whole percent: of 250 files, the first two give 0 and are not reported, and the third
        // gives 300 / 250 = 1. The division is sound because an index below loadCount_ was
        // required above.
        const int percent = ++made_ * 100 / loadCount_;
        if (percent >= 1 && OnSearchProgress)
            OnSearchProgress(loader, percent);
    }
    KeepPictures();
}

void TImagesView::LoadEnded(QObject*)
{
    LoaderTerminated();
}

void TImagesView::SetPicture(TCase& cell, const QImage& image)
{
    cell.Picture = QPixmap::fromImage(image);
    // A picture made for another cell size shows at this one's until it is made again.
    const QSize shown = FitIntoBox(cell.PicWidth, cell.PicHeight, side_, side_);
    // An image 300 pixels wide that should show at 150 gets a ratio of 2, so PictureRect sees 150.
    // This serves dense screens as well as pictures made for another cell size.
    if (!shown.isEmpty() && image.width() != shown.width())
        cell.Picture.setDevicePixelRatio(double(image.width()) / shown.width());
}

std::uint8_t TImagesView::StateAfter(const TThumbResult& thumb) const
{
    // A box of 0 ties the picture to no size. One made for a size left since then still shows, but
    // counts as missing so that it is made again.
    return thumb.Box == 0 || thumb.Box == box_->load() ? PictureHeld : PictureMissing;
}

int TImagesView::CellBox() const
{
    // In device pixels: a side of 128 on a screen with ratio 1.5 gives 192. A ratio below 1 is not
    // followed.
    return qRound(side_ * std::max(1.0, devicePixelRatioF()));
}

QSize TImagesView::CellSize() const
{
    // The margins and the name strip keep the size they have in the standard cell; zooming changes
    // just the picture box.
    return {side_ + TCase::Width - ThumbBoxWidth, side_ + TCase::Height - ThumbBoxHeight};
}

int TImagesView::NameWidth() const
{
    return CellSize().width() - (TCase::Width - TCase::MaxNameWidth);
}

void TImagesView::SetCellSide(int side)
{
    // Keys and wheel may ask for a step too far; the limit is applied here, and a request that
    // ends at the present side does nothing.
    side = std::clamp(side, MinCellSide, LargeThumbSize);
    if (side == side_)
        return;
    // The cell at the top of the view stays there.
    const int top = FirstCaseBelow(ScrollY());
    side_ = side;
    *box_ = CellBox();
    // Returns early for fewer than two cells, hence the separate range update after it. The range
    // must be right before the scroll bar is set, or the value would be cut to the old one.
    Arrange();
    UpdateScrollRange();
    if (top < Images.Count())
        verticalScrollBar()->setValue(Images[top].Top - RowGap);
    UpdateWanted();
    // First marks the pictures missing, so that KeepPictures, next, asks for those in view at the
    // new size.
    DropPictures();
    KeepPictures();
    viewport()->update();
    if (OnCellSide)
        OnCellSide(this);
}

void TImagesView::DropPictures()
{
    // Requests for the old size are dropped.
    ++jobs_->Generation;
    lru_->Clear();
    const auto [first, end] = IndexesInView();
    // The states cover the whole listed folder, while cells may exist for just part of it during a
    // load.
    const int count = std::min(Images.Count(), int(pictureState_.size()));
    for (int i = 0; i < count; ++i) {
        std::uint8_t& state = pictureState_[std::size_t(i)];
        if (state != PicturePending)
            state = PictureMissing;
        // Those in view show until their new picture comes.
        if (i < first || i >= end)
            Images[i].Picture = QPixmap();
    }
}

void TImagesView::SetPictureCapacity(int cells)
{
    // A lower bound more than a limit: KeepPictures raises it when several screens of cells need
    // more, and applies a new value at its next call.
    pictureCapacity_ = std::max(0, cells);
}

int TImagesView::PicturesHeld() const
{
    return static_cast<int>(lru_->Size());
}

int TImagesView::PerRow() const
{
    const int cellWidth = CellSize().width();
    // Has to agree with PlaceAfter: at a width of 206, cells 100 wide give 104 / 104 + 1 = 2, and
    // at 205 they give 1. Both measure width(), not the viewport.
    return std::max(1, (width() - 2 - cellWidth) / (cellWidth + CaseGap) + 1);
}

// The range from first up to but not including end, worked out from row heights so that it also
// covers cells not placed yet; end may lie beyond the list. With rows of 100 pixels, five cells
// each, a scroll of 250 and a view 400 high, the rows are 2 to 6 and the range is 10 to 35.
std::pair<int, int> TImagesView::IndexesInView() const
{
    const int perRow = PerRow();
    const int rowHeight = CellSize().height() + RowGap;
    const int firstRow = std::max(0, ScrollY() - 2) / rowHeight;
    const int lastRow = (ScrollY() + viewport()->height()) / rowHeight;
    return {firstRow * perRow, (lastRow + 1) * perRow};
}

// The loader and its workers cannot ask the widget, so the view's range is published in jobs_ for
// them. Whatever moves the view or changes the layout has to call this.
void TImagesView::UpdateWanted()
{
    const auto [first, end] = IndexesInView();
    // Only the view: on a visit the cache serves, making its neighbours'
    // pictures up front would triple the time to a complete view; they come
    // from the cache as they show.
    jobs_->WantedEnd = end;
    jobs_->ViewFirst = first;
    jobs_->ViewEnd = end;
}

void TImagesView::KeepPictures()
{
    auto [first, end] = IndexesInView();
    // With 30 cells in view, 90 is less than the default 400, which stands; with 200 in view the
    // capacity becomes 600. It cannot fall below what the view itself needs.
    lru_->SetCapacity(std::size_t(std::max(pictureCapacity_, (end - first) * ScreensKept)));
    end = std::min(end, Images.Count());
    for (int i = first; i < end; ++i) {
        const std::size_t at = std::size_t(i);
        // Request turns missing into asked, so the many calls from painting and arriving results
        // do not ask twice.
        if (at < pictureState_.size() && pictureState_[at] == PictureMissing)
            Request(i, TThumbJobs::InViewPriority, TPictureNeed::StandIn);
        else if (!Images[i].Picture.isNull())
            lru_->Touch(i);
    }
    // Once the folder is listed, the screen below the view is made ahead,
    // last of all, so that scrolling on finds its pictures.
    if (!loader_)
        for (int i = end; i < std::min<int>(int(pictureState_.size()), end + (end - first)); ++i)
            if (pictureState_[std::size_t(i)] == PictureMissing)
                Request(i, TThumbJobs::RefinePriority, TPictureNeed::Final);
    // Pictures beyond the capacity are released and marked missing, so they are fetched again when
    // their cells show. The cell itself keeps its facts and hint.
    for (const int index : lru_->TakeOverflow()) {
        if (index >= Images.Count() || std::size_t(index) >= pictureState_.size())
            continue;
        Images[index].Picture = QPixmap();
        pictureState_[std::size_t(index)] = PictureMissing;
    }
}

void TImagesView::Request(int index, int priority, TPictureNeed need)
{
    // Before the first load there is no maker. The caller must also make sure that the cell
    // exists, as its file is read below.
    if (!make_ || std::size_t(index) >= pictureState_.size())
        return;
    pictureState_[std::size_t(index)] = PictureAsked;
    // The file record is copied into the job, which may run after the cell has been replaced or
    // freed.
    jobs_->Request(jobs_->Generation, index, priority,
                   [make = make_, file = Images[index].File, need] { return make(file, need); });
    if (!requestTimer_->isActive())
        requestTimer_->start();
}

void TImagesView::TakeRequested()
{
    for (TThumbJobs::TDone& done : jobs_->TakeDone()) {
        // A result from before a new load, zoom or relisting is dropped, since its index or size
        // no longer fits.
        if (done.Generation != jobs_->Generation || done.Index >= Images.Count())
            continue;
        if (done.Thumb.Image.isNull()) {
            // Back to missing, so the picture can be asked for again; the facts the cell already
            // has stay.
            pictureState_[std::size_t(done.Index)] = PictureMissing;
            continue;
        }
        ThumbReady(loader_, done.Index, Images[done.Index].File, std::move(done.Thumb));
    }
    // The timer runs just while answers are due; the next Request starts it again.
    if (jobs_->Outstanding() == 0)
        requestTimer_->stop();
}

TCreateThumb* TImagesView::Loader() const
{
    return loader_.data();
}

void TImagesView::StopLoad()
{
    // StopLoader clears loader_, so the loader is held here to wait for it. The guarded pointer
    // turns null if the loader is deleted while events are served below.
    QPointer<TCreateThumb> loader = loader_;
    StopLoader();
    // The loader may wait in a hand-over to this thread: keep serving events
    // until it has ended, then let it free itself.
    while (loader && !loader->wait(QDeadlineTimer(5)))
        QCoreApplication::processEvents();
    // Delivers the pending deleteLater now, so the loader is gone when this returns.
    if (loader)
        QCoreApplication::sendPostedEvents(loader, QEvent::DeferredDelete);
}

// Does not wait. The loader is detached, asked to stop and forgotten; it ends by itself and is
// then deleted through its finished signal. StopLoad is the variant that waits.
void TImagesView::StopLoader()
{
    if (!loader_)
        return;
    loader_->Detach();
    loader_->RequestStop();
    loader_ = nullptr;
}

void TImagesView::AddCase(std::unique_ptr<TCase> cell)
{
    cell->NameColor = NameColor(cell->File.Name);
    TCase& added = *cell;
    Images.Add(std::move(cell));
    if (Images.Count() > 1) {
        placing_ = true;
        // Places the new cell alone, so adding a folder's cells one by one does not lay out the
        // whole grid each time. While placing_ is set, Arrange does nothing.
        PlaceAfter(Images[Images.Count() - 2], added, width());
        placing_ = false;
    }
    UpdateScrollRange();
    UpdateCase(added);
    // End was pressed before the last cell existed; this one completes the list, so the move can
    // be made.
    if (endPending_ != EndNone && Images.Count() >= loadCount_)
        FinishEnd();
}

void TImagesView::FinishEnd()
{
    const bool extend = endPending_ == EndExtend;
    endPending_ = EndNone;
    const int last = Images.Count() - 1;
    MoveTo(last, extend);
    EnsureVisible(last);
}

void TImagesView::LoaderTerminated()
{
    // Stand-ins the view has let go are made again when they show.
    for (const int index : std::exchange(refineLater_, {}))
        if (index < Images.Count() && !Images[index].Picture.isNull())
            Request(index, TThumbJobs::RefinePriority, TPictureNeed::Final);
    // Cleared before KeepPictures below, which makes the screen beneath the view ahead of time
    // only when no loader is left.
    loader_ = nullptr;
    if (endPending_ != EndNone && Images.Count() > 0)
        FinishEnd();  // files that vanished while listed leave fewer cells
    endPending_ = EndNone;
    WatchShownFiles();
    // A change reported during the load was put off; the folder is listed again now that the
    // indexes may change.
    if (std::exchange(relistPending_, false))
        watch_->Changed();
    KeepPictures();
    if (OnEndSearch)
        OnEndSearch(this);
}

void TImagesView::WatchShownFiles()
{
    QStringList names;
    // With 501 cells or more the list stays empty and rewrites in place are not followed one by
    // one; the folder's own events still are.
    if (Images.Count() <= TFolderWatch::MaxWatchedFiles)
        for (int i = 0; i < Images.Count(); ++i)
            names << Images[i].File.FullName;
    watch_->WatchFiles(names);
}

void TImagesView::Relisted(std::vector<TFile> files)
{
    // The load's indexes stay as they are until it ends.
    if (loader_) {
        relistPending_ = true;
        return;
    }
    std::vector<const TFile*> shown;
    shown.reserve(std::size_t(Images.Count()));
    for (int i = 0; i < Images.Count(); ++i)
        shown.push_back(&Images[i].File);
    std::vector<TListedFile> listed = MatchListing(shown, std::move(files));
    // Nothing differs, so the cells, their selection and the scroll position are left untouched.
    if (SameListing(listed, Images.Count()))
        return;
    TakeListing(listed);
    WatchShownFiles();
    if (OnRelisted)
        OnRelisted(this);
}

void TImagesView::TakeListing(std::vector<TListedFile>& listed)
{
    // Old index to new one, or -1 for a file that is gone. If a, b, c were shown and the folder
    // now holds a, c, d, moved is 0, -1, 1 and remake holds 2, the place of d; a current cell 2
    // becomes 1.
    std::vector<int> moved;
    std::vector<int> remake;
    std::vector<std::unique_ptr<TCase>> cells = CellsFor(listed, Images.Exchange({}), moved, remake);
    const auto movedTo = [&](int index) {
        return index >= 0 && std::size_t(index) < moved.size() ? moved[std::size_t(index)] : -1;
    };
    // PrevIndex names another cell by index too, and would lead to the wrong one when this cell is
    // deselected.
    for (auto& cell : cells)
        cell->PrevIndex = movedTo(cell->PrevIndex);
    Images.ItemIndex = movedTo(Images.ItemIndex);
    current_ = movedTo(current_);
    anchor_ = movedTo(anchor_);
    Images.Exchange(std::move(cells));
    KeepListedPictures(remake);
    if (Images.Count() > 0) {
        // Arrange starts from the second cell and builds on this position; the file that is first
        // now may have stood elsewhere.
        Images[0].Left = 2;
        Images[0].Top = 2;
    }
    Arrange();
    UpdateScrollRange();
    viewport()->update();
    // The current picture was rewritten: the window shows it again.
    const int current = Images.ItemIndex;
    // ItemIndex can name a cell that is no longer selected, so the selection is tested as well
    // before the change is told.
    if (current >= 0 && listed[std::size_t(current)].Changed && Images[current].Selected)
        Images.Changed();
}

// Builds the new list in listing order. Cells of files still there are moved over with their
// selection, and unchanged ones with their picture too; a rewritten file keeps its cell but loses
// picture and hint. Old cells without a file are freed with the vector when this returns.
std::vector<std::unique_ptr<TCase>> TImagesView::CellsFor(std::vector<TListedFile>& listed,
                                                          std::vector<std::unique_ptr<TCase>> old,
                                                          std::vector<int>& moved, std::vector<int>& remake) const
{
    moved.assign(old.size(), -1);
    std::vector<std::unique_ptr<TCase>> cells;
    for (TListedFile& entry : listed) {
        const int at = int(cells.size());
        if (entry.Shown < 0 || entry.Changed)
            remake.push_back(at);
        if (entry.Shown < 0) {
            cells.push_back(MakeCase(entry.File));
            cells.back()->NameColor = NameColor(entry.File.Name);
            continue;
        }
        moved[std::size_t(entry.Shown)] = at;
        cells.push_back(std::move(old[std::size_t(entry.Shown)]));
        if (entry.Changed) {
            TCase& cell = *cells.back();
            cell.File.Assign(entry.File);
            cell.Picture = QPixmap();
            cell.Hint.clear();
        }
    }
    return cells;
}

void TImagesView::KeepListedPictures(const std::vector<int>& remake)
{
    // Requests for the old indexes are dropped.
    ++jobs_->Generation;
    lru_->Clear();
    // Set as if a load of this size had just ended: ThumbReady accepts no index from loadCount_
    // on, and the scroll range takes no unplaced files into account.
    loadCount_ = made_ = Images.Count();
    pictureState_.assign(std::size_t(loadCount_), PictureMissing);
    for (int i = 0; i < Images.Count(); ++i)
        if (!Images[i].Picture.isNull()) {
            pictureState_[std::size_t(i)] = PictureHeld;
            lru_->Touch(i);
        }
    for (const int index : remake) {
        Request(index, TThumbJobs::InViewPriority, TPictureNeed::Final);
        // After Request, which has just set the state to asked: pending makes ThumbReady treat the
        // result as the first one and fill in the facts.
        pictureState_[std::size_t(index)] = PicturePending;  // its facts and hint come with the picture
    }
}

// Spreads the freeing of a long list over turns of the event loop: 12000 cells go as 5000, 5000
// and 2000. A short list is freed at once unless others are still waiting.
void TImagesView::Discard(std::vector<std::unique_ptr<TCase>>&& cells)
{
    if (discarded_.empty() && cells.size() <= DiscardSliceCells)
        return;  // freed now, with Cells
    if (discarded_.empty())
        discarded_ = std::move(cells);
    else
        std::move(cells.begin(), cells.end(), std::back_inserter(discarded_));
    discardTimer_->start(0);
}

void TImagesView::DiscardSlice()
{
    // Cuts from the end, so nothing has to move up; the minimum keeps the last, shorter slice from
    // going below zero.
    discarded_.resize(discarded_.size() - std::min(discarded_.size(), DiscardSliceCells));
    if (discarded_.empty()) {
        discarded_.shrink_to_fit();
        discardTimer_->stop();
    }
}

void TImagesView::Arrange()
{
    if (Images.Count() < 2 || placing_)
        return;
    for (int i = 1; i < Images.Count(); ++i)
        PlaceAfter(Images[i - 1], Images[i], width());
    UpdateScrollRange();
    viewport()->update();
}

int TImagesView::ScrollY() const
{
    return verticalScrollBar()->value();
}

void TImagesView::UpdateScrollRange()
{
    const int rowHeight = CellSize().height() + RowGap;
    const int placed = Images.Count() == 0 ? 0 : Images[Images.Count() - 1].Top + rowHeight;
    // Files listed but not placed yet take the rows they will fill.
    const int rows = (loadCount_ + PerRow() - 1) / PerRow();
    // While files are missing from the grid, the height is reckoned from the count: 100 files at 7
    // a row make 106 / 7 = 15 rows, and with rows of 100 pixels that is 1502. Once all are placed,
    // the last cell decides.
    const int contentHeight = std::max(placed, loadCount_ > Images.Count() ? 2 + rows * rowHeight : 0);
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, contentHeight - viewport()->height()));
}

void TImagesView::UpdateCase(const TCase& cell)
{
    // Cell geometry is in coordinates of the whole content, so the scroll offset is taken off for
    // the viewport.
    viewport()->update(cell.Geometry().translated(0, -ScrollY()));
}

// The first cell whose lower edge lies below y, or the count when there is none; callers therefore
// test the result against the count.
int TImagesView::FirstCaseBelow(int y) const
{
    // Tops never decrease along the list, so a binary search finds the row.
    int low = 0;
    int high = Images.Count();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (Images[mid].Top + CellSize().height() <= y)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

int TImagesView::CaseAt(QPoint viewportPos) const
{
    const QPoint pos = viewportPos + QPoint(0, ScrollY());
    // Starts at the row found and stops at the first cell that begins below the point. A point in
    // a gap belongs to no cell and gives -1.
    for (int i = FirstCaseBelow(pos.y()); i < Images.Count() && Images[i].Top <= pos.y(); ++i)
        if (Images[i].Geometry().contains(pos))
            return i;
    return -1;
}

void TImagesView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const int scrollY = ScrollY();
    const QRect area = event->rect().translated(0, scrollY);
    const int nameWidth = NameWidth();
    for (int i = FirstCaseBelow(area.top()); i < Images.Count() && Images[i].Top <= area.bottom(); ++i)
        if (Images[i].Geometry().intersects(area)) {
            // Names are fitted again as they show after the cell size changed.
            if (Images[i].NameFit != nameWidth) {
                Images[i].NameText = TCase::FitName(Images[i].File.Name, nameWidth);
                Images[i].NameFit = nameWidth;
            }
            PaintCase(painter, Images[i], scrollY);
        }
    // Scrolling leads to a repaint, so this is where cells that have come into view get their
    // pictures asked for. The answers come later and repaint their cells.
    KeepPictures();
}

void TImagesView::PaintCase(QPainter& painter, const TCase& cell, int scrollY) const
{
    const QPalette& pal = palette();
    const QColor highlight = pal.color(QPalette::Highlight);
    painter.save();
    // From here on coordinates are relative to the cell, as its picture and name rectangles are.
    painter.translate(cell.Left, cell.Top - scrollY);
    const QRect own(QPoint(), CellSize());
    painter.fillRect(own, cell.Selected ? highlight : pal.color(QPalette::Button));
    qDrawShadePanel(&painter, own, pal, false, 1);
    if (!cell.Picture.isNull()) {
        qDrawShadePanel(&painter, cell.BevelRect(), pal, true, 1);
        if (cell.Picture.hasAlphaChannel())
            painter.drawTiledPixmap(cell.PictureRect(), CheckerTile());
        painter.drawPixmap(cell.PictureRect(), cell.Picture);
    }
    const QRect name = cell.NameRect();
    painter.fillRect(name, cell.Selected ? highlight : cell.NameColor);
    qDrawShadePanel(&painter, name, pal, true, 1);
    painter.setPen(cell.Selected ? Qt::white : Qt::black);
    painter.setFont(font());
    painter.drawText(name, Qt::AlignCenter, cell.NameText);
    // The dotted frame marks where the keys start from, which need not be a selected cell; it
    // shows just while the grid has the focus.
    if (cell.Index == current_ && hasFocus()) {
        painter.setPen(QPen(cell.Selected ? Qt::white : Qt::black, 1, Qt::DotLine));
        painter.drawRect(own.adjusted(3, 3, -4, -4));
    }
    painter.restore();
}

void TImagesView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Arrange();
    UpdateScrollRange();
    UpdateWanted();
}

void TImagesView::scrollContentsBy(int, int)
{
    // The loader learns of the new view first, so that files there are made before the rest. The
    // pixels are not shifted: everything visible is painted again at its new place.
    UpdateWanted();
    viewport()->update();
}

void TImagesView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->angleDelta().y() != 0)
            SetCellSide(side_ + (event->angleDelta().y() > 0 ? CellSideStep : -CellSideStep));
        event->accept();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    // Three steps of 80, so 240 pixels per wheel event, whatever the size of the turn.
    const int step = WheelIncrements * bar->singleStep();
    bar->setValue(bar->value() + (event->angleDelta().y() > 0 ? -step : step));
    event->accept();
}

void TImagesView::mousePressEvent(QMouseEvent* event)
{
    // A click or another key overrides an End that still waits for its cell; otherwise the current
    // cell would jump away later.
    endPending_ = EndNone;
    const int index = CaseAt(event->position().toPoint());
    if (index < 0) {
        Images.ClearSelection();
        // After ClearSelection, since deselecting in multiple selection puts ItemIndex back to an
        // earlier cell.
        Images.ItemIndex = -1;
        setFocus(Qt::MouseFocusReason);
        return;
    }
    PressOnCase(Images[index], event);
}

void TImagesView::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier)
        if (const int side = ZoomTarget(event->key())) {
            SetCellSide(side);
            event->accept();
            return;
        }
    // Other keys, and these with Ctrl or Alt, belong to the window's shortcuts.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        // Ignored events go on to the parent, where they can still be used.
        event->ignore();
        return;
    }
    const bool extend = Images.MultiSelect && event->modifiers().testFlag(Qt::ShiftModifier);
    endPending_ = EndNone;
    if (event->key() == Qt::Key_End && loadCount_ > Images.Count()) {
        // The last cell is not placed yet: the view goes to the folder's end
        // now, so that the pictures there are made next, and the last cell
        // becomes current when it is placed.
        endPending_ = extend ? EndExtend : EndMove;
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        event->accept();
        return;
    }
    const int target = KeyTarget(event->key());
    if (target < 0) {
        event->ignore();
        return;
    }
    MoveTo(target, extend);
    EnsureVisible(target);
    event->accept();
}

// The side a zoom key asks for, or 0 for other keys. "=" counts as "+", which shares its key on
// many keyboards.
int TImagesView::ZoomTarget(int key) const
{
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: return side_ + CellSideStep;
    case Qt::Key_Minus: return side_ - CellSideStep;
    case Qt::Key_0: return ThumbBoxWidth;
    default: return 0;
    }
}

int TImagesView::ColumnCount() const
{
    int columns = 1;
    // Counts the cells level with the first one, so it follows the actual layout; an incomplete
    // single row gives the number of cells it has.
    while (columns < Images.Count() && Images[columns].Top == Images[0].Top)
        ++columns;
    return columns;
}

int TImagesView::KeyTarget(int key) const
{
    const int count = Images.Count();
    if (count == 0)
        return -1;
    const int last = count - 1;
    const int current = current_ >= 0 && current_ < count ? current_ : -1;
    const int columns = ColumnCount();
    // Whole rows that fit, at least one, times the columns, so paging keeps the column.
    const int page = std::max(1, viewport()->height() / (CellSize().height() + RowGap)) * columns;
    switch (key) {
    case Qt::Key_Home: return 0;
    case Qt::Key_End: return last;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Without a current cell the moving keys start at the first one; Home and End need none
        // and were answered above.
        if (current < 0)
            return 0;
        break;
    default: return -1;
    }
    switch (key) {
    case Qt::Key_Left: return std::max(current - 1, 0);
    case Qt::Key_Right: return std::min(current + 1, last);
    case Qt::Key_Up: return current >= columns ? current - columns : current;
    // Down from the row above a short last row lands on its last cell.
    case Qt::Key_Down:
        // With 7 cells in 3 columns, Down from 1 goes to 4. From 4 it would reach 7, past the end,
        // and since cell 6 lies in a lower row it goes there; from 6 it stays.
        return current + columns <= last ? current + columns : Images[last].Top > Images[current].Top ? last : current;
    // Less than a page from the top, it goes to the first row of the same column: cell 7 of 3
    // columns goes to 1.
    case Qt::Key_PageUp: return current >= page ? current - page : current % columns;
    default: return std::min(current + page, last);
    }
}

void TImagesView::MarkCurrent(int index)
{
    if (index == current_)
        return;
    // Both cells are repainted because the dotted frame moves from one to the other. The old index
    // may be -1 or past the end by now, hence the range test.
    const int old = current_;
    current_ = index;
    for (int cell : {old, index})
        if (cell >= 0 && cell < Images.Count())
            UpdateCase(Images[cell]);
}

void TImagesView::MoveTo(int index, bool extend)
{
    if (index < 0 || index >= Images.Count())
        return;
    if (extend && Images.MultiSelect) {
        // The first extension fixes the anchor at the current cell. Later ones leave it there, so
        // the range can grow, shrink or turn round.
        if (anchor_ < 0 || anchor_ >= Images.Count())
            anchor_ = current_ >= 0 && current_ < Images.Count() ? current_ : index;
        SelectRange(anchor_, index);
        return;
    }
    anchor_ = index;
    if (Images.MultiSelect)
        Images.ClearSelection();
    // In single selection SetSelected itself clears the other cells.
    Images[index].SetSelected(true);
}

void TImagesView::SelectRange(int from, int to)
{
    const int low = std::min(from, to);
    const int high = std::max(from, to);
    for (int i = 0; i < Images.Count(); ++i) {
        TCase& cell = Images[i];
        // The end cell is left out and so is unselected after the loop; were it still selected,
        // SetSelected below would return early and tell no change. From 6 to 3, cells 4 to 6 are
        // set here and 3 at the end.
        const bool wanted = i >= low && i <= high && i != to;
        if (cell.Selected != wanted) {
            cell.Selected = wanted;
            Images.Counted(cell);
            UpdateCase(cell);
        }
    }
    // The end cell last, so that it becomes current and the change is told once.
    Images[to].SetSelected(true);
}

void TImagesView::EnsureVisible(int index)
{
    if (index < 0 || index >= Images.Count())
        return;
    const TCase& cell = Images[index];
    QScrollBar* bar = verticalScrollBar();
    // Scrolls no further than needed: a cell above goes to the top edge, one below to the bottom
    // edge, and one fully in view moves nothing.
    if (cell.Top < bar->value())
        bar->setValue(cell.Top - RowGap);
    else if (cell.Top + CellSize().height() > bar->value() + viewport()->height())
        bar->setValue(cell.Top + CellSize().height() + RowGap - viewport()->height());
}

void TImagesView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Tabbing in marks a cell for the keys to start from.
    if (current_ < 0 && Images.Count() > 0)
        MarkCurrent(Images.ItemIndex >= 0 && Images.ItemIndex < Images.Count() ? Images.ItemIndex : 0);
    viewport()->update();
}

void TImagesView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TImagesView::PressOnCase(TCase& cell, QMouseEvent* event)
{
    // From viewport to content to cell coordinates, in which PictureRect and NameRect are given.
    const QPoint inCase = event->position().toPoint() + QPoint(0, ScrollY()) - cell.Geometry().topLeft();
    const bool onContent = cell.PictureRect().contains(inCase) || cell.NameRect().contains(inCase);
    setFocus(Qt::MouseFocusReason);
    bool toggle = false;
    if (onContent) {
        toggle = event->modifiers().testFlag(Qt::ControlModifier);
    } else {
        // The margin answers the left button only, and toggles on exactly
        // left button plus Ctrl.
        if (event->button() != Qt::LeftButton)
            return;
        toggle = event->buttons() == Qt::LeftButton &&
                 (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == Qt::ControlModifier;
    }
    if (toggle) {
        cell.SetSelected(!cell.Selected);
        // Deselecting does not move the current cell, so it is marked here; the anchor follows, so
        // a later Shift click extends from this cell.
        MarkCurrent(cell.Index);
        anchor_ = cell.Index;
        return;
    }
    const Qt::KeyboardModifiers keys = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    // Shift alone extends from the anchor. Ctrl with Shift gets this far just on the margin, and
    // there it selects the one cell as a plain click does.
    MoveTo(cell.Index, keys == Qt::ShiftModifier);
}

bool TImagesView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = CaseAt(help->pos());
        // A cell still waiting for its facts has an empty hint and shows no tooltip.
        if (index < 0 || Images[index].Hint.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            const QRect area = Images[index].Geometry().translated(0, -ScrollY());
            // The cell's area is passed along so that the tooltip goes away when the pointer
            // leaves the cell.
            QToolTip::showText(help->globalPos(), Images[index].Hint, viewport(), area);
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

namespace {

// The common layout of both hints: the third line holds the dimensions for a decoded picture, or
// the reason why there is none.
QString HintLines(const TFile& file, const QString& shown)
{
    return QStringList{file.Name, file.SizeText(QStringLiteral("B")), shown, FormatFileDate(file.Date)}.join(
        QLatin1Char('\n'));
}

}  // namespace

QString CaseHint(const TFile& file, int picWidth, int picHeight)
{
    return HintLines(file, QStringLiteral("%1x%2").arg(picWidth).arg(picHeight));
}

QString IconCaseHint(const TFile& file, const QString& reason)
{
    return HintLines(file, reason.isEmpty() ? QStringLiteral("The picture cannot be read") : reason);
}
