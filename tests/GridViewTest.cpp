// The painted grid: placement, rearranging, selection by mouse and by
// command, the wheel, the name strip's text and colour, painting and hints.
#include "grid/GridView.h"

#include "imaging/ops/PictureOps.h"
#include "widgets/TextWidth.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <functional>

namespace {

// The top left corner of a cell in content coordinates. Scrolling does not change these numbers,
// so a test can compare them without looking at the scroll bar.
struct Spot {
    int left;
    int top;
};

// Cells with a 100 x 50 picture of one colour, named f0.jpg, f1.jpg, ...
void AddCells(TImagesView& view, int count, QColor colour = Qt::red)
{
    // Numbering starts at 0 on each call, so a second call on a filled grid would repeat the
    // names. The placement test empties the grid between its rounds for this reason.
    for (int i = 0; i < count; ++i) {
        auto cell = std::make_unique<TCase>(nullptr);
        cell->File.Name = QStringLiteral("f%1.jpg").arg(i);
        cell->NameText = cell->File.Name;
        QPixmap picture(100, 50);
        picture.fill(colour);
        cell->Picture = picture;
        // The cell is filled in before it is handed over. After the move the view owns it and
        // `cell` must not be used again, so later changes go through view.Images.
        view.AddCase(std::move(cell));
    }
}

std::vector<Spot> Spots(TImagesView& view)
{
    std::vector<Spot> spots;
    for (int i = 0; i < view.Images.Count(); ++i)
        spots.push_back({view.Images[i].Left, view.Images[i].Top});
    return spots;
}

void ExpectSpots(TImagesView& view, const std::vector<Spot>& expected)
{
    const std::vector<Spot> spots = Spots(view);
    // A failed ASSERT leaves only this helper, not the test that called it. It still has to come
    // before the loop, because the loop indexes `expected` by the length of `spots`.
    ASSERT_EQ(spots.size(), expected.size());
    for (std::size_t i = 0; i < spots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(spots[i].left, expected[i].left);
        EXPECT_EQ(spots[i].top, expected[i].top);
    }
}

// The three parts of a cell that Press can aim at. They are kept apart because the margin answers
// buttons and modifiers by stricter rules than the picture does.
enum class Where { Picture, Name, Margin };

// A press on cell Index (in viewport coordinates of the cell's current place).
void Press(TImagesView& view, int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           Where where = Where::Picture, Qt::MouseButton button = Qt::LeftButton)
{
    const TCase& cell = view.Images[index];
    // Offsets for a cell of the first size, 140 x 160. (70, 70) is the middle of the picture area,
    // (70, 150) lies in the name strip, which covers y 140 to 158, and (4, 4) is outside both.
    // They do not follow a changed cell size.
    const QPoint inCase = where == Where::Picture ? QPoint(70, 70)
                          : where == Where::Name  ? QPoint(70, 150)
                                                  : QPoint(4, 4);
    // Left and Top are content coordinates while a mouse event carries viewport coordinates, so
    // the scroll offset comes off. Cell 9 with Top 488 in a grid scrolled by 240 is pressed at y =
    // 488 + 70 - 240 = 318. The cell must be scrolled into view for the press to make sense.
    const QPointF pos = QPointF(cell.Left + inCase.x(), cell.Top + inCase.y() - view.ScrollY());
    QMouseEvent event(QEvent::MouseButtonPress, pos, view.viewport()->mapToGlobal(pos), button, button,
                      modifiers);
    // A scroll area gets its mouse events through the viewport, so the event goes there and not to
    // the view. sendEvent returns after the handlers have run, so callers can check the result at
    // once.
    QApplication::sendEvent(view.viewport(), &event);
}

bool ProcessUntilFocused(TImagesView& view)
{
    // Focus arrives through the window system some time after it is asked for, so events have to
    // be pumped until it does. The count bounds the wait: 100 rounds of at most about 10 ms, then
    // the caller sees false instead of a hang.
    for (int i = 0; i < 100 && !view.hasFocus(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return view.hasFocus();
}

// Returns whether the grid took the key.
bool Key(TImagesView& view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A Qt event starts out accepted, so false from this helper means that the key was expressly
    // ignored on its way.
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    // Keys go to the view itself, unlike mouse events, and need no real focus because the event is
    // delivered directly.
    QApplication::sendEvent(&view, &event);
    return event.isAccepted();
}

// A plain left press at a bare viewport position, for spots that belong to no cell. Press cannot
// do this, as it works from a cell index.
void PressAt(TImagesView& view, QPoint pos)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(pos), view.viewport()->mapToGlobal(QPointF(pos)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
}

class ImagesViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The width is chosen for three cells a row: (452 - 2 - 140) / 144 + 1 = 3. Most expected
        // positions and key moves below depend on it, so changing it means working them out again.
        view.resize(452, 400);
        view.show();
        view.SetMultiSelect(true);
        // Both handlers write to the one `events` list, so a test can check the order between them
        // as well as the number of calls. Tests clear the list after their preparing presses,
        // otherwise those would be counted too.
        view.OnCaseSelect = [this](QObject* sender) {
            EXPECT_EQ(sender, &view);
            events.push_back("select");
        };
        view.Images.OnChange = [this](TImages*) { events.push_back("change"); };
    }

    std::vector<int> Selected() const
    {
        // Collected in index order, not in the order of selection, so expected lists are written
        // in ascending order.
        std::vector<int> selected;
        for (int i = 0; i < view.Images.Count(); ++i)
            if (view.Images.IsSelected(i))
                selected.push_back(i);
        return selected;
    }

    TImagesView view;
    std::vector<std::string> events;
};

TEST_F(ImagesViewTest, CellsArePlacedRowByRowWithinTheOuterWidth)
{
    // Cells are 140 x 160 with steps of 144 across and 162 down, starting at (2, 2). 286 is the
    // smallest width for two cells, since 2 + 144 + 140 = 286, and 285 falls one pixel short and
    // gives a single column.
    struct Case {
        int width;
        std::vector<Spot> spots;
    };
    const std::vector<Case> cases = {
        {452, {{2, 2}, {146, 2}, {290, 2}, {2, 164}, {146, 164}, {290, 164}, {2, 326}}},
        {286, {{2, 2}, {146, 2}, {2, 164}, {146, 164}, {2, 326}, {146, 326}, {2, 488}}},
        {285, {{2, 2}, {2, 164}, {2, 326}, {2, 488}, {2, 650}, {2, 812}, {2, 974}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        view.LoadFiles({}, 0, 3);  // empties the grid
        // The size is set while the grid is empty, so this checks placement as cells are added.
        // Moving cells that are already there is left to the next test.
        view.resize(c.width, 400);
        AddCells(view, 7);
        ExpectSpots(view, c.spots);
    }
}

TEST_F(ImagesViewTest, ArrangeFollowsNarrowingAndWidening)
{
    // The cells are added once and only the width changes after that, so each new set of positions
    // comes from the resize alone.
    AddCells(view, 5);
    view.resize(285, 400);
    ExpectSpots(view, {{2, 2}, {2, 164}, {2, 326}, {2, 488}, {2, 650}});
    view.resize(452, 400);
    ExpectSpots(view, {{2, 2}, {146, 2}, {290, 2}, {2, 164}, {146, 164}});
    // The scroll range follows the rows.
    view.resize(285, 400);
    // The content ends 2 pixels below the last row: top 650, plus height 160, plus the edge.
    // Taking off the viewport height leaves how far the grid can scroll.
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 650 + 160 + 2 - view.viewport()->height());
}

TEST_F(ImagesViewTest, PlainPressLeavesOnlyThatCellSelected)
{
    AddCells(view, 3);
    Press(view, 0);
    // Two cells are selected beforehand so that the plain press has something to clear.
    Press(view, 2, Qt::ControlModifier);
    events.clear();
    Press(view, 1, Qt::NoModifier, Where::Name);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    EXPECT_EQ(view.Images.ItemIndex, 1);
    // One change and one select, in that order, although two cells lost their selection and
    // another gained it.
    EXPECT_EQ(events, (std::vector<std::string>{"change", "select"}));
    // Shift selects from the last plain press on.
    Press(view, 2, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
}

TEST_F(ImagesViewTest, CtrlPressTogglesAndRestoresTheCurrentCell)
{
    AddCells(view, 3);
    Press(view, 0);
    Press(view, 2, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 2}));
    EXPECT_EQ(view.Images.ItemIndex, 2);
    // The newly pressed cell remembers the one that was current before it. This is what lets the
    // second press on it go back to cell 0.
    EXPECT_EQ(view.Images[2].PrevIndex, 0);
    events.clear();
    // On the picture, Ctrl counts even when Shift is held with it, so this press takes cell 2 out
    // again. Doing so raises no event, although the current cell moves back to 0.
    Press(view, 2, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(view.Images.ItemIndex, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(view.Images.SelectedCount(), 1);
}

TEST_F(ImagesViewTest, MarginPressesAnswerTheLeftButtonAndExactCtrl)
{
    AddCells(view, 3);
    Press(view, 0, Qt::NoModifier, Where::Margin);
    // The right button on the margin leaves everything as it was, so cell 0 stays the only one
    // selected.
    Press(view, 1, Qt::NoModifier, Where::Margin, Qt::RightButton);
    EXPECT_EQ(Selected(), std::vector<int>{0});
    Press(view, 1, Qt::ControlModifier, Where::Margin);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    // Ctrl with Shift on the margin is a plain press.
    Press(view, 2, Qt::ControlModifier | Qt::ShiftModifier, Where::Margin);
    EXPECT_EQ(Selected(), std::vector<int>{2});
    // Any button on the picture selects.
    Press(view, 0, Qt::NoModifier, Where::Picture, Qt::RightButton);
    EXPECT_EQ(Selected(), std::vector<int>{0});
}

TEST_F(ImagesViewTest, SingleSelectionMovesWithThePress)
{
    view.SetMultiSelect(false);
    AddCells(view, 3);
    Press(view, 0);
    Press(view, 2);
    EXPECT_EQ(Selected(), std::vector<int>{2});
    EXPECT_EQ(view.Images.ItemIndex, 2);
    // With single selection, Ctrl on another cell moves the selection there instead of adding to
    // it. The same press again takes it away and leaves no current cell, shown as -1.
    Press(view, 1, Qt::ControlModifier);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    Press(view, 1, Qt::ControlModifier);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(view.Images.ItemIndex, -1);
}

TEST_F(ImagesViewTest, SelectAllRaisesOneEventPerCell)
{
    AddCells(view, 3);
    view.Images.SelectAll();
    EXPECT_EQ(std::count(events.begin(), events.end(), "select"), 3);
    // The cells are selected one after another, so the last one ends up current.
    EXPECT_EQ(view.Images.ItemIndex, 2);
    EXPECT_EQ(view.Images.SelectedCount(), 3);

    view.Images.ClearSelection();
    view.SetMultiSelect(false);
    events.clear();
    // With single selection the command does nothing at all. The selection was cleared first, so a
    // count of 0 shows that not even one cell was picked.
    view.Images.SelectAll();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(view.Images.SelectedCount(), 0);
}

TEST_F(ImagesViewTest, BackgroundPressClearsTheSelection)
{
    AddCells(view, 2);
    view.Images.SelectAll();
    events.clear();
    // The second cell ends at x 285 and the row at y 161, so both points miss every cell. The
    // first press does the clearing, and the second shows that the strip below a row selects
    // nothing.
    PressAt(view, {300, 100});  // right of the two cells
    PressAt(view, {50, 163});   // between the rows
    EXPECT_EQ(view.Images.SelectedCount(), 0);
    EXPECT_EQ(view.Images.ItemIndex, -1);
    EXPECT_TRUE(events.empty());
}

TEST_F(ImagesViewTest, WheelNotchMovesThreeIncrements)
{
    AddCells(view, 30);
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(10, 10), view.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    };
    wheel(-120);
    EXPECT_EQ(view.ScrollY(), 240);
    // A delta of -1 moves as far as -120 did: only the sign counts, not the amount. Each event
    // scrolls 240 pixels, three steps of 80.
    wheel(-1);
    EXPECT_EQ(view.ScrollY(), 480);
    wheel(120);
    EXPECT_EQ(view.ScrollY(), 240);
    // Presses find cells in scrolled coordinates.
    Press(view, 9);
    EXPECT_EQ(Selected(), std::vector<int>{9});
}

// Ctrl with the wheel or plus/minus steps the cells' size; Ctrl+0 gives the
// first size back; the side stays between its bounds, the cells follow.
TEST_F(ImagesViewTest, CtrlWheelAndKeysScaleTheCells)
{
    // At this width the number of cells per row changes with the size, five at side 146 but two at
    // side 256, so the test also covers cells moving to other rows.
    view.resize(800, 400);
    AddCells(view, 7);
    int told = 0;
    view.OnCellSide = [&](QObject*) { ++told; };
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(10, 10), view.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    };
    const auto key = [&](int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::ControlModifier);
        QApplication::sendEvent(&view, &press);
    };
    // The steps build on each other, so their order matters. The side moves by 16 from 130 and
    // stops at 64 and 256, and the last step before a bound is cut short: 242 goes to 256, not
    // 258.
    const struct {
        const char* step;
        std::function<void()> act;
        int side;
    } steps[] = {
        {"wheel up", [&] { wheel(120); }, 146},
        {"plus", [&] { key(Qt::Key_Plus); }, 162},
        {"minus", [&] { key(Qt::Key_Minus); }, 146},
        {"wheel down", [&] { wheel(-120); }, 130},
        {"far up", [&] { for (int i = 0; i < 20; ++i) wheel(120); }, 256},
        {"reset", [&] { key(Qt::Key_0); }, 130},
        {"far down", [&] { for (int i = 0; i < 20; ++i) key(Qt::Key_Minus); }, 64},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.act();
        EXPECT_EQ(view.CellSide(), step.side);
        EXPECT_EQ(view.ScrollY(), 0) << "Ctrl+wheel does not scroll";
        const int width = step.side + 10;
        // The row count is worked out here independently of the view. For side 146 the width is
        // 156, so (800 - 2 - 156) / 160 + 1 = 5 cells fit, and cell 6 lands in row 1, column 1, at
        // (162, 180).
        const int perRow = (800 - 2 - width) / (width + 4) + 1;
        const TCase& last = view.Images[6];
        EXPECT_EQ(last.Geometry(), QRect(2 + (6 % perRow) * (width + 4), 2 + (6 / perRow) * (step.side + 32),
                                         width, step.side + 30));
        EXPECT_EQ(last.NameRect(), QRect(1, step.side + 10, width - 2, 19));
        EXPECT_EQ(last.PictureRect().center().x(), width / 2 - 1);
    }
    // Four single steps, 8 from 130 up to 256, 1 for the reset and 5 from 130 down to 64 make 18.
    // The presses that hit a bound change nothing and are not reported.
    EXPECT_EQ(told, 18) << "once per step taken, none at a bound";
}

TEST(ImagesView, FitNameShortensWithDots)
{
    EXPECT_EQ(TCase::FitName("photo.jpg"), "photo.jpg");
    // Sixty wide letters are meant to exceed the limit in whatever font the test runs with, and
    // the check for the dots would fail first if they did not.
    const QString longName = QString(60, QLatin1Char('w')) + ".jpg";
    const QString fitted = TCase::FitName(longName);
    ASSERT_TRUE(fitted.endsWith("..."));
    const QString kept = fitted.chopped(3);
    EXPECT_TRUE(longName.startsWith(kept));
    EXPECT_LE(GetTextWidth(fitted), TCase::MaxNameWidth);
    // The kept part must be the longest that fits: one more letter together with the dots would
    // pass the limit. Without this check, cutting far too much would also succeed.
    EXPECT_GT(GetTextWidth(longName.left(kept.size() + 1)) + GetTextWidth("..."), TCase::MaxNameWidth);
}

TEST(ImagesView, NameColourComesFromThePatternIgnoringCase)
{
    TImagesView view;
    // Patterns and colours are matched by position, so the pattern at index 4 takes the colour set
    // at index 4. A name that fits no pattern gets the button colour of the palette.
    view.SetExtentions({"*.jpg", "*.png", "*.bmp", "*.gif", "*.jpeg"});
    const QColor colours[] = {QColor(237, 237, 202), QColor(232, 222, 220), QColor(227, 227, 255),
                              QColor(220, 235, 220), QColor(237, 237, 202)};
    for (int i = 0; i < 5; ++i)
        view.SetExtColor(i, colours[i]);
    EXPECT_EQ(view.NameColor("photo.JPG"), colours[0]);
    EXPECT_EQ(view.NameColor("a.b.PnG"), colours[1]);
    EXPECT_EQ(view.NameColor("x.jpeg"), colours[4]);
    EXPECT_EQ(view.NameColor("noext"), view.palette().color(QPalette::Button));
    // Index 7 lies beyond the five colours set so far. It is accepted, and index 6, which was
    // skipped, reads as black.
    view.SetExtColor(7, Qt::blue);
    EXPECT_EQ(view.GetExtColor(6), QColor(Qt::black));
    EXPECT_EQ(view.GetExtColor(7), QColor(Qt::blue));
}

TEST_F(ImagesViewTest, PaintsPictureFrameAndStripByState)
{
    view.SetExtentions({"*.jpg"});
    view.SetExtColor(0, QColor(237, 237, 202));
    AddCells(view, 2);
    Press(view, 1);
    // A fixed pixel format makes the sampled colours comparable whatever format the grab delivers.
    const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor face = view.palette().color(QPalette::Button);
    const QColor highlight = view.palette().color(QPalette::Highlight);
    // Cell 0 at (2, 2): its 100 x 50 picture at (20, 45) within the cell.
    EXPECT_EQ(shot.pixelColor(2 + 20, 2 + 45), QColor(Qt::red));
    // The opposite corner of the picture: 20 + 100 - 1 = 119 and 45 + 50 - 1 = 94. Together with
    // the first corner it pins down both place and size.
    EXPECT_EQ(shot.pixelColor(2 + 119, 2 + 94), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(2 + 19, 2 + 45), QColor(Qt::red));  // the frame
    EXPECT_EQ(shot.pixelColor(2 + 10, 2 + 10), face);
    // The strip is sampled near its left edge, at x 3, to stay clear of the letters of the name.
    EXPECT_EQ(shot.pixelColor(2 + 3, 2 + 143), QColor(237, 237, 202));
    // Cell 1, selected, at (146, 2).
    EXPECT_EQ(shot.pixelColor(146 + 10, 2 + 10), highlight);
    EXPECT_EQ(shot.pixelColor(146 + 3, 2 + 143), highlight);
    // The background stays white.
    EXPECT_EQ(shot.pixelColor(300, 300), QColor(Qt::white));
}

TEST_F(ImagesViewTest, HintShowsOverItsCell)
{
    AddCells(view, 1);
    view.Images[0].Hint = "f0.jpg\n1KB\n100x50\n";
    // The help event is sent directly, so the test does not wait for the delay before a tooltip.
    // (50, 50) lies in cell 0.
    QHelpEvent help(QEvent::ToolTip, QPoint(50, 50), view.viewport()->mapToGlobal(QPoint(50, 50)));
    QApplication::sendEvent(view.viewport(), &help);
    EXPECT_EQ(QToolTip::text(), view.Images[0].Hint);
    // The tooltip belongs to the whole application, so it is taken down before another test runs.
    QToolTip::hideText();
}

}  // namespace

// 452 pixels: three cells a row; 400 high: two rows a page.
TEST_F(ImagesViewTest, KeysMoveTheCurrentCellAndTheSelectionFollows)
{
    AddCells(view, 10);  // rows 0-2, 3-5, 6-8, 9
    // A move off the grid stops at the nearest cell. Page Down from 4 goes two rows on to 10,
    // which does not exist, so it ends at 9. Page Up from 4 has only one row above it and keeps
    // its column, giving 1.
    const struct {
        int from, key, to;
    } cases[] = {
        {4, Qt::Key_Left, 3},      {4, Qt::Key_Right, 5},     {4, Qt::Key_Up, 1},     {4, Qt::Key_Down, 7},
        {4, Qt::Key_Home, 0},      {4, Qt::Key_End, 9},       {4, Qt::Key_PageUp, 1}, {4, Qt::Key_PageDown, 9},
        {1, Qt::Key_PageDown, 7},  {7, Qt::Key_PageUp, 1},    {0, Qt::Key_Left, 0},   {0, Qt::Key_Up, 0},
        {9, Qt::Key_Right, 9},     {9, Qt::Key_Down, 9},      {9, Qt::Key_Up, 6},     {8, Qt::Key_Down, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << std::hex << c.key);
        Press(view, c.from);
        events.clear();
        // The key is taken even where the cell cannot move, such as Left on cell 0.
        EXPECT_TRUE(Key(view, c.key));
        EXPECT_EQ(view.Current(), c.to);
        EXPECT_EQ(view.Images.ItemIndex, c.to);
        EXPECT_EQ(Selected(), std::vector<int>{c.to});
        // Events are checked only for real moves. What a key at the edge raises is left open here.
        if (c.to != c.from) {
            EXPECT_EQ(events, (std::vector<std::string>{"change", "select"}));
        }
    }
    // Ctrl and Alt keys are the window's.
    Press(view, 4);
    EXPECT_FALSE(Key(view, Qt::Key_Right, Qt::ControlModifier));
    EXPECT_FALSE(Key(view, Qt::Key_A));
    EXPECT_EQ(view.Current(), 4);
}

TEST_F(ImagesViewTest, ShiftWithKeysOrPressSelectsFromTheAnchor)
{
    AddCells(view, 10);
    // Each step starts from the current cell the last one left, while the anchor stays at 4. The
    // selection is the range between the two, rebuilt each time: after Home it is 0 to 4, and cell
    // 5 is dropped.
    const struct {
        int key;  // 0: a Shift press on cell `at`
        int at;
        std::vector<int> selected;
    } steps[] = {
        {Qt::Key_Right, 5, {4, 5}},
        {Qt::Key_Down, 8, {4, 5, 6, 7, 8}},
        {Qt::Key_Up, 5, {4, 5}},
        {Qt::Key_Home, 0, {0, 1, 2, 3, 4}},
        {0, 9, {4, 5, 6, 7, 8, 9}},
        {0, 2, {2, 3, 4}},
    };
    Press(view, 4);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        events.clear();
        if (step.key)
            Key(view, step.key, Qt::ShiftModifier);
        else
            Press(view, step.at, Qt::ShiftModifier);
        EXPECT_EQ(Selected(), step.selected);
        EXPECT_EQ(view.Current(), step.at);
        EXPECT_EQ(view.Images.ItemIndex, step.at);
        EXPECT_EQ(events, (std::vector<std::string>{"change", "select"})) << "one change per step";
    }
    // A Ctrl press moves the anchor; a plain key leaves one cell.
    Press(view, 7, Qt::ControlModifier);
    // The anchor is now 7, so the range is 7 to 8 and cells 2 to 4 from the earlier steps are
    // gone.
    Key(view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{7, 8}));
    Key(view, Qt::Key_Left);
    EXPECT_EQ(Selected(), std::vector<int>{7});
    // Single selection: Shift is a plain move.
    view.SetMultiSelect(false);
    Key(view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), std::vector<int>{8});
}

TEST_F(ImagesViewTest, KeysScrollTheCurrentCellIntoViewAndFocusMarksACell)
{
    AddCells(view, 30);  // ten rows
    QScrollBar* bar = view.verticalScrollBar();
    // Focus is given only inside an active window, so activation comes first and the wait follows
    // both calls.
    view.activateWindow();
    view.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(ProcessUntilFocused(view));
    EXPECT_EQ(view.Current(), 0) << "the focus marks the first cell";
    // Being current and being selected are separate: taking the focus marks cell 0 without
    // selecting it.
    EXPECT_EQ(view.Images.SelectedCount(), 0);
    Key(view, Qt::Key_End);
    const TCase& last = view.Images[29];
    // Both edges of the cell are checked, so it must be wholly visible. The exact scroll position
    // is left free.
    EXPECT_GE(last.Top - bar->value(), 0);
    EXPECT_LE(last.Top + TCase::Height - bar->value(), view.viewport()->height());
    Key(view, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    Key(view, Qt::Key_PageDown);
    // Two rows of three cells down from cell 0. Cell 6 reaches from 326 to 486, below a 400 pixel
    // page, so the grid has to scroll for the next check to hold.
    EXPECT_EQ(view.Current(), 6);
    EXPECT_LE(view.Images[6].Top + TCase::Height - bar->value(), view.viewport()->height());
    // A new folder forgets the current cell.
    view.LoadFiles({}, 0, 3);
    EXPECT_EQ(view.Current(), -1);
}
