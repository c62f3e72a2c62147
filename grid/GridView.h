// The thumbnail grid: a painted, scrollable view of one cell per picture,
// placed row by row, with single or multiple selection. Cells are light data
// (no widget per cell) so that folders of thousands of pictures stay smooth.
#pragma once

#include "grid/SearchFiles.h"
#include "grid/ThumbSink.h"
#include "grid/ThumbMaker.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TCreateThumb;
class TIconImages;
class TImages;
class TImagesView;
class TPictureLru;
class TThumbJobs;
class TFolderWatch;
class TThumbnailCache;
struct TListedFile;
struct TThumbResult;
enum class TPictureNeed;

using TNotifyEvent = std::function<void(QObject* sender)>;
using TOnProgress = std::function<void(QObject* sender, int percent)>;

// One cell: geometry in the grid's content coordinates, state and what it shows.
class TCase {
public:
    // The size of a cell for pictures of ThumbBoxWidth pixels, the grid's
    // first size; a grid of another picture side adds the same margins.
    static constexpr int Width = 140;
    static constexpr int Height = 160;
    // Room of the name strip below the picture area.
    static constexpr int NameHeight = 20;
    static constexpr int MaxNameWidth = 136;

    explicit TCase(TImages* images);

    int Left = 2;
    int Top = 2;
    bool Selected = false;
    int Index = -1;
    int PrevIndex = -1;
    TImages* Images = nullptr;
    TFile File;
    // The thumbnail, made into a pixmap on the GUI thread when the cell is filled.
    QPixmap Picture;
    // The full picture's size (the icon's size for an icon cell).
    int PicWidth = 0;
    int PicHeight = 0;
    // The text of the name strip (the name, shortened to fit) and the hint.
    QString NameText;
    QString Hint;
    // The name strip's background while the cell is not selected.
    QColor NameColor;
    // The width NameText was fitted to.
    int NameFit = MaxNameWidth;

    // The grid's cell size (Width x Height for a cell in no grid).
    QSize Size() const;
    QRect Geometry() const { return {QPoint(Left, Top), Size()}; }
    // Within the cell: the picture, centred in the upper part; its one-pixel
    // frame just outside; the name strip.
    QRect PictureRect() const;
    QRect BevelRect() const;
    QRect NameRect() const;

    // Selecting colours the cell, records the list's ItemIndex in PrevIndex,
    // makes this cell current and raises the list's change events.
    void SetSelected(bool value);

    // Text unchanged when it fits MaxWidth pixels, else cut and ended with "...".
    static QString FitName(const QString& text, int maxWidth = MaxNameWidth);
};

// The owning list of cells with the selection.
class TImages {
public:
    explicit TImages(TImagesView* view) : View(view) {}

    bool MultiSelect = false;
    // The current cell; meaningful only while some cell is selected.
    int ItemIndex = -1;
    std::function<void(TImages* sender)> OnChange;
    TImagesView* const View;

    int Count() const { return static_cast<int>(cases_.size()); }
    TCase& operator[](int index) { return *cases_[static_cast<std::size_t>(index)]; }
    const TCase& operator[](int index) const { return *cases_[static_cast<std::size_t>(index)]; }

    void Add(std::unique_ptr<TCase> cell);
    // Takes Cells in place of the list's, renumbered, with the selection
    // counted again (and told when its count changed); returns the old cells.
    std::vector<std::unique_ptr<TCase>> Exchange(std::vector<std::unique_ptr<TCase>> cells);
    // Frees every cell (a big list a slice at a time, on later turns of the
    // event loop); ItemIndex keeps its value, the grid forgets its current cell.
    void Clear();

    void SelectAll();
    void ClearSelection();
    // Counted as cells change, so that a big selection costs nothing to tell.
    int SelectedCount() const { return selected_; }
    bool IsSelected(int index) const { return (*this)[index].Selected; }
    void SetSelected(int index, bool value) { (*this)[index].SetSelected(value); }
    // A cell became selected: the list's OnChange, then the grid's OnCaseSelect.
    void Changed();
    // Cell was selected or deselected (already set): counts it and raises
    // the grid's OnSelectionCount.
    void Counted(const TCase& cell);

private:
    std::vector<std::unique_ptr<TCase>> cases_;
    int selected_ = 0;
};

// The cell's hint: name, size, dimensions and date on four lines.
QString CaseHint(const TFile& file, int picWidth, int picHeight);
// An icon cell's hint: the same with why the picture cannot be shown (a
// general reason when none is known) in place of the dimensions.
QString IconCaseHint(const TFile& file, const QString& reason);

class TImagesView : public QAbstractScrollArea, private TThumbSink {
    Q_OBJECT
public:
    explicit TImagesView(QWidget* parent = nullptr);
    ~TImagesView() override;

    QString Path;
    TNotifyEvent OnCaseSelect;
    // The number of selected cells changed (any change, deselecting too).
    TNotifyEvent OnSelectionCount;
    // The cells followed a change in the shown folder (files added, removed or rewritten).
    TNotifyEvent OnRelisted;
    TNotifyEvent OnEndSearch;
    // Sender is the loader.
    TOnProgress OnSearchProgress;
    TImages Images{this};

    const QStringList& Extentions() const { return extentions_; }
    void SetExtentions(const QStringList& patterns) { extentions_ = patterns; }
    bool MultiSelect() const { return Images.MultiSelect; }
    void SetMultiSelect(bool value) { Images.MultiSelect = value; }

    // Entries never set read as black.
    void SetExtColor(int index, QColor color);
    QColor GetExtColor(int index) const;
    // The name-strip colour of an unselected cell showing FileName.
    QColor NameColor(const QString& fileName) const;

    // Lists Path by the patterns and starts a loader for what it found.
    // Throws the search's error for a malformed pattern.
    void Load(int method, int priority);
    // Starts a loader for these files, replacing a running one.
    void LoadFiles(const std::vector<TFile>& files, int method, int priority);
    // How the loader makes a thumbnail; tests put their own in.
    using TThumbMaker = std::function<TThumbResult(const TFile& file, int method)>;
    void SetThumbMaker(TThumbMaker maker) { maker_ = std::move(maker); }
    // The shared thumbnail cache the loads read and write; null: none.
    void SetThumbnailCache(std::shared_ptr<const TThumbnailCache> cache) { cache_ = std::move(cache); }
    // How many cells out of view keep their picture (at least a few screens
    // full are kept whatever is asked); the others get it back when they show.
    void SetPictureCapacity(int cells);
    int PicturesHeld() const;
    // How the default thumbnail maker reads pictures (taken at each load).
    TLoadOptions LoadOptions;
    // Stops a running loader and waits until its thread has ended and the
    // loader is freed (the window does this before it closes).
    void StopLoad();
    // The running loader, or nullptr.
    TCreateThumb* Loader() const;

    // A finished cell joins the list after its predecessor.
    void AddCase(std::unique_ptr<TCase> cell);
    void LoaderTerminated();

    // Places every cell after its predecessor again, for the current width.
    void Arrange();

    // The side of the cells' picture area (ThumbBoxWidth at first), from
    // MinCellSide to the cache entries' LargeThumbSize, which keeps every
    // size sharp; Ctrl+wheel and Ctrl+plus/minus step it, Ctrl+0 resets it.
    static constexpr int MinCellSide = 64;
    static constexpr int CellSideStep = 16;
    int CellSide() const { return side_; }
    void SetCellSide(int side);
    QSize CellSize() const;
    // The widest name a cell's strip shows whole.
    int NameWidth() const;
    // The cell side changed.
    TNotifyEvent OnCellSide;
    // The cell under a point of the viewport, or -1.
    int CaseAt(QPoint viewportPos) const;
    int ScrollY() const;
    // Repaints one cell if it shows.
    void UpdateCase(const TCase& cell);

    // The cell the keyboard works on (framed while the grid has the focus), or -1.
    int Current() const { return current_; }
    void MarkCurrent(int index);
    // Makes Index current and selects it as a click does, or, with Extend,
    // selects the cells from the anchor to it.
    void MoveTo(int index, bool extend);
    // Scrolls the least that shows the whole cell.
    void EnsureVisible(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class TImages;
    // What the loader hands over.
    void FilesListed(QObject* loader, int count, const std::vector<TFile>& samples) override;
    void ThumbReady(QObject* loader, int index, const TFile& file, TThumbResult&& thumb) override;
    void LoadEnded(QObject* loader) override;

    void StartLoader(TCreateThumb* loader, int method, int priority);
    // The shown folder's listing now: cells of files added, removed or
    // rewritten follow it, the others keep their picture (after the load).
    void Relisted(std::vector<TFile> files);
    void TakeListing(std::vector<TListedFile>& listed);
    // The cells of Listed: Old's cells moved (Moved gives each old index its
    // new one, or -1), new ones made; Remake gets the cells whose picture is to make.
    std::vector<std::unique_ptr<TCase>> CellsFor(std::vector<TListedFile>& listed,
                                                 std::vector<std::unique_ptr<TCase>> old, std::vector<int>& moved,
                                                 std::vector<int>& remake) const;
    // Cells keep the pictures they hold (the others come as they show); Remake's are asked for.
    void KeepListedPictures(const std::vector<int>& remake);
    void WatchShownFiles();
    std::unique_ptr<TCase> MakeCase(const TFile& file) const;
    // The picture's size and the hint.
    static void SetFacts(TCase& cell, const TThumbResult& thumb);
    // Shows Image in Cell at the size the picture has in a 130 x 130 box,
    // with as many device pixels as it brings.
    void SetPicture(TCase& cell, const QImage& image);
    // The state of a cell just given Thumb's picture: held, or to make again
    // when it was made for another cell size.
    std::uint8_t StateAfter(const TThumbResult& thumb) const;
    // Cells in view without their picture ask for it; pictures of cells far
    // from the view go.
    void KeepPictures();
    void Request(int index, int priority, TPictureNeed need);
    void TakeRequested();
    // Side of the cells' picture area in device pixels.
    int CellBox() const;
    // Pictures made for another cell size go; cells in view ask again.
    void DropPictures();
    // Ctrl with a zoom key: the cell side it asks for, or 0.
    int ZoomTarget(int key) const;
    // Index range of the cells a viewport shows at this scroll position and
    // width (cells need not exist yet).
    std::pair<int, int> IndexesInView() const;
    int PerRow() const;
    void UpdateWanted();

    // Frees Cells a slice at a time, so that leaving a big folder never holds the window.
    void Discard(std::vector<std::unique_ptr<TCase>>&& cells);
    void DiscardSlice();

    void StopLoader();
    void UpdateScrollRange();
    void FinishEnd();
    void PressOnCase(TCase& cell, QMouseEvent* event);
    void PaintCase(QPainter& painter, const TCase& cell, int scrollY) const;
    // Index of the first cell whose bottom lies below Y (cells come in rows).
    int FirstCaseBelow(int y) const;
    // Where a navigation key takes the current cell; -1 for another key.
    int KeyTarget(int key) const;
    int ColumnCount() const;
    // Selects From..To (either order) and nothing else; To ends current, with one change event.
    void SelectRange(int from, int to);

    QStringList extentions_;
    std::vector<QColor> extColors_;
    bool placing_ = false;
    QPointer<TCreateThumb> loader_;
    TThumbMaker maker_;
    std::shared_ptr<TIconImages> icons_;
    int current_ = -1;
    // Where a Shift range starts: the last cell clicked or reached without Shift.
    int anchor_ = -1;
    std::shared_ptr<TThumbJobs> jobs_;
    std::shared_ptr<const TThumbnailCache> cache_;
    // The shown load's maker, count and each file's picture state.
    std::function<TThumbResult(const TFile&, TPictureNeed)> make_;
    int loadCount_ = 0;
    // End pressed before the last cell was placed: what to do when it is.
    enum EndPending { EndNone, EndMove, EndExtend } endPending_ = EndNone;
    // Files of the load whose picture or facts have come.
    int made_ = 0;
    std::vector<std::uint8_t> pictureState_;
    // Stand-ins whose real picture is made once the load has ended.
    std::vector<int> refineLater_;
    std::unique_ptr<TPictureLru> lru_;
    int pictureCapacity_ = 0;
    QTimer* requestTimer_ = nullptr;
    std::vector<std::unique_ptr<TCase>> discarded_;
    QTimer* discardTimer_ = nullptr;
    TFolderWatch* watch_ = nullptr;
    int side_ = ThumbBoxWidth;
    // The box the makers make pictures for, read at each picture.
    std::shared_ptr<std::atomic<int>> box_;
    // The folder changed while it loaded: listed again once the load ends.
    bool relistPending_ = false;
};
