/*
 * Shows pictures as a scrollable grid of painted cells. A load empties the list and starts a
 * loader; AddCase then appends each cell, places it from its predecessor's position and refreshes
 * the scroll range. Painting and hit testing find their first cell by binary search, which relies
 * on the cells staying in row order. Cell positions are content coordinates, so drawing subtracts
 * the scroll position and mouse handling adds it. Selection goes through TCase::SetSelected, which
 * updates the list's ItemIndex and asks for the repaint.
 */
#include "ImagesView.h"

#include "CreateThumb.h"
#include "FoncForImages.h"
#include "ThumbMaker.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <qdrawutil.h>

namespace {

constexpr int CaseGap = 4;
constexpr int RowGap = 2;
constexpr int ScrollIncrement = 80;
constexpr int WheelIncrements = 3;

// Puts Cell after Previous: to its right, or first in a new row when it
// would pass Width.
void PlaceAfter(const TCase& previous, TCase& cell, int width)
{
    const int left = previous.Left + TCase::Width + CaseGap;
    // Cells start at 2, 146 and 290. At width 430 the third ends exactly at the edge and stays; at
    // 429 it wraps to left 2, top 2 + 160 + 2 = 164. A view too narrow for two cells gets one
    // column.
    if (left + TCase::Width > width) {
        cell.Left = 2;
        cell.Top = previous.Top + TCase::Height + RowGap;
    } else {
        cell.Left = left;
        cell.Top = previous.Top;
    }
}

}  // namespace

// ---- TCase ----

TCase::TCase(TImages* images) : Images(images) {}

QRect TCase::PictureRect() const
{
    const int w = Picture.width();
    const int h = Picture.height();
    // A 130 x 100 picture lands at (5, 20). Without a picture the rectangle is empty and contains
    // no point, so PressOnCase then counts only the name strip as content.
    return {Width / 2 - w / 2, (Height - NameHeight) / 2 - h / 2, w, h};
}

QRect TCase::BevelRect() const
{
    return PictureRect().adjusted(-1, -1, 1, 1);
}

void TCase::SetSelected(bool value)
{
    // Selecting a selected cell again must not overwrite PrevIndex with the cell's own index or
    // raise the events twice.
    if (value == Selected)
        return;
    if (value) {
        if (!Images->MultiSelect)
            Images->ClearSelection();
        // With several selected, choosing cell 3 and then 7 stores 3 here in cell 7, so
        // deselecting 7 makes 3 current again. ItemIndex and Selected are set before Changed, so
        // handlers see the new state.
        PrevIndex = Images->ItemIndex;
        Images->ItemIndex = Index;
        Selected = true;
        Images->View->UpdateCase(*this);
        Images->Changed();
    } else {
        Selected = false;
        Images->ItemIndex = Images->MultiSelect ? PrevIndex : -1;
        Images->View->UpdateCase(*this);
    }
}

QString TCase::FitName(const QString& text)
{
    if (GetTextWidth(text) <= MaxNameWidth)
        return text;
    const QString dots = QStringLiteral("...");
    const int dotsWidth = GetTextWidth(dots);
    QString cut = text;
    // The text is measured again after each letter cut, since letters differ in width. If the dots
    // took 9 pixels, 127 would be left for the name; when nothing fits, the result is the dots
    // alone.
    while (!cut.isEmpty() && dotsWidth + GetTextWidth(cut) > MaxNameWidth)
        cut.chop(1);
    return cut + dots;
}

// ---- TImages ----

void TImages::Add(std::unique_ptr<TCase> cell)
{
    // The index equals the cell's position because cells are only appended; SetSelected copies it
    // into ItemIndex.
    cell->Index = Count();
    cell->Images = this;
    cases_.push_back(std::move(cell));
}

void TImages::SelectAll()
{
    // In single selection each cell would deselect the one before it, leaving just the last
    // selected.
    if (!MultiSelect)
        return;
    for (auto& cell : cases_)
        cell->SetSelected(true);
}

void TImages::ClearSelection()
{
    for (auto& cell : cases_)
        if (cell->Selected)
            cell->SetSelected(false);
}

int TImages::SelectedCount() const
{
    int count = 0;
    for (const auto& cell : cases_)
        count += cell->Selected ? 1 : 0;
    return count;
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
    : QAbstractScrollArea(parent), icons_(std::make_shared<TIconImages>())
{
    setObjectName(QStringLiteral("ImagesView"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(ScrollIncrement);
    verticalScrollBar()->setTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // The white belongs to the viewport's palette alone and shows between the cells; PaintCase
    // takes its colours from the grid's own palette.
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(pal);
}

TImagesView::~TImagesView()
{
    // The loader sees the grid gone at its next hand-over and ends there.
    StopLoader();
}

void TImagesView::SetExtColor(int index, QColor color)
{
    if (index < 0)
        return;
    // Setting index 5 in an empty table also creates entries 0 to 4, in black.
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
    // "trip.JPG" becomes "*.JPG" and matches the pattern "*.jpg"; that pattern's position is also
    // the index of its colour. Only the last dot counts, and a name without one becomes "*".
    const QString pattern = QLatin1Char('*') + (dot < 0 ? QString() : fileName.mid(dot));
    for (qsizetype i = 0; i < extentions_.size(); ++i)
        if (extentions_[i].compare(pattern, Qt::CaseInsensitive) == 0)
            return GetExtColor(static_cast<int>(i));
    // A name outside the "*.ext" patterns keeps the cell's own colour.
    return palette().color(QPalette::Button);
}

void TImagesView::Load(int method, int priority)
{
    // A malformed pattern throws from here, before the shown folder changes.
    finder_.Mask = extentions_;
    finder_.SearchPath = Path;
    finder_.Search();
    LoadFiles(finder_.Results(), method, priority);
}

void TImagesView::LoadFiles(const std::vector<TFile>& files, int method, int priority)
{
    StopLoader();
    Images.Clear();
    verticalScrollBar()->setValue(0);
    UpdateScrollRange();
    viewport()->update();

    TThumbMaker maker = maker_;
    if (!maker) {
        // Icons can only be had here, on the GUI thread.
        icons_->PrepareAll(files);
        // The maker holds its own share of the icons and a copy of the options, so it doesn't
        // depend on the grid staying alive, and later changes to LoadOptions don't reach a running
        // load.
        maker = [icons = icons_, options = LoadOptions](const TFile& file, int m) {
            return MakeThumb(file, m, *icons, options);
        };
    }
    auto* loader = new TCreateThumb(this, files, method, std::move(maker));
    loader_ = loader;
    loader->Start(priority);
}

TCreateThumb* TImagesView::Loader() const
{
    return loader_.data();
}

void TImagesView::StopLoad()
{
    // StopLoader resets loader_, so a second guarded pointer is needed to wait on. It turns null
    // if the loader is freed while events are served, which ends the loop.
    QPointer<TCreateThumb> loader = loader_;
    StopLoader();
    // The loader may wait in a hand-over to this thread: keep serving events
    // until it has ended, then let it free itself.
    while (loader && !loader->wait(QDeadlineTimer(5)))
        QCoreApplication::processEvents();
    // A deferred delete normally waits for control to return to the event loop; sending it here
    // frees the loader before this method returns.
    if (loader)
        QCoreApplication::sendPostedEvents(loader, QEvent::DeferredDelete);
}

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
    // The reference is taken before the move empties the pointer; the cell itself stays where it
    // is in memory. The first cell keeps its default position (2, 2).
    TCase& added = *cell;
    Images.Add(std::move(cell));
    if (Images.Count() > 1) {
        placing_ = true;
        PlaceAfter(Images[Images.Count() - 2], added, width());
        placing_ = false;
    }
    UpdateScrollRange();
    UpdateCase(added);
}

void TImagesView::LoaderTerminated()
{
    // Reset before the handler runs, so that a handler asking for Loader() gets none and one that
    // starts a new load doesn't have its loader forgotten.
    loader_ = nullptr;
    if (OnEndSearch)
        OnEndSearch(this);
}

void TImagesView::Arrange()
{
    if (Images.Count() < 2 || placing_)
        return;
    // Runs front to back, since each cell needs its predecessor's new position; the first cell
    // never moves.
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
    // The last cell lies in the lowest row, so it gives the height. With its top at 650 the
    // content is 812 high, and a viewport of 500 scrolls from 0 to 312.
    const int contentHeight =
        Images.Count() == 0 ? 0 : Images[Images.Count() - 1].Top + TCase::Height + RowGap;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, contentHeight - viewport()->height()));
}

void TImagesView::UpdateCase(const TCase& cell)
{
    viewport()->update(cell.Geometry().translated(0, -ScrollY()));
}

int TImagesView::FirstCaseBelow(int y) const
{
    // Tops never decrease along the list, so a binary search finds the row.
    int low = 0;
    int high = Images.Count();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        // With tops 2, 2, 2 and 164, y = 161 still finds cell 0, while y = 162 skips the first row
        // and finds cell 3. The result is Count() when every cell lies above.
        if (Images[mid].Top + TCase::Height <= y)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

int TImagesView::CaseAt(QPoint viewportPos) const
{
    const QPoint pos = viewportPos + QPoint(0, ScrollY());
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
    // Starts at the first row reaching into the area and stops at the first cell below it, so the
    // cost follows the area to repaint and not the size of the folder.
    for (int i = FirstCaseBelow(area.top()); i < Images.Count() && Images[i].Top <= area.bottom(); ++i)
        if (Images[i].Geometry().intersects(area))
            PaintCase(painter, Images[i], scrollY);
}

void TImagesView::PaintCase(QPainter& painter, const TCase& cell, int scrollY) const
{
    const QPalette& pal = palette();
    const QColor highlight = pal.color(QPalette::Highlight);
    painter.save();
    // From here on the rectangles are relative to the cell; restore undoes the shift before the
    // next cell is drawn.
    painter.translate(cell.Left, cell.Top - scrollY);
    const QRect own(0, 0, TCase::Width, TCase::Height);
    painter.fillRect(own, cell.Selected ? highlight : pal.color(QPalette::Button));
    qDrawShadePanel(&painter, own, pal, false, 1);
    if (!cell.Picture.isNull()) {
        qDrawShadePanel(&painter, cell.BevelRect(), pal, true, 1);
        painter.drawPixmap(cell.PictureRect().topLeft(), cell.Picture);
    }
    const QRect name = TCase::NameRect();
    painter.fillRect(name, cell.Selected ? highlight : cell.NameColor);
    qDrawShadePanel(&painter, name, pal, true, 1);
    painter.setPen(cell.Selected ? Qt::white : Qt::black);
    painter.setFont(font());
    painter.drawText(name, Qt::AlignCenter, cell.NameText);
    painter.restore();
}

void TImagesView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Arrange();
    // Arrange returns early with fewer than two cells, yet the page step and range still depend on
    // the new height.
    UpdateScrollRange();
}

void TImagesView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void TImagesView::wheelEvent(QWheelEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    const int step = WheelIncrements * bar->singleStep();
    // Each wheel event moves 3 x 80 = 240 pixels however large its delta is; the bar keeps the
    // value within its range.
    bar->setValue(bar->value() + (event->angleDelta().y() > 0 ? -step : step));
    event->accept();
}

void TImagesView::mousePressEvent(QMouseEvent* event)
{
    const int index = CaseAt(event->position().toPoint());
    if (index < 0) {
        Images.ClearSelection();
        // In multiple selection, deselecting puts old PrevIndex values into ItemIndex, so it is
        // reset after the clearing.
        Images.ItemIndex = -1;
        setFocus(Qt::MouseFocusReason);
        return;
    }
    PressOnCase(Images[index], event);
}

void TImagesView::keyPressEvent(QKeyEvent* event)
{
    // The grid has no keys of its own (no scrolling by arrows either); the
    // window's shortcuts see them.
    event->ignore();
}

void TImagesView::PressOnCase(TCase& cell, QMouseEvent* event)
{
    const QPoint inCase = event->position().toPoint() + QPoint(0, ScrollY()) - cell.Geometry().topLeft();
    const bool onContent = cell.PictureRect().contains(inCase) || TCase::NameRect().contains(inCase);
    setFocus(Qt::MouseFocusReason);
    bool toggle = false;
    if (onContent) {
        toggle = event->modifiers().testFlag(Qt::ControlModifier);
    } else {
        // The margin answers the left button only, and toggles on exactly
        // left button plus Ctrl.
        if (event->button() != Qt::LeftButton)
            return;
        // buttons() is the set held down, so a second held button prevents the toggle. Ctrl+Shift
        // here falls through to a plain selection, while on the picture or name it toggles.
        toggle = event->buttons() == Qt::LeftButton &&
                 (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == Qt::ControlModifier;
    }
    if (toggle) {
        cell.SetSelected(!cell.Selected);
        return;
    }
    // Single selection leaves the clearing to SetSelected, so clicking the selected cell again
    // raises no event; here it is deselected and selected anew, which does.
    if (Images.MultiSelect)
        Images.ClearSelection();
    cell.SetSelected(true);
}

bool TImagesView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = CaseAt(help->pos());
        if (index < 0 || Images[index].Hint.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // Given the cell's rectangle, the tooltip disappears once the mouse leaves that cell.
            const QRect area = Images[index].Geometry().translated(0, -ScrollY());
            QToolTip::showText(help->globalPos(), Images[index].Hint, viewport(), area);
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
