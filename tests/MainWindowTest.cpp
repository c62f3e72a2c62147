/*
 * Drives the main window through its actions, folder tree, grid and status panels, and checks the
 * window, the settings file and the disk afterwards. The fixture points the settings at a file in
 * a temporary folder; a window reads that file when it is constructed and writes its place back
 * when it is destroyed, so tests that look at stored values first let the window go out of scope.
 * Loading a folder goes on after the call that chose it, so tests process events until the first
 * status panel begins with "Total". Smaller tests cover the name comparison, the tree widget, the
 * placement on screens and the paths above hidden folders without a main window.
 */
#include "widgets/AppPaths.h"
#include "app/AppWindows.h"
#include "batch/ui/BatchDialog.h"
#include "app/DirTree.h"
#include "app/FolderNames.h"
#include "imaging/formats/FormatDetect.h"
#include "grid/FolderLoader.h"
#include "grid/GridView.h"
#include "base/IniFile.h"
#include "app/MainWindow.h"
#include "app/OptionsDialog.h"
#include "widgets/StatusPanels.h"
#include "app/WindowPlace.h"
#include "tests/TestUtil.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QComboBox>
#include <QLabel>
#include <QKeyEvent>
#include <QMenu>
#include <QStatusBar>
#include <QStandardItemModel>
#include <QStatusTipEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <QPointer>
#include <functional>
#include <memory>

namespace {

// Gives a test its own folder and settings file, so that no stored choice carries over from one
// test to the next.
class MainWindowTest : public ::testing::Test {
protected:
    // Runs before the test body, and so before any window reads its settings.
    void SetUp() override { SetSettingsFilePath(dir.Path("vignar.ini")); }
    // The settings path is shared by the whole process. It is taken back here, while dir still
    // exists, so that later tests do not write to this test's file.
    void TearDown() override { SetSettingsFilePath({}); }

    QString Ini() const { return dir.Path("vignar.ini"); }
    void WriteIni(const QByteArray& text) const { WriteFile(Ini(), text); }
    // A folder with Count small pictures.
    QString PictureFolder(const QString& name, int count) const
    {
        // Creates missing parents too, so a nested name such as "first/inner" works, and a count
        // of 0 leaves an empty folder. The pictures are p0.png, p1.png and so on, which lets a
        // test tell the cell of a file from its number.
        QDir().mkpath(dir.Path(name));
        for (int i = 0; i < count; ++i)
            MakePicture(dir.Path(name + QString("/p%1.png").arg(i)), ikPng, 8, 6);
        return dir.Path(name);
    }
    static QString Summary(const TfrmThumbs& window) { return window.StatusBar->Panel(0).Text; }
    // The summary is set when a load ends, so its first word serves as the sign that the grid is
    // complete.
    static bool Loaded(const TfrmThumbs& window) { return Summary(window).startsWith("Total"); }

    // Belongs to the fixture and so outlives the windows made in a test body, which still write
    // their settings as they are destroyed.
    TempDir dir;
};

TEST_F(MainWindowTest, FirstStartUsesDesignBoundsAndDefaultsThenWritesMain)
{
    {
        TfrmThumbs window;
        EXPECT_EQ(window.objectName(), "frmThumbs");
        EXPECT_EQ(window.windowTitle(), "Vignar");
        // These bounds belong to a start without a readable settings file. With a file that merely
        // lacks the values, the window starts at x 126 instead of 236, as the test of stored
        // values shows.
        EXPECT_EQ(window.geometry(), QRect(236, 149, 784, 608));
        EXPECT_TRUE(window.CurrentPath.isEmpty());
        EXPECT_TRUE(window.DirListPath().isEmpty());
        EXPECT_EQ(window.ImagesView->Images.Count(), 0);
        EXPECT_EQ(window.Options.OutQ, 0);
        EXPECT_EQ(window.Options.SavQ, 7);
        EXPECT_EQ(window.Options.SavDir, "thumbnail");
        EXPECT_EQ(window.Options.OutPriority, 2);
        EXPECT_EQ(window.Options.Language, 0);
        // The window is not shown here, so isVisible would be false for any child. isVisibleTo
        // tells whether the gauge would show if the window did.
        EXPECT_FALSE(window.Gauge1->isVisibleTo(&window));
        EXPECT_EQ(window.ImagesView->NameColor("a.JPG"), QColor(0xED, 0xED, 0xCA));
        EXPECT_EQ(window.ImagesView->NameColor("a.bmp"), QColor(0xE3, 0xE3, 0xFF));
        EXPECT_EQ(window.actRefresh->shortcut(), QKeySequence(Qt::Key_F5));
        EXPECT_EQ(window.SelectAll->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
        EXPECT_FALSE(QFile::exists(Ini())) << "reading the settings writes nothing";
    }
    // Opened after the block has destroyed the window, which is when the place is written. The
    // fallbacks 0 and "?" differ from the expected values, so a missing key fails the check, even
    // for the empty Path.
    const TMemIniFile ini(Ini());
    EXPECT_EQ(ini.ReadInteger("Main", "Left", 0), 236);
    EXPECT_EQ(ini.ReadInteger("Main", "Height", 0), 608);
    EXPECT_EQ(ini.ReadInteger("Main", "SplitV", 0), 321);
    EXPECT_EQ(ini.ReadInteger("Main", "SplitH", 0), 217);
    EXPECT_EQ(ini.ReadString("Main", "FullScreen", "?"), "0");
    EXPECT_EQ(ini.ReadString("Main", "Path", "?"), "");
    // Closing the window stores its place but no options that nobody chose.
    EXPECT_FALSE(ini.SectionExists("Options"));
}

TEST_F(MainWindowTest, MaximizedExitRestoresToFixedBounds)
{
    // A section the window knows nothing of has to survive the rewriting of the file.
    WriteIni("[Other]\nKeep=1\n");
    {
        TfrmThumbs window;
        // Given a place of its own before it is maximized, to show below that this place is not
        // what a later restore brings back.
        window.setGeometry(10, 20, 1000, 700);
        window.setWindowState(Qt::WindowMaximized);
    }
    const TMemIniFile ini(Ini());
    EXPECT_EQ(ini.ReadString("Main", "FullScreen", "?"), "1");
    EXPECT_EQ(ini.ReadString("Other", "Keep", "?"), "1");
    TfrmThumbs again;
    EXPECT_TRUE(again.isMaximized());
    again.setWindowState(Qt::WindowNoState);
    // Leaving the maximized state gives the fixed 126, 112 at 784 x 608, not the 10, 20 at 1000 x
    // 700 from before.
    EXPECT_EQ(again.geometry(), QRect(126, 112, 784, 608));
}

TEST_F(MainWindowTest, StoredValuesReadAsDecimalHexOrDefault)
{
    // The text holds the keys of [Main] before the bar and those of [Options] after it; the
    // numbers are what the window must make of them.
    struct Case {
        const char* text;
        int left, width, outQ, savQ, priority, language;
    };
    // Row by row: plain decimals; hexadecimal with 0x or $, so 0x20 is 32 and $200 is 512; values
    // that are no numbers, where 12px gives the default 784 and not 12; and values out of range,
    // which go to the nearest limit: OutQ 8 to 7, SavQ -1 to 0, OutPriority 99 to 6. A missing or
    // unreadable language is -1.
    const Case cases[] = {
        {"Left=40\nWidth=900\n|OutQ=3\nSavQ=2\nOutPriority=5\nLanguage=1", 40, 900, 3, 2, 5, 1},
        {"Left=0x20\nWidth=$200\n|OutQ=0x6\nSavQ=$1\nOutPriority=0x4", 32, 512, 6, 1, 4, -1},
        {"Left=abc\nWidth=12px\n|OutQ=fast\nSavQ=\nOutPriority=high\nLanguage=x", 126, 784, 0, 7, 2, -1},
        {"|OutQ=8\nSavQ=-1\nOutPriority=99", 126, 784, 7, 0, 6, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The bar is no part of the file: it parts the two sections, and the headings are put in
        // here.
        const QStringList parts = QString(c.text).split('|');
        WriteIni(("[Main]\n" + parts[0] + "\n[Options]\n" + parts[1] + "\n").toUtf8());
        TfrmThumbs window;
        EXPECT_EQ(window.geometry().x(), c.left);
        EXPECT_EQ(window.geometry().width(), c.width);
        EXPECT_EQ(window.Options.OutQ, c.outQ);
        EXPECT_EQ(window.Options.SavQ, c.savQ);
        EXPECT_EQ(window.Options.OutPriority, c.priority);
        EXPECT_EQ(window.Options.Language, c.language);
        EXPECT_TRUE(window.CurrentPath.isEmpty()) << "no Path key, no folder";
    }
}

TEST_F(MainWindowTest, PaneSizesSurviveWindowResizeAndAreWrittenBack)
{
    WriteIni("[Main]\nSplitH=150\nSplitV=250\n");
    {
        TfrmThumbs window;
        window.show();
        window.resize(1000, 700);
        // Lets the layout settle after the resize before the panes are measured.
        QApplication::processEvents();
        // SplitV is the width of Panel2 and SplitH the height of Panel1. Growing the window to
        // 1000 x 700 must leave both alone and give the new room to the other panes.
        EXPECT_EQ(window.Panel2->width(), 250);
        EXPECT_EQ(window.Panel1->height(), 150);
    }
    const TMemIniFile ini(Ini());
    EXPECT_EQ(ini.ReadInteger("Main", "SplitV", 0), 250);
    EXPECT_EQ(ini.ReadInteger("Main", "SplitH", 0), 150);
    EXPECT_EQ(ini.ReadInteger("Main", "Width", 0), 1000);
}

TEST_F(MainWindowTest, UnreadableSettingsFileGivesDefaultsAndStaysUntouched)
{
    QDir().mkpath(Ini()); // a folder where the file should be: it cannot be read
    {
        TfrmThumbs window;
        EXPECT_EQ(window.geometry(), QRect(236, 149, 784, 608));
        EXPECT_EQ(window.Options.SavQ, 7);
    }
    // Checked after the window is gone, since closing it is what would try to write the settings
    // over the folder.
    EXPECT_TRUE(QFileInfo(Ini()).isDir());
}

TEST_F(MainWindowTest, ChosenFolderLoadsAndEndsWithSummary)
{
    const QString photos = PictureFolder("photos", 3);
    const QString other = PictureFolder("other", 1);
    // The whole set of windows is made, not just the main one, because the last step needs the
    // batch dialog that belongs to it.
    const TAppWindows windows = CreateAppWindows();
    TfrmThumbs& window = *windows.frmThumbs;
    window.DirList->setCurrentIndex(window.DirModel->index(photos));
    // The gauge shows as soon as a folder is chosen, before any event is processed, and is hidden
    // again at the end of the load.
    EXPECT_TRUE(window.Gauge1->isVisibleTo(&window));
    ASSERT_TRUE(ProcessUntil([&] { return Loaded(window); }));
    // The time taken differs from run to run, so its form is matched and not its value; the count
    // is fixed.
    EXPECT_TRUE(QRegularExpression(R"(^Total 3 fichiers en \d\d:\d\d:\d\d:\d\d\d$)").match(Summary(window)).hasMatch())
        << Summary(window).toStdString();
    EXPECT_EQ(window.ImagesView->Images.Count(), 3);
    EXPECT_EQ(window.CurrentPath, window.DirListPath());
    EXPECT_FALSE(window.Gauge1->isVisibleTo(&window));
    EXPECT_FALSE(window.StatusBar->Panel(1).Text.isEmpty());

    // The folder already shown: nothing happens.
    window.StatusBar->SetText(0, "unchanged");
    // Calls the handler for the folder already shown. A reload would write over the marker text
    // just put into the panel.
    window.DirListChange(window.SelectedNode());
    EXPECT_EQ(Summary(window), "unchanged");

    // F5 loads it again.
    window.actRefresh->trigger();
    // The panel still held "unchanged" before F5, so this wait ends with the new load and not with
    // the summary of the first one.
    ASSERT_TRUE(ProcessUntil([&] { return Loaded(window); }));
    EXPECT_EQ(window.ImagesView->Images.Count(), 3);

    // While a batch run works, another folder does not replace the grid.
    windows.frmCreation->btnOk->setEnabled(false);
    // The OK button of the batch dialog, disabled just above, stands for a run at work, so none
    // has to be started. The choice in the tree moves on to the other folder, while CurrentPath
    // and the grid must stay with the first.
    window.DirList->setCurrentIndex(window.DirModel->index(other));
    EXPECT_EQ(window.CurrentPath, window.DirModel->filePath(window.DirModel->index(photos)));
    EXPECT_EQ(window.ImagesView->Images.Count(), 3);
}

TEST_F(MainWindowTest, StoredFolderOpensAtShowAndIsWrittenBack)
{
    const QString photos = PictureFolder("photos", 2);
    WriteIni(("[Main]\nPath=" + photos + "\n").toUtf8());
    {
        TfrmThumbs window;
        // The stored folder is opened when the window is shown, not when it is constructed.
        window.show();
        ASSERT_TRUE(ProcessUntil([&] { return Loaded(window); }));
        EXPECT_EQ(window.ImagesView->Images.Count(), 2);
        EXPECT_EQ(window.DirListPath(), photos);
    }
    EXPECT_EQ(TMemIniFile(Ini()).ReadString("Main", "Path", {}), photos);
}

TEST_F(MainWindowTest, MissingStoredFolderOpensNothing)
{
    WriteIni(("[Main]\nPath=" + dir.Path("gone") + "\n").toUtf8());
    TfrmThumbs window;
    window.show();
    // Gives the window its chance to open something before the test finds that it did not.
    QApplication::processEvents();
    EXPECT_TRUE(window.DirListPath().isEmpty());
    EXPECT_EQ(window.ImagesView->Images.Count(), 0);
}

TEST_F(MainWindowTest, NewFolderTakesTheFirstFreeNumber)
{
    const QString base = dir.Path("base");
    QDir().mkpath(base + "/Nouveau Dossier");
    QDir().mkpath(base + "/Nouveau Dossier (1)");
    WriteFile(base + "/Nouveau Dossier (3)", "a file, not a folder");
    // The plain name and (1) are taken, so (2) is the first free one; the search does not jump
    // past the (3) that a file holds. A name not in use comes back without a number.
    EXPECT_EQ(FreeFolderName(base, "Nouveau Dossier"), "Nouveau Dossier (2)");
    EXPECT_EQ(FreeFolderName(base, "Autre"), "Autre");

    TfrmThumbs window;
    window.actCreateDir->trigger(); // no folder chosen: nothing
    // The action works on the folder chosen in the tree, which is why the same trigger did nothing
    // before this line.
    ASSERT_TRUE(window.BrowseTo(base));
    window.actCreateDir->trigger();
    EXPECT_TRUE(QFileInfo(base + "/Nouveau Dossier (2)").isDir());
}

TEST_F(MainWindowTest, DeletingRemovesOnlyAnEmptyFolder)
{
    const QString full = PictureFolder("full", 1);
    QDir().mkpath(dir.Path("empty"));
    TfrmThumbs window;
    QStringList asked, errors;
    bool answer = true;
    // Replaces the question and the error box, which would wait for a user. The answer is captured
    // by reference, so changing the variable later changes what the next question gets.
    window.AskYesNo = [&](const QString& text) { asked << text; return answer; };
    window.ShowError = [&](const QString& text) { errors << text; };

    // The question is answered with yes, yet the folder holds a picture: removal has to fail, say
    // so, and leave the picture where it is.
    ASSERT_TRUE(window.BrowseTo(full));
    window.actDelDir->trigger();
    EXPECT_EQ(asked, QStringList{"Etes-vous sur de vouloir supprimer le répertoire " + full});
    EXPECT_EQ(errors, QStringList{"Impossible de supprimer le répertoire : " + full});
    EXPECT_TRUE(QFile::exists(full + "/p0.png"));

    ASSERT_TRUE(window.BrowseTo(dir.Path("empty")));
    // First no, which must keep the folder, then yes, which must remove it.
    answer = false;
    window.actDelDir->trigger();
    EXPECT_TRUE(QFileInfo(dir.Path("empty")).isDir());
    answer = true;
    window.actDelDir->trigger();
    EXPECT_FALSE(QFileInfo::exists(dir.Path("empty")));
    // Still the one error from the full folder: neither the refusal nor the removal reported
    // anything.
    EXPECT_EQ(errors.size(), 1);
}

TEST(DirTreeSearch, ComparesOverTheShorterText)
{
    // Compares as many characters as the shorter text has, without regard to case: "photos2020"
    // against "Photos" looks at six and finds them equal. "Pa" comes before "Photos" because a is
    // less than h, and "Z" comes after it at the first character.
    EXPECT_EQ(CompareTypedName("Pho", "Photos"), 0);
    EXPECT_EQ(CompareTypedName("photos2020", "Photos"), 0);
    EXPECT_EQ(CompareTypedName("Pa", "Photos"), -1);
    EXPECT_EQ(CompareTypedName("Z", "Photos"), 1);
}

// A deep folder's name keeps its room after the indent, and shows when chosen.
TEST(DirTree, ADeepRowShowsItsWholeName)
{
    QStandardItemModel model;
    QStandardItem* parent = model.invisibleRootItem();
    // Builds one chain of 14 folders, each inside the one before, so the last row has the deepest
    // indent. After the loop, parent is that last item.
    for (int level = 0; level < 14; ++level) {
        auto* item = new QStandardItem(QString("Folder of level %1").arg(level));
        parent->appendRow(item);
        parent = item;
    }
    auto* shallow = new QStandardItem("top");
    model.appendRow(shallow);
    TDirTree tree;
    tree.setModel(&model);
    tree.setHeaderHidden(true);
    tree.resize(220, 300);
    // The tree has to be shown and expanded before it is measured, as the rows and the width of
    // the column depend on both.
    tree.show();
    tree.expandAll();
    const QModelIndex deep = parent->index();
    tree.setCurrentIndex(deep);
    QApplication::processEvents();
    // Scrolled again once the pending events are done, so that the position is taken against the
    // final column width.
    tree.scrollTo(deep);
    const QRect label = tree.visualRect(deep);
    const int nameWidth = tree.sizeHintForIndex(deep).width();
    // visualRect leaves out the indent in the first column, so this holds only if the column is as
    // wide as the indent and the name together.
    EXPECT_GE(label.width(), nameWidth) << "the column holds the name after the indent";
    EXPECT_GE(label.left(), 0);
    EXPECT_LE(label.left() + nameWidth, tree.viewport()->width()) << "scrolled sideways to the name";
    EXPECT_GE(tree.columnWidth(0), tree.viewport()->width()) << "a shallow row is highlighted across the view";
}

TEST_F(MainWindowTest, TypingChoosesTheMatchingFolder)
{
    for (const char* name : {"Archives", "Photos", "Zoo"})
        QDir().mkpath(dir.Path("base/") + name);
    TfrmThumbs window;
    ASSERT_TRUE(window.BrowseTo(dir.Path("base")));
    // The file system model lists a folder in the background; before the three names are there,
    // typing would find nothing to choose.
    ProcessUntil([&] { return window.DirModel->rowCount(window.SelectedNode()) == 3; });
    // Longer than the folder's name, yet it must find "Photos", as the comparison stops at the end
    // of the shorter text.
    window.DirList->keyboardSearch("Photos2020");
    EXPECT_EQ(window.DirModel->fileName(window.DirList->currentIndex()), "Photos");

    // The folder just chosen is loading: let its loader end and free itself.
    QPointer<TCreateThumb> loader = window.ImagesView->Loader();
    // The pointer turns null when the loader is deleted. The posted deletion is sent by hand,
    // because processing events outside a running event loop need not carry it out.
    ASSERT_TRUE(ProcessUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return loader.isNull();
    }));
}

} // namespace

TEST_F(MainWindowTest, SelectedCellShowsPreviewAndFileInfo)
{
    QDir().mkpath(dir.Path("sel"));
    MakePicture(dir.Path("sel/a.jpg"), ikJpeg, 64, 48);
    MakePicture(dir.Path("sel/b.jpeg"), ikJpeg, 40, 30);
    // Read by content for its thumbnail, but the preview reads it as its name says.
    MakePicture(dir.Path("sel/c.bmp"), ikPng, 20, 10);
    TfrmThumbs window;
    window.resize(900, 700);
    window.show();
    window.DirList->setCurrentIndex(window.DirModel->index(dir.Path("sel")));
    // The cells can be addressed by number once the load has ended: a.jpg is 0, b.jpeg 1 and c.bmp
    // 2.
    ASSERT_TRUE(ProcessUntil([&] { return Loaded(window); }));
    TImages& cells = window.ImagesView->Images;
    ASSERT_EQ(cells.Count(), 3);

    const struct {
        int cell;
        // The preview shows both pictures at their own size, not scaled to the pane.
        QSize shown;
    } cases[] = {{0, {64, 48}}, {1, {40, 30}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        cells.ClearSelection();
        cells.SetSelected(c.cell, true);
        EXPECT_EQ(window.Preview->pixmap().size(), c.shown);
        EXPECT_TRUE(window.StatusBar->Panel(1).Text.contains("o, ")) << window.StatusBar->Panel(1).Text.toStdString();
    }
    cells.ClearSelection();
    cells.SetSelected(2, true);
    // The size of the icon is not set by the test, so the check just rules out that the picture
    // itself is shown.
    EXPECT_NE(window.Preview->pixmap().size(), QSize(20, 10)) << "a PNG named .bmp shows its icon";

    // Deselecting leaves the preview and the file text as they were.
    cells.SetSelected(0, true);
    const QString info = window.StatusBar->Panel(1).Text;
    const QSize shown = window.Preview->pixmap().size();
    cells.SetSelected(1, false);
    EXPECT_EQ(window.StatusBar->Panel(1).Text, info);
    EXPECT_EQ(window.Preview->pixmap().size(), shown);

    // Select all: every cell, and the preview of the current one.
    cells.ClearSelection();
    // Cleared first, so a picture found after "select all" must have been put there by that action
    // and not left over.
    window.Preview->clear();
    window.SelectAll->trigger();
    EXPECT_EQ(cells.SelectedCount(), 3);
    EXPECT_TRUE(window.PreviewEnabled);
    EXPECT_FALSE(window.Preview->pixmap().isNull());
}

TEST_F(MainWindowTest, StatusBarCountsTheSelectedPictures)
{
    const QString photos = PictureFolder("photos", 4);
    TfrmThumbs window;
    window.resize(900, 700);
    window.show();
    window.DirList->setCurrentIndex(window.DirModel->index(photos));
    ASSERT_TRUE(ProcessUntil([&] { return Loaded(window); }));
    TImagesView& grid = *window.ImagesView;
    // Reads the panel anew at each call, so one name serves before, between and after the steps.
    const auto shown = [&] { return window.StatusBar->Panel(TfrmThumbs::SelectionPanel).Text; };
    EXPECT_EQ(shown(), "");
    // The steps run in this order on one grid and build on each other: 4 selected, one taken away
    // leaves 3, a move to cell 0 without extending drops the old selection, and extending to cell
    // 1 makes 2. Loading the folder again must empty the selection at once, before the load has
    // ended.
    const struct {
        const char* step;
        std::function<void()> act;
        QString text;
    } steps[] = {
        {"select all", [&] { window.SelectAll->trigger(); }, "Sélection : 4"},
        {"one deselected", [&] { grid.Images.SetSelected(1, false); }, "Sélection : 3"},
        {"range", [&] {
             grid.MoveTo(0, false);
             grid.MoveTo(1, true);
         }, "Sélection : 2"},
        {"cleared", [&] { grid.Images.ClearSelection(); }, ""},
        {"one again", [&] { grid.MoveTo(3, false); }, "Sélection : 1"},
        {"folder loaded again", [&] { window.actRefresh->trigger(); }, ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.act();
        EXPECT_EQ(shown(), step.text);
        // Takes the expected number from the last character of the text, which is enough for
        // counts below ten. The panel and the grid must agree after each step.
        EXPECT_EQ(grid.Images.SelectedCount(), step.text.isEmpty() ? 0 : step.text.right(1).toInt());
    }
    // Another language words it again at once.
    ASSERT_TRUE(ProcessUntil([&] { return Loaded(window); }));
    // Selected after the reload of the last step has ended, since loading empties the selection.
    grid.MoveTo(0, false);
    QDir().mkpath(dir.Path("langues"));
    WriteFile(dir.Path("langues/en.xml"),
              R"(<L><frmThumbs><Variables><Item Name="Selected" Value="Selected: "/></Variables></frmThumbs></L>)");
    SetLanguagesFolder(dir.Path("langues"));
    // Nothing is selected again in between: applying the language must rewrite the text already in
    // the panel. The file names just this one variable.
    window.ApplyChosenLanguage();
    EXPECT_EQ(shown(), "Selected: 1");
    // The languages folder is shared by the whole process, so it is taken back for the tests that
    // follow.
    SetLanguagesFolder({});
}

TEST_F(MainWindowTest, TheFolderCountFollowsPicturesAddedToTheShownFolder)
{
    const QString photos = PictureFolder("photos", 2);
    TfrmThumbs window;
    window.DirList->setCurrentIndex(window.DirModel->index(photos));
    ASSERT_TRUE(ProcessUntil([&] { return Loaded(window); }));
    ASSERT_TRUE(Summary(window).startsWith("Total 2 "));
    // Written straight to the disk, with no refresh asked for: the window has to notice the new
    // file by itself, and the wait below leaves it the time.
    MakePicture(photos + "/p9.png", ikPng, 8, 6);
    ASSERT_TRUE(ProcessUntil([&] { return Summary(window).startsWith("Total 3 "); })) << Summary(window).toStdString();
    EXPECT_EQ(window.ImagesView->Images.Count(), 3);
}

// Renamed in the tree while shown, the folder shows on under its new name.
TEST_F(MainWindowTest, TheGridFollowsTheShownFolderRenamed)
{
    const QString photos = PictureFolder("photos", 2);
    TfrmThumbs window;
    window.DirList->setCurrentIndex(window.DirModel->index(photos));
    ASSERT_TRUE(ProcessUntil([&] { return Loaded(window); }));
    // Renames through the model, as editing the name in the tree does, which renames the folder on
    // the disk.
    ASSERT_TRUE(window.DirModel->setData(window.DirModel->index(photos), "renamed"));
    const QString renamed = QFileInfo(photos).path() + "/renamed";
    // Waits for the path as well as the summary, because the "Total" of the first load may still
    // be in the panel when the renaming starts.
    ASSERT_TRUE(ProcessUntil([&] { return window.ImagesView->Path == renamed && Loaded(window); }))
        << window.ImagesView->Path.toStdString();
    EXPECT_EQ(window.CurrentPath, renamed);
    EXPECT_EQ(window.ImagesView->Images.Count(), 2);
    // The entries in the grid must carry the new path too, or the files could no longer be opened
    // from it.
    EXPECT_TRUE(window.ImagesView->Images[0].File.FullName.startsWith(renamed + "/"));

    // A name already taken is refused, and said.
    QStringList errors;
    // Collects the message instead of opening a box that would wait for a user.
    window.ShowError = [&](const QString& text) { errors << text; };
    QDir().mkpath(QFileInfo(photos).path() + "/other");
    EXPECT_FALSE(window.DirModel->setData(window.DirModel->index(renamed), "other"));
    // The refusal comes back from setData at once, the message possibly later, so it is waited
    // for.
    ASSERT_TRUE(ProcessUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors, QStringList{"Impossible de renommer le répertoire " + renamed + " en « other ». Ce nom est déjà pris."});
    EXPECT_TRUE(QFileInfo(renamed).isDir());
}

TEST_F(MainWindowTest, EmptyAndOnePictureFoldersEndWithTheirCount)
{
    // An empty folder has no picture whose loading could end the work, yet it must reach its
    // summary. The wording stays "fichiers" for one file as well.
    for (int count : {0, 1}) {
        SCOPED_TRACE(count);
        const QString folder = PictureFolder(QString("n%1").arg(count), count);
        TfrmThumbs window;
        window.DirList->setCurrentIndex(window.DirModel->index(folder));
        ASSERT_TRUE(ProcessUntil([&] { return Loaded(window); }));
        EXPECT_TRUE(Summary(window).startsWith(QString("Total %1 fichiers en ").arg(count)));
    }
}

TEST_F(MainWindowTest, BatchButtonsOpenTheDialogForTheirMode)
{
    const TAppWindows windows = CreateAppWindows();
    const struct {
        const char* button;
        TBatchMode mode;
        const char* caption;
        const char* section;
    } cases[] = {
        {"ToolButton1", TBatchMode::Thumbnails, "Options pour la création des miniatures", "DoThumbs"},
        {"ToolButton8", TBatchMode::Convert, "Convertion", "Convert"},
        {"ToolButton9", TBatchMode::Resize, "Redimentionner", "Resize"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        TfrmCreation* dialog = windows.frmCreation;
        TOpt shown;
        QString title;
        // Triggering the button opens the dialog and does not come back until it is closed. This
        // call, queued beforehand, runs inside the dialog's own event loop, copies what the dialog
        // shows, and closes it; without it the test would wait for a user.
        QTimer::singleShot(0, dialog, [&] {
            shown = dialog->Opt;
            title = dialog->windowTitle();
            dialog->reject();
        });
        windows.frmThumbs->findChild<QAction*>(c.button)->trigger();
        // The copies are compared once the dialog has closed. The mode, caption and settings
        // section must belong to the button pressed, as the three buttons share one dialog.
        EXPECT_EQ(shown.Mode, c.mode);
        EXPECT_EQ(shown.Caption, c.caption);
        EXPECT_EQ(title, c.caption);
        EXPECT_EQ(shown.Section, c.section);
        EXPECT_FALSE(shown.Icon.isNull());
    }
}

TEST_F(MainWindowTest, LanguageAtStartAndOptionsTakenOverAfterCancel)
{
    const QString langues = dir.Path("langues");
    QDir().mkpath(langues);
    WriteFile(langues + "/a.xml", R"(<L><frmThumbs><actRefresh Caption="Reload A"/></frmThumbs></L>)");
    WriteFile(langues + "/b.xml", R"(<L><frmThumbs><actRefresh Caption="Reload B"/></frmThumbs></L>)");
    // Has to come before the windows are made, because they take their first language from this
    // folder.
    SetLanguagesFolder(langues);
    const TAppWindows windows = CreateAppWindows();
    TfrmThumbs& window = *windows.frmThumbs;
    window.show();
    EXPECT_EQ(window.actRefresh->text(), "Reload A") << "no settings: the first file";

    // Cancel after choosing another quality and the second language: both used now, nothing stored.
    QTimer::singleShot(0, windows.frmOption, [&] {
        // The list follows the order of the files: a.xml is 0 and b.xml is 1. Closing with reject
        // still hands both choices to the main window, as the checks after the trigger show.
        EXPECT_EQ(windows.frmOption->Language->currentIndex(), 0);
        windows.frmOption->OutQ->setCurrentIndex(7);
        windows.frmOption->Language->setCurrentIndex(1);
        windows.frmOption->reject();
    });
    window.actOptions->trigger();
    EXPECT_EQ(window.Options.OutQ, 7);
    EXPECT_EQ(window.actRefresh->text(), "Reload B");
    EXPECT_FALSE(TMemIniFile(Ini()).SectionExists("Options"));
    SetLanguagesFolder({});
}

TEST_F(MainWindowTest, StartArgumentOpensAFolderOrSelectsAFile)
{
    const QString photos = PictureFolder("photos", 3);
    const QString stored = PictureFolder("stored", 1);
    // The folder "first" holds just the empty folder "inner", so it has something below it to
    // expand and no pictures to load.
    const QString first = PictureFolder("first/inner", 0);
    const struct {
        QString argument;
        bool storedPath;
        QString shown;
        int selected;  // -1: none
    } cases[] = {
        {photos, true, photos, -1},
        {photos + "/p2.png", true, photos, 2},
        {dir.Path("missing.png"), true, stored, -1},  // ignored: the stored folder
        {{}, true, stored, -1},
        {{}, false, dir.Path("first"), -1},  // first start: the first-start folder, expanded
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.argument));
        // For the first start the settings file exists but is empty, so there is no stored path to
        // fall back on.
        WriteIni(c.storedPath ? ("[Main]\nPath=" + stored + "\n").toUtf8() : QByteArray());
        SetFirstStartFolder(dir.Path("first"));
        TfrmThumbs window;
        // Called before the window is shown, as showing it is what opens a folder; the argument
        // goes before the stored path.
        window.OpenAtStart(c.argument);
        window.show();
        ASSERT_TRUE(ProcessUntil([&] { return Loaded(window); }));
        // Points back to a folder that does not exist, so later windows without a stored path do
        // not open this test's folder.
        SetFirstStartFolder(QDir::tempPath() + "/vignar-tests-no-such-folder");
        EXPECT_EQ(window.DirListPath(), c.shown);
        EXPECT_TRUE(window.DirList->isExpanded(window.SelectedNode()));
        TImages& cells = window.ImagesView->Images;
        // A file given as argument opens its folder and selects that one file; p2.png is the third
        // picture and so cell 2. A folder given as argument selects nothing.
        EXPECT_EQ(cells.SelectedCount(), c.selected < 0 ? 0 : 1);
        if (c.selected >= 0) {
            EXPECT_TRUE(cells.IsSelected(c.selected));
            EXPECT_EQ(window.ImagesView->Current(), c.selected);
            EXPECT_FALSE(window.Preview->pixmap().isNull());
        }
    }
}

TEST(WindowPlace, AStoredPlaceOffTheScreensComesBack)
{
    const QRect screen(0, 0, 1280, 900);
    const QRect right(1280, 0, 1920, 1080);
    const struct {
        QRect stored;
        QList<QRect> screens;
        bool kept;
    } cases[] = {
        {{126, 112, 784, 608}, {screen}, true},
        {{900, 700, 784, 608}, {screen}, true},        // partly off, the top shows
        {{1500, 100, 784, 608}, {screen, right}, true},  // on the second monitor
        {{1500, 100, 784, 608}, {screen}, false},       // that monitor is gone
        {{3000, 2000, 2400, 1600}, {screen}, false},    // another scale
        {{100, -300, 784, 608}, {screen}, false},       // title bar above the screen
        {{-760, 100, 784, 608}, {screen}, false},       // 24 pixels show
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.x() << "," << c.stored.y());
        // A place that shows enough of the window is returned unchanged, even if it is partly off.
        // At 900, 700 a part of 380 x 200 pixels is still on the screen, while -760 leaves 24
        // pixels in width, too few to keep.
        const QRect placed = PlaceOnScreens(c.stored, c.screens);
        if (c.kept) {
            EXPECT_EQ(placed, c.stored);
        } else {
            EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width();
            EXPECT_GE(placed.top(), 32) << "room for the title bar";
            // The size is cut just where it does not fit: 784 x 608 stays as it is, and 2400 x
            // 1600 becomes 1280 x 868, the screen less 32 pixels for the title bar.
            EXPECT_EQ(placed.size(), c.stored.size().boundedTo(QSize(1280, 900 - 32)));
        }
    }
}

// A window that shows but is larger than its screen (a first start at scale 2
// on a 1600 x 1000 screen: 800 x 500) is shrunk onto that screen.
TEST(WindowPlace, AWindowLargerThanItsScreenIsShrunkOntoIt)
{
    const QRect scaled(0, 0, 800, 500);
    const QRect second(800, 0, 640, 400);
    const struct {
        QRect stored;
        QRect screen;
    } cases[] = {
        {{236, 149, 784, 608}, scaled},
        {{126, 112, 784, 608}, scaled},
        {{900, 100, 784, 608}, second},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.x() << "," << c.stored.y());
        // The window goes to the screen it mostly lies on. At x 236 it covers 564 pixels of the
        // first screen and 220 of the second, so it stays on the first and becomes 784 x 468; at x
        // 900 it belongs to the second and becomes 640 x 368.
        const QRect placed = PlaceOnScreens(c.stored, {scaled, second});
        EXPECT_TRUE(c.screen.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width();
        EXPECT_GE(placed.top(), c.screen.top() + 32) << "room for the title bar";
        EXPECT_EQ(placed.size(), c.stored.size().boundedTo(c.screen.size() - QSize(0, 32)));
    }
}

TEST(FolderNames, AboveHiddenFolders)
{
    // Cuts the path before the first folder whose name begins with a dot. A dot within a name, as
    // in my.photos, does not count, and a hidden folder directly below the root gives the root and
    // not an empty path.
    EXPECT_EQ(AboveHiddenFolders("/home/u/photos"), "/home/u/photos");
    EXPECT_EQ(AboveHiddenFolders("/home/u/.config/x"), "/home/u");
    EXPECT_EQ(AboveHiddenFolders("/.hidden"), "/");
    EXPECT_EQ(AboveHiddenFolders("/home/u/my.photos/.thumbs"), "/home/u/my.photos");
}

TEST_F(MainWindowTest, HiddenFoldersShowOnlyWithCtrlH)
{
    const QString root = dir.Path("tree");
    QDir().mkpath(root + "/shown");
    QDir().mkpath(root + "/.hidden/inside");
    // Gives the names the model holds at this moment. The model fills in the background, so the
    // tests ask again until the list is the expected one.
    const auto listed = [](const TfrmThumbs& window, const QString& folder) {
        QStringList names;
        const QModelIndex parent = window.DirModel->index(folder);
        for (int row = 0; row < window.DirModel->rowCount(parent); ++row)
            names << window.DirModel->index(row, 0, parent).data().toString();
        return names;
    };
    {
        TfrmThumbs window;
        EXPECT_EQ(window.actShowHidden->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        ASSERT_TRUE(window.BrowseTo(root));
        ASSERT_TRUE(ProcessUntil([&] { return listed(window, root) == QStringList{"shown"}; }));
        window.actShowHidden->trigger();
        ASSERT_TRUE(ProcessUntil([&] { return listed(window, root) == QStringList({".hidden", "shown"}); }));
    }
    // Read after the window has closed. The fallback is the opposite of the expected value, here
    // and in the later check, so a missing key would fail.
    EXPECT_TRUE(TMemIniFile(Ini()).ReadBool("Options", "ShowHidden", false)) << "the choice is kept";
    {
        TfrmThumbs window;
        EXPECT_TRUE(window.actShowHidden->isChecked());
        ASSERT_TRUE(window.BrowseTo(root + "/.hidden/inside"));
        // The hidden folder must have become the current one before hiding starts, or there would
        // be nothing to leave.
        ASSERT_TRUE(ProcessUntil([&] { return window.CurrentPath == root + "/.hidden/inside"; }));
        // Hiding them leaves the hidden folder for the one above it.
        window.actShowHidden->trigger();
        ASSERT_TRUE(ProcessUntil([&] { return window.CurrentPath == root; }));
        EXPECT_EQ(window.DirListPath(), root);
    }
    EXPECT_FALSE(TMemIniFile(Ini()).ReadBool("Options", "ShowHidden", true));
    // A folder asked for by name opens even inside a hidden one.
    TfrmThumbs window;
    // The stored choice is now to hide such folders, yet the argument goes first: the folder
    // opens, and the action is switched on to match.
    window.OpenAtStart(root + "/.hidden/inside");
    window.show();
    ASSERT_TRUE(ProcessUntil([&] { return window.DirListPath() == root + "/.hidden/inside"; }));
    EXPECT_TRUE(window.actShowHidden->isChecked());
}

TEST_F(MainWindowTest, DesktopHabitsOfTheWindow)
{
    const QString photos = PictureFolder("photos", 2);
    TfrmThumbs window;
    // Ctrl+Q quits, and the File menu shows it; the batch commands are there
    // too, Ctrl+1 to Ctrl+4 in the toolbar's order.
    EXPECT_EQ(window.actQuitter->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    const QList<QAction*> fileItems = window.findChild<QMenu*>("menuFichier")->actions();
    EXPECT_TRUE(fileItems.contains(window.actQuitter));
    int key = Qt::Key_1;
    // The increment in the check below moves the key on by one per button, so the order of this
    // list is the order of Ctrl+1 to Ctrl+4.
    for (const char* name : {"ToolButton1", "ToolButton8", "ToolButton9", "ToolButton10"}) {
        QAction* command = window.findChild<QAction*>(name);
        EXPECT_EQ(command->shortcut(), QKeySequence(Qt::CTRL | Qt::Key(key++))) << name;
        EXPECT_TRUE(fileItems.contains(command)) << name;
    }
    // Tab goes from the tree to the grid, which takes the keys.
    window.show();
    // A widget has the keyboard focus only in the active window, so the window is activated before
    // the tree is given the focus.
    window.activateWindow();
    window.DirList->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(ProcessUntil([&] { return window.DirList->hasFocus(); }));
    // Sent straight to the tree, so the result does not depend on how the desktop delivers keys.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(window.DirList, &tab);
    EXPECT_TRUE(window.ImagesView->hasFocus()) << qPrintable(QApplication::focusWidget()->objectName());
    // A hint never covers the status panels.
    QStatusTipEvent tip("Créer un nouveau répertoire");
    // A main window normally shows such a tip as a message in its status bar, which would hide the
    // panels while it lasts.
    QApplication::sendEvent(&window, &tip);
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(window.actCreateDir->statusTip().isEmpty());
}

// Chosen for the first time and never expanded, with sub-folders to list.
TEST_F(MainWindowTest, ANewFolderNameOpensForEditingEveryTime)
{
    // Repeated with a new folder and a new window, so that the tree has to list a folder it has
    // not seen yet in each round.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QString base = dir.Path(QString("base%1").arg(i));
        for (const char* name : {"a", "b", "c", "Nouveau"})
            QDir().mkpath(base + "/" + name + "/deeper");
        TfrmThumbs window;
        window.show();
        window.activateWindow();
        window.DirList->setCurrentIndex(window.DirModel->index(base));
        ASSERT_EQ(window.DirListPath(), base);
        window.actCreateDir->trigger();
        const QString created = base + "/Nouveau Dossier";
        ASSERT_TRUE(QFileInfo(created).isDir());
        // Still open once the tree has listed the folder.
        QElapsedTimer listing;
        listing.start();
        // Half a second must have passed before the editor counts, because the listing that
        // arrives meanwhile could close it. The index is looked up again at each try, as rows may
        // have moved. The editor must be open, visible and have the focus, so the name can be
        // typed at once.
        ASSERT_TRUE(ProcessUntil([&] {
            QWidget* editor = window.DirList->indexWidget(window.DirModel->index(created));
            return listing.elapsed() > 500 && editor && editor->isVisible() && editor->hasFocus();
        }));
    }
}
