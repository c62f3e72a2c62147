// The main window: folder tree and preview on the left, the thumbnail grid on
// the right, a status bar below; it keeps its bounds and start folder in the
// settings file.
#pragma once

#include "app/FolderModel.h"
#include "app/OptionsDialog.h"

#include <QMainWindow>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QModelIndex;
class QPainter;
class QProgressBar;
class QSplitter;
class QToolBar;
class QTreeView;
class TChronos;
class TImagesView;
class TPreviewPicture;
class TStatusPanels;
class TVariables;

class TfrmThumbs : public QMainWindow {
public:
    explicit TfrmThumbs(QWidget* parent = nullptr);
    ~TfrmThumbs() override;

    // Design bounds, also written for a maximized window at exit.
    static constexpr int DesignLeft = 236, DesignTop = 149;
    static constexpr int Panel0Width = 200;
    // The status bar's panels: load summary, file facts, selected count, the current file's name.
    enum { SummaryPanel, FilePanel, SelectionPanel, NamePanel };
    static constexpr int StoredLeft = 126, StoredTop = 112, StoredWidth = 784, StoredHeight = 608;

    QString CurrentPath;
    bool ReloadPending = true;
    bool PreviewEnabled = true;
    std::unique_ptr<TPreviewPicture> PreviewPicture;
    QString LanguageFile;
    std::unique_ptr<TChronos> LoadStopwatch;
    // The program options, as the options dialog shows and returns them.
    TProgramOptions Options;
    // The windows this one opens (set once all exist).
    class TfrmCreation* frmCreation = nullptr;
    class TfrmAbout* frmAbout = nullptr;
    class TfrmOption* frmOption = nullptr;
    // The batch dialog's web gallery mode.
    class TBatchModePanel* GalleryPanel = nullptr;
    // A batch run works (the batch dialog's OK button is disabled): folder
    // changes are then ignored.
    bool BatchRunning() const;

    // Translatable texts by key.
    TVariables* Variables = nullptr;
    QString Text(const QString& key) const;

    TImagesView* ImagesView = nullptr;
    QTreeView* DirList = nullptr;
    TFolderModel* DirModel = nullptr;
    TStatusPanels* StatusBar = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QLabel* Preview = nullptr;
    QFrame* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QSplitter* Splitter2 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QMenu* FilesPopup = nullptr;
    QAction *SelectAll = nullptr, *actOptions = nullptr, *actCreateDir = nullptr, *actRefresh = nullptr,
            *actDelDir = nullptr, *actQuitter = nullptr, *actAbout = nullptr;
    // Checked: the tree lists hidden folders too (Ctrl+H).
    QAction* actShowHidden = nullptr;

    // The folder tree's selected folder; empty when none is selected.
    QString DirListPath() const;
    QModelIndex SelectedNode() const;
    // Selects Path in the tree (collapsing the other branches first); false
    // when the folder does not exist.
    bool BrowseTo(const QString& path);
    // What the window opens when shown, instead of the stored folder: a folder,
    // or a file's folder with the file selected once its cell is there. A
    // path that does not exist is ignored.
    void OpenAtStart(const QString& path);
    // Heights and widths the splitters give the preview pane and the left column.
    int SplitH() const;
    int SplitV() const;

    void FormShow();
    void DirListChange(const QModelIndex& node);
    void ImagesViewCaseSelect();
    void ImagesViewSearchProgress(int percent);
    void ImagesViewEndSearch();
    void RebuildPreview();
    void Panel1Resize();
    void Splitter1Moved();
    void StatusBarDrawPanel(QPainter& canvas, int panel, const QRect& rect);
    void SelectAllExecute();
    void ToolButton1Click();
    void ToolButton8Click();
    void ToolButton9Click();
    void ToolButton10Click();
    void actOptionsExecute();
    // Applies the language file chosen by Options.Language, when there is one.
    void ApplyChosenLanguage();
    void actRefreshExecute();
    void actCreateDirExecute();
    void actDelDirExecute();
    // The tree lists hidden folders, or not; hiding them while one is shown
    // goes to the folder above it.
    void ShowHiddenFolders(bool shown);

    // The deletion question (true for Yes) and the failure message; tests
    // answer them without a modal box.
    std::function<bool(const QString& text)> AskYesNo;
    std::function<void(const QString& text)> ShowError;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    QWidget* CreateLeftColumn();
    void CreateGrid();
    void CreateStatusBar();
    void RegisterVariables();
    void FormCreate();
    void ReadOptions(const class TMemIniFile& ini);
    // Options, each number brought into its range.
    void TakeOptions(TProgramOptions options);
    // The grid keeps thumbnails in the shared cache, or not, as the option says.
    void UseThumbnailCache();
    void ReadMain(const TMemIniFile& ini);
    void FormDestroy();
    void ShowFolderDate(const QString& path);
    void ShowGauge();
    void FollowShownFolder();
    // Opens the name of the folder just created at Path for editing, and again
    // while the tree lays it out or lists its folder, until the user closes it.
    void EditNewName(const QString& path, int triesLeft);
    // The folder to show first: the start argument's, the stored one, else the first-start folder.
    QString StartFolder();
    // Selects the start file once the loader has made its cell.
    void SelectStartFile();
    // Panel: a mode made outside the dialog (Mode is then unused), or null.
    void ShowBatchDialog(int mode, const QString& captionKey, const QString& section, int image,
                         class TBatchModePanel* panel = nullptr);
    void ShowFileInfo(const class TFile& file);
    void ShowSelectedCount();
    // The load's count of files and its time in the first panel.
    void ShowSummary();
    void ShowPreview(const QString& fileName);
    // Adds why the previewed picture is incomplete to the file's panel.
    void ShowDamage(const QString& reason);
    // The preview pane's size, at least 1 x 1.
    QSize PreviewBox() const;
    // PreviewPicture fitted into the pane with the display quality; throws the picture's error.
    void DrawPreviewPicture();

    int splitH_ = 217;
    int splitV_ = 321;
    bool shown_ = false;
    QString startPath_;
    QString startFile_;
    QString startFolder_;  // canonical
    int startFileScan_ = 0;
    bool nameEditClosed_ = false;
    // The user's last choice of Ctrl+H, and the one the settings file holds.
    bool hiddenChosen_ = false;
    bool hiddenStored_ = false;
    // How long the shown folder took to load.
    QString loadTime_;
    // The grid's cell side as the settings file holds it.
    int cellSideStored_ = 0;
};
