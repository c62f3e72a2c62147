#include "app/MainWindow.h"

#include "widgets/AppPaths.h"
#include "imaging/core/Bitmap.h"
#include "base/Stopwatch.h"
#include "app/DirTree.h"
#include "imaging/ops/PictureOps.h"
#include "app/FolderNames.h"
#include "app/i18n/LanguageFiles.h"
#include "app/OptionsDialog.h"
#include "app/i18n/Translator.h"
#include "app/AboutBox.h"
#include "batch/ui/BatchDialog.h"
#include "grid/GridView.h"
#include "grid/ThumbnailCache.h"
#include "app/AppIcons.h"
#include "imaging/formats/FormatDetect.h"
#include "base/IniFile.h"
#include "grid/SearchFiles.h"
#include "app/PreviewPicture.h"
#include "app/i18n/QtTranslations.h"
#include "widgets/UiLanguage.h"
#include "imaging/core/Checkerboard.h"
#include "widgets/StatusPanels.h"
#include "widgets/Variables.h"
#include "app/WindowPlace.h"
#include "widgets/TextWidth.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QStatusBar>
#include <QFileSystemModel>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {

// Taken from the table itself, so the limits in TakeOptions follow when qualities are added or
// removed.
constexpr int QualityCount = static_cast<int>(ResizeQualities.size());
constexpr int PriorityCount = 7;
// A new folder's name editor is watched for two seconds.
constexpr int EditTries = 40;
constexpr int EditRetryMs = 50;

// The name strips' colours (0xBBGGRR), one per pattern of PictureNamePatterns, in its order.
constexpr unsigned GridColours[] = {
    0xCAEDED, 0xDCDEE8, 0xFFE3E3, 0xDCEBDC, 0xCAEDED, 0xE6D7F5,
    0xF5E1CD, 0xCDF0F5, 0xD7E6F0, 0xE6E6E6, 0xDCDCE1,
};

// Colours of the grid's name strips, stored with red in the low byte.
QColor FromBgr(unsigned value)
{
    // 0xF5E1CD gives red 0xCD, green 0xE1 and blue 0xF5.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The settings file, or an empty one standing in for a file that cannot be
// read; nothing is reported about the settings file.
std::unique_ptr<TMemIniFile> OpenSettings()
{
    try {
        return std::make_unique<TMemIniFile>(SettingsFilePath());
    } catch (const std::exception&) {
        // The null pointer lets FormCreate go on with defaults and makes FormDestroy skip writing.
        return {};
    }
}

} // namespace

// The order of the steps matters: menus and tool bars take the actions, the splitter takes the
// grid and the left column, and FormCreate works on the finished grid, tree and splitters.
TfrmThumbs::TfrmThumbs(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("frmThumbs");
    setWindowTitle("Vignar");
    setGeometry(DesignLeft, DesignTop, StoredWidth, StoredHeight);
    CreateActions();
    CreateMenus();
    CreateToolBars();
    CreateGrid();
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName("Splitter1");
    Splitter1->addWidget(CreateLeftColumn());
    Splitter1->addWidget(ImagesView);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // Otherwise the left column could be dragged down to nothing.
    Splitter1->setCollapsible(0, false);
    setCentralWidget(Splitter1);
    // Tab goes from the folder tree to the grid.
    setTabOrder(DirList, ImagesView);
    CreateStatusBar();
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { Splitter1Moved(); });
    connect(Splitter2, &QSplitter::splitterMoved, this, [this] { Splitter1Moved(); });
    FormCreate();
}

TfrmThumbs::~TfrmThumbs()
{
    // Closing an open name editor while the widgets go must not reach this
    // half-destroyed window.
    disconnect(DirList->itemDelegate(), nullptr, this, nullptr);
    // Repeated here because a window destroyed without being closed gets no closeEvent.
    ImagesView->StopLoad();
    // Has to run while the child widgets still exist, since the sizes and the path to store are
    // read from them.
    FormDestroy();
}

void TfrmThumbs::closeEvent(QCloseEvent* event)
{
    // The loader ends before the windows go, so it never hands a cell to a
    // grid that is being destroyed.
    ImagesView->StopLoad();
    QMainWindow::closeEvent(event);
}

bool TfrmThumbs::event(QEvent* event)
{
    // Hints stay tool tips: a status tip would cover the status panels.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

void TfrmThumbs::CreateActions()
{
    // A negative image number means no icon. With an empty hint Qt derives the tool tip from the
    // caption.
    auto make = [this](const char* name, const QString& caption, const QString& hint, int image) {
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        if (!hint.isEmpty())
            action->setToolTip(hint);
        if (image >= 0)
            action->setIcon(ImageListIcon(image));
        // Adding the action to the window makes its shortcut work even when it sits in no menu or
        // tool bar, as with SelectAll.
        addAction(action);
        return action;
    };
    SelectAll = make("SelectAll", "Select All", {}, -1);
    SelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    actOptions = make("actOptions", "Options", {}, 3);
    actCreateDir = make("actCreateDir", "Créer un repertoire", "Créer un nouveau répertoire", 4);
    actRefresh = make("actRefresh", "&Refresh", "Refresh", 5);
    actRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    actDelDir = make("actDelDir", "Supprimer un répertoire", "Supprimer un répertoire", 6);
    actQuitter = make("actQuitter", "&Quitter", {}, 0);
    actQuitter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    actAbout = make("actAbout", "À &propos...", {}, 2);
    actShowHidden = make("actShowHidden", "Afficher les dossiers cachés", {}, -1);
    actShowHidden->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    actShowHidden->setCheckable(true);
    connect(SelectAll, &QAction::triggered, this, [this] { SelectAllExecute(); });
    connect(actQuitter, &QAction::triggered, this, &QWidget::close);
    connect(actRefresh, &QAction::triggered, this, [this] { actRefreshExecute(); });
    connect(actOptions, &QAction::triggered, this, [this] { actOptionsExecute(); });
    connect(actCreateDir, &QAction::triggered, this, [this] { actCreateDirExecute(); });
    connect(actDelDir, &QAction::triggered, this, [this] { actDelDirExecute(); });
    // Uses triggered, which is sent for the user's choice but not for setChecked. ReadOptions and
    // BrowseTo can therefore tick the action without changing hiddenChosen_, the value that gets
    // stored.
    connect(actShowHidden, &QAction::triggered, this, [this](bool shown) {
        hiddenChosen_ = shown;
        ShowHiddenFolders(shown);
    });
    // Anything but Yes counts as no, so closing the question with Escape deletes nothing.
    AskYesNo = [this](const QString& text) {
        return QMessageBox::warning(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    ShowError = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); };
    connect(actAbout, &QAction::triggered, this, [this] {
        // The pointer is filled in after this window has been constructed; until then the action
        // does nothing.
        if (frmAbout)
            frmAbout->exec();
    });
}

void TfrmThumbs::CreateMenus()
{
    QMenu* menuFichier = menuBar()->addMenu("&Fichier");
    menuFichier->setObjectName("menuFichier");
    menuFichier->addAction(actOptions);
    menuFichier->addAction(actShowHidden);
    menuFichier->addSeparator();
    menuFichier->addAction(actQuitter);
    QMenu* menuHelp = menuBar()->addMenu("?");
    menuHelp->setObjectName("menuHelp");
    menuHelp->addAction(actAbout);
    FilesPopup = new QMenu(this);
    FilesPopup->setObjectName("FilesPopup");
    QAction* selectAllItem = FilesPopup->addAction("&Selectionner tout");
    selectAllItem->setObjectName("Selectionnertout1");
    // Goes through SelectAll, so the menu item and Ctrl+A end in the same handler.
    connect(selectAllItem, &QAction::triggered, SelectAll, &QAction::trigger);
}

void TfrmThumbs::CreateToolBars()
{
    ToolBar1 = addToolBar("ToolBar1");
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->addAction(actOptions);
    ToolBar1->addSeparator();
    const struct {
        const char* name;
        const char* caption;
        int image;
        void (TfrmThumbs::*click)();
    } batch[] = {{"ToolButton1", "Miniaturiser", 1, &TfrmThumbs::ToolButton1Click},
                 {"ToolButton8", "Convertir", 7, &TfrmThumbs::ToolButton8Click},
                 {"ToolButton9", "Redimentionner", 8, &TfrmThumbs::ToolButton9Click},
                 {"ToolButton10", "Galerie web", imgGallery, &TfrmThumbs::ToolButton10Click}};
    // The File menu and Ctrl+1 to Ctrl+4, in the toolbar's order, reach them
    // from the keyboard too, which the toolbar's buttons never take.
    QMenu* menuFichier = findChild<QMenu*>("menuFichier");
    QAction* firstItem = menuFichier->actions().value(0);
    int key = Qt::Key_1;
    for (const auto& button : batch) {
        QAction* action = ToolBar1->addAction(ImageListIcon(button.image), button.caption);
        action->setObjectName(button.name);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(key++)));
        connect(action, &QAction::triggered, this, button.click);
        menuFichier->insertAction(firstItem, action);
    }
    menuFichier->insertSeparator(firstItem);
}

QWidget* TfrmThumbs::CreateLeftColumn()
{
    Panel2 = new QWidget;
    Panel2->setObjectName("Panel2");
    auto* column = new QVBoxLayout(Panel2);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ToolBar2 = new QToolBar("ToolBar2", Panel2);
    ToolBar2->setObjectName("ToolBar2");
    ToolBar2->addAction(actCreateDir);
    ToolBar2->addAction(actDelDir);
    ToolBar2->addSeparator();
    ToolBar2->addAction(actRefresh);
    column->addWidget(ToolBar2);

    DirModel = new TFolderModel(this);
    // Said once the name's editor has closed, not from inside its commit.
    DirModel->OnRenameRefused = [this](const QString& path, const QString& name) {
        const bool taken = QFileInfo::exists(QFileInfo(path).dir().filePath(name));
        const QString text = Text("NoRename").arg(path, name) + (taken ? Text("NameTaken") : QString());
        QTimer::singleShot(0, this, [this, text] { ShowError(text); });
    };
    ShowHiddenFolders(false);
    DirModel->setReadOnly(false);
    DirModel->setRootPath(QDir::rootPath());
    DirList = new TDirTree;
    DirList->setObjectName("DirList");
    DirList->setModel(DirModel);
    for (int column = 1; column < DirModel->columnCount(); ++column)
        DirList->hideColumn(column);
    DirList->setHeaderHidden(true);
    DirList->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    DirList->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(DirList->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { nameEditClosed_ = true; });
    // The shown folder renamed in the tree: the grid follows it to its new name.
    connect(DirModel, &QFileSystemModel::fileRenamed, this,
            [this](const QString& parent, const QString& oldName, const QString&) {
                const QString old = QDir::cleanPath(QDir(parent).filePath(oldName));
                const QString shown = QDir::cleanPath(CurrentPath);
                if (shown == old || shown.startsWith(old + QLatin1Char('/'))) {
                    ReloadPending = true;
                    DirListChange(SelectedNode());
                }
            });
    // The view makes a node current when it takes the focus without selecting
    // it: only a selection chooses a folder.
    connect(DirList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { DirListChange(SelectedNode()); });

    Panel1 = new QFrame;
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->installEventFilter(this);
    auto* previewLayout = new QVBoxLayout(Panel1);
    previewLayout->setContentsMargins(1, 1, 1, 1);
    Preview = new QLabel(Panel1);
    Preview->setObjectName("Preview");
    Preview->setAlignment(Qt::AlignCenter);
    Preview->setMinimumSize(1, 1);
    Preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    previewLayout->addWidget(Preview);

    Splitter2 = new QSplitter(Qt::Vertical);
    Splitter2->setObjectName("Splitter2");
    Splitter2->setHandleWidth(3);
    Splitter2->addWidget(DirList);
    Splitter2->addWidget(Panel1);
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    column->addWidget(Splitter2, 1);
    return Panel2;
}

void TfrmThumbs::CreateGrid()
{
    ImagesView = new TImagesView;
    ImagesView->setObjectName("ImagesView");
    // The order of the patterns sets the slot numbers that FormCreate colours.
    ImagesView->SetExtentions(PictureNamePatterns());
    ImagesView->SetMultiSelect(true);
    ImagesView->verticalScrollBar()->setSingleStep(80);
    ImagesView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ImagesView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { FilesPopup->popup(ImagesView->mapToGlobal(pos)); });
    ImagesView->OnSearchProgress = [this](QObject*, int percent) { ImagesViewSearchProgress(percent); };
    ImagesView->OnEndSearch = [this](QObject*) { ImagesViewEndSearch(); };
    ImagesView->OnCaseSelect = [this](QObject*) { ImagesViewCaseSelect(); };
    ImagesView->OnSelectionCount = [this](QObject*) { ShowSelectedCount(); };
    // The folder's count follows the cells once the grid has followed a change there.
    ImagesView->OnRelisted = [this](QObject*) { ShowSummary(); };
}

void TfrmThumbs::CreateStatusBar()
{
    StatusBar = new TStatusPanels(this);
    StatusBar->setObjectName("StatusBar");
    // Panels are addressed by number elsewhere, so the order of these calls must stay. Panel 0
    // carries the gauge and the summary, panel 1 the folder's date or the file's details.
    StatusBar->AddPanel(Panel0Width);
    StatusBar->AddPanel(110);
    StatusBar->AddPanel(0);
    StatusBar->AddPanel(50, true);
    StatusBar->OnDrawPanel = [this](QPainter& canvas, int panel, const QRect& rect) {
        StatusBarDrawPanel(canvas, panel, rect);
    };
    statusBar()->addWidget(StatusBar, 1);
    statusBar()->setSizeGripEnabled(true);
    // A child of the panels, so that ShowGauge can lay it over panel 0 using that panel's own
    // rectangle.
    Gauge1 = new QProgressBar(StatusBar);
    Gauge1->setObjectName("Gauge1");
    Gauge1->setTextVisible(false);
    Gauge1->setStyleSheet("QProgressBar::chunk { background: #87CEEB; }");
    Gauge1->hide();
}

void TfrmThumbs::RegisterVariables()
{
    Variables = new TVariables(this);
    static const char* const texts[][2] = {
        {"Total", "Total"},
        {"Fichier", "fichier"},
        {"In", "en"},
        {"NewFolder", "Nouveau Dossier"},
        {"AskDel", "Etes-vous sur de vouloir supprimer le répertoire "},
        {"Impossible", "Impossible de supprimer le répertoire : "},
        // %1 the folder, %2 the name refused; then, when a file or folder has it, NameTaken.
        {"NoRename", "Impossible de renommer le répertoire %1 en « %2 »."},
        {"NameTaken", " Ce nom est déjà pris."},
        {"DoThumbs", "Options pour la création des miniatures"},
        {"Convert", "Convertion"},
        {"ReSize", "Redimentionner"},
        {"Gallery", "Galerie web"},
        // The unit after a file's size in the status bar (octets).
        {"ByteUnit", "o"},
        // Before the reason a previewed picture is incomplete.
        {"Damaged", "Image endommagée : "},
        // Before the number of selected pictures.
        {"Selected", "Sélection : "},
    };
    for (const auto& [key, text] : texts)
        Variables->Register(key, text);
}

QString TfrmThumbs::Text(const QString& key) const { return Variables->Text(key); }

void TfrmThumbs::FormCreate()
{
    // Composed off-screen (Qt widgets are double-buffered); an own background avoids flicker.
    Panel1->setAutoFillBackground(true);
    RegisterVariables();
    std::unique_ptr<TMemIniFile> ini = OpenSettings();
    if (!ini)
        ini = std::make_unique<TMemIniFile>(QString());
    for (int slot = 0; slot < int(std::size(GridColours)); ++slot)
        ImagesView->SetExtColor(slot, FromBgr(GridColours[slot]));
    ReadOptions(*ini);
    // Depends on Options.ThumbnailCache, so it follows ReadOptions.
    UseThumbnailCache();
    ReadMain(*ini);
    // A first estimate, repeated in showEvent once there is a layout. The lower limit of 1 matters
    // when the stored size exceeds the window: a width of 300 and a split of 321 would give -21.
    Splitter1->setSizes({splitV_, std::max(1, width() - splitV_)});
    Splitter2->setSizes({std::max(1, height() - splitH_), splitH_});
}

void TfrmThumbs::ReadOptions(const TMemIniFile& ini)
{
    // Remembered next to the grid's own value, so FormDestroy can see whether the size was changed
    // and has to be written.
    cellSideStored_ = ini.ReadInteger("Options", "ThumbSize", ThumbBoxWidth);
    ImagesView->SetCellSide(cellSideStored_);
        hiddenStored_ = ini.ReadBool("Options", "ShowHidden", false);
    hiddenChosen_ = hiddenStored_;
    actShowHidden->setChecked(hiddenStored_);
    ShowHiddenFolders(hiddenStored_);
    // Without the section Options keeps its initial values. The cell size and the hidden folders
    // were read above, since FormDestroy may have to compare them in any case.
    if (!ini.SectionExists("Options"))
        return;
    TProgramOptions read;
    read.OutQ = ini.ReadInteger("Options", "OutQ", 0);
    read.SavQ = ini.ReadInteger("Options", "SavQ", 7);
    read.SavDir = ini.ReadString("Options", "SavDir", "thumbnail");
    read.OutPriority = ini.ReadInteger("Options", "OutPriority", 2);
    read.Language = ini.ReadInteger("Options", "Language", -1);
    read.AutoRotate = ini.ReadBool("Options", "AutoRotate", true);
    read.ThumbnailCache = ini.ReadBool("Options", "ThumbnailCache", true);
    TakeOptions(read);
}

// Both the settings file and the options dialog go through here, because OutQ is later used
// unchecked as an index into ResizeQualities. An OutQ of -3 becomes 0 and an OutPriority of 9
// becomes 6.
void TfrmThumbs::TakeOptions(TProgramOptions options)
{
    // A hand-edited file may hold any number; the nearest valid one is meant.
    options.OutQ = std::clamp(options.OutQ, 0, QualityCount - 1);
    options.SavQ = std::clamp(options.SavQ, 0, QualityCount - 1);
    options.OutPriority = std::clamp(options.OutPriority, 0, PriorityCount - 1);
    Options = std::move(options);
}

// Called at the start and after each visit to the options dialog. With the option on, each call
// makes a new cache object; with it off, the grid gets none.
void TfrmThumbs::UseThumbnailCache()
{
    ImagesView->SetThumbnailCache(Options.ThumbnailCache ? std::make_shared<TThumbnailCache>() : nullptr);
}

void TfrmThumbs::ReadMain(const TMemIniFile& ini)
{
    if (!ini.SectionExists("Main")) {
        // The design bounds may not fit a small or scaled screen either.
        setGeometry(PlaceOnScreens(geometry(), AvailableScreens()));
        // No folder is selected at this point, so the path becomes empty and StartFolder falls
        // back to FirstStartFolder.
        CurrentPath = DirListPath();
        return;
    }
    const QRect stored(ini.ReadInteger("Main", "Left", StoredLeft), ini.ReadInteger("Main", "Top", StoredTop),
                       ini.ReadInteger("Main", "Width", StoredWidth), ini.ReadInteger("Main", "Height", StoredHeight));
    // The stored bounds may belong to a screen that is no longer connected, so they are fitted to
    // those present now.
    setGeometry(PlaceOnScreens(stored, AvailableScreens()));
    splitH_ = ini.ReadInteger("Main", "SplitH", 217);
    splitV_ = ini.ReadInteger("Main", "SplitV", 321);
    if (ini.ReadBool("Main", "FullScreen", false))
        setWindowState(windowState() | Qt::WindowMaximized);
    // Just remembered here. The folder is opened by FormShow at the first show.
    CurrentPath = ini.ReadString("Main", "Path", QString());
}

void TfrmThumbs::FormDestroy()
{
    PreviewPicture.reset();
    // A file that could not be read is left as it is rather than replaced.
    const std::unique_ptr<TMemIniFile> opened = OpenSettings();
    if (!opened)
        return;
    // Works on the file as read a moment ago, so entries stored while the program ran, such as the
    // options dialog's, are kept.
    TMemIniFile& ini = *opened;
    ini.WriteInteger("Main", "SplitH", SplitH());
    ini.WriteInteger("Main", "SplitV", SplitV());
    ini.WriteString("Main", "Path", DirListPath());
    // Written once chosen (Ctrl+H, the cell size), so that a first start
    // leaves [Options] to the options dialog.
    if (hiddenChosen_ != hiddenStored_)
        ini.WriteBool("Options", "ShowHidden", hiddenChosen_);
    if (ImagesView->CellSide() != cellSideStored_)
        ini.WriteInteger("Options", "ThumbSize", ImagesView->CellSide());
    const bool maximized = isMaximized();
    ini.WriteBool("Main", "FullScreen", maximized);
    // A maximized window comes back at fixed bounds when restored.
    const QRect bounds = maximized ? QRect(StoredLeft, StoredTop, StoredWidth, StoredHeight) : geometry();
    ini.WriteInteger("Main", "Left", bounds.x());
    ini.WriteInteger("Main", "Top", bounds.y());
    ini.WriteInteger("Main", "Width", bounds.width());
    ini.WriteInteger("Main", "Height", bounds.height());
    // Runs inside the destructor, where an exception that got out would end the program.
    try {
        ini.UpdateFile();
    } catch (const std::exception&) {
        // Nothing is reported about the settings file.
    }
}

// Until the first show the panels have no laid-out size, so the value read from the settings is
// returned. A window that was never shown thus writes back what it read.
int TfrmThumbs::SplitH() const
{
    return shown_ ? Panel1->height() : splitH_;
}

int TfrmThumbs::SplitV() const
{
    return shown_ ? Panel2->width() : splitV_;
}

// The tree allows a single selection, so the list holds one row at most; with none selected the
// index is invalid.
QModelIndex TfrmThumbs::SelectedNode() const
{
    const QModelIndexList selected = DirList->selectionModel()->selectedRows();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

// An empty path means that no folder is selected; callers test for that.
QString TfrmThumbs::DirListPath() const
{
    const QModelIndex node = SelectedNode();
    return node.isValid() ? DirModel->filePath(node) : QString();
}

// Opens the tree at a folder given by its path. It returns false, with the selection left alone,
// when the path is empty, is no folder or is unknown to the model.
bool TfrmThumbs::BrowseTo(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    // A folder asked for by name shows even inside a hidden one (for this run).
    if (!actShowHidden->isChecked() && AboveHiddenFolders(path) != path) {
        actShowHidden->setChecked(true);
        ShowHiddenFolders(true);
    }
    const QModelIndex node = DirModel->index(path);
    if (!node.isValid())
        return false;
    // Closes the branches opened earlier, so that just the one leading to the folder is open
    // afterwards.
    DirList->collapseAll();
    for (QModelIndex parent = node.parent(); parent.isValid(); parent = parent.parent())
        DirList->expand(parent);
    // Starts the loading: the new current row becomes the selection, and its change signal calls
    // DirListChange.
    DirList->setCurrentIndex(node);
    DirList->expand(node);
    DirList->setFocus();
    return true;
}

void TfrmThumbs::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Later shows, for instance after minimising, must not undo the user's splitter positions or
    // open the start folder again.
    if (shown_)
        return;
    // The splitters only honour sizes once laid out.
    Splitter1->setSizes({splitV_, std::max(1, Splitter1->width() - splitV_)});
    Splitter2->setSizes({std::max(1, Splitter2->height() - splitH_), splitH_});
    // Set after the sizes, because from now on SplitH and SplitV measure the real panels.
    shown_ = true;
    FormShow();
}

// Stores the path and nothing more. StartFolder uses it at the first show, so a call after that
// has no effect.
void TfrmThumbs::OpenAtStart(const QString& path)
{
    startPath_ = path;
}

// Tries the path given to OpenAtStart first, then the stored folder, then FirstStartFolder. For a
// file it returns the file's folder and keeps the name for SelectStartFile.
QString TfrmThumbs::StartFolder()
{
    const QFileInfo start(startPath_);
    if (!startPath_.isEmpty() && start.exists()) {
        if (start.isDir())
            return start.absoluteFilePath();
        startFile_ = start.fileName();
        // Links are resolved here because DirListChange compares this with the canonical path of
        // the chosen folder. The folder itself is opened under the path as given.
        startFolder_ = start.canonicalPath();
        startFileScan_ = 0;
        return start.absolutePath();
    }
    // A stored folder that is gone opens nothing: the user chooses.
    return CurrentPath.isEmpty() ? FirstStartFolder() : CurrentPath;
}

void TfrmThumbs::FormShow()
{
    LanguageFile.clear();
    // After the folder, once every window exists, so the language reaches them all.
    CurrentPath = StartFolder();
    // Following makes sense only when a row was selected; a folder that is gone leaves the tree as
    // it is.
    if (!CurrentPath.isEmpty() && BrowseTo(CurrentPath))
        FollowShownFolder();
    ApplyChosenLanguage();
}

// Called at each progress report and at the end of a load. startFileScan_ keeps the place between
// calls: with 50 cells checked and 80 now present, the search goes on at cell 50. That relies on
// new cells being added at the end. A match clears the name, which also ends the loop.
void TfrmThumbs::SelectStartFile()
{
    TImages& cells = ImagesView->Images;
    for (; !startFile_.isEmpty() && startFileScan_ < cells.Count(); ++startFileScan_) {
        if (cells[startFileScan_].File.Name != startFile_)
            continue;
        startFile_.clear();
        ImagesView->MoveTo(startFileScan_, false);
        ImagesView->EnsureVisible(startFileScan_);
        ImagesView->setFocus();
    }
}

void TfrmThumbs::FollowShownFolder()
{
    // The model lists and sorts folders in the background, which moves rows,
    // and the view lays them out later still: scroll after each sort until
    // another folder gets chosen.
    const QString shown = CurrentPath;
    DirList->scrollTo(DirModel->index(shown), QAbstractItemView::EnsureVisible);
    // Shared with the lambda, which needs its own connection in order to cut it later.
    auto follow = std::make_shared<QMetaObject::Connection>();
    *follow = connect(DirModel, &QAbstractItemModel::layoutChanged, DirList, [this, shown, follow] {
        // The first sort after another folder was chosen ends the following.
        if (DirListPath() != shown) {
            QObject::disconnect(*follow);
            return;
        }
        // The zero delay lets the view take in the new order before it scrolls. With DirList as
        // context the call is dropped when the tree is gone.
        QTimer::singleShot(0, DirList, [this] { DirList->scrollTo(SelectedNode(), QAbstractItemView::EnsureVisible); });
    });
}

// Loads the selected folder into the grid. Nothing happens without a selection, during a batch
// run, or for the folder already shown unless ReloadPending is set. The flag is cleared after
// these tests, so a refresh asked for during a batch run stays pending until a call gets through.
void TfrmThumbs::DirListChange(const QModelIndex& node)
{
    const QString path = DirListPath();
    if ((path == CurrentPath && !ReloadPending) || !node.isValid() || BatchRunning())
        return;
    ReloadPending = false;
    // The start file belongs to the first folder shown.
    if (QFileInfo(path).canonicalFilePath() != startFolder_)
        startFile_.clear();
    Gauge1->setValue(0);
    ImagesView->Path = path;
    CurrentPath = path;
    Preview->clear();
    ShowFolderDate(path);
    StatusBar->SetText(0, QString());
    StatusBar->SetWidth(0, Panel0Width);
    // Follows SetWidth, since the gauge takes the rectangle that panel 0 has at this moment.
    ShowGauge();
    // Choosing a folder while another one loads replaces the stopwatch, so the time counts from
    // the latest choice.
    LoadStopwatch = std::make_unique<TChronos>();
    LoadStopwatch->Start();
    // Handed over at each load, so a change in the options dialog affects the next folder or
    // refresh and not the cells already shown.
    ImagesView->LoadOptions.AutoRotate = Options.AutoRotate;
    ImagesView->Load(ResizeQualities[static_cast<std::size_t>(Options.OutQ)].Method, Options.OutPriority);
}

void TfrmThumbs::ShowFolderDate(const QString& path)
{
    const TFile folder(path);
    const QString text = FormatFileDate(folder.Date);
    StatusBar->SetText(1, text);
    // The panel follows the length of its text, with 10 pixels to spare.
    StatusBar->SetWidth(1, GetTextWidth(text) + 10);
    StatusBar->update();
}

void TfrmThumbs::ShowGauge()
{
    Gauge1->setGeometry(StatusBar->PanelRect(0));
    Gauge1->show();
}

void TfrmThumbs::ImagesViewSearchProgress(int percent)
{
    Gauge1->setValue(percent);
    // Selects the start file as soon as its cell exists instead of after the whole folder.
    SelectStartFile();
}

void TfrmThumbs::ImagesViewEndSearch()
{
    SelectStartFile();
    // A name that matched no cell is dropped, so that a later load does not select it
    // unexpectedly.
    startFile_.clear();
    // The comma makes Stop run before the time is read. The text is kept because ShowSummary runs
    // again after a relisting or a change of language, when the stopwatch is gone.
    loadTime_ = LoadStopwatch ? (LoadStopwatch->Stop(), LoadStopwatch->StrPastTime()) : QString();
    LoadStopwatch.reset();
    Gauge1->hide();
    ShowSummary();
}

void TfrmThumbs::ShowSummary()
{
    // With 12 cells and the built-in words this reads "Total 12 fichiers en" and then the time.
    // The "s" after %3 belongs to the format, not to the registered word.
    const QString summary = QString("%1 %2 %3s %4 %5")
                                .arg(Text("Total"))
                                .arg(ImagesView->Images.Count())
                                .arg(Text("Fichier"), Text("In"), loadTime_);
    // The panel widens rather than cut the time off (longer translations too).
    StatusBar->SetWidth(0, std::max(Panel0Width, GetTextWidth(summary) + 10));
    StatusBar->SetText(0, summary);
}

void TfrmThumbs::ImagesViewCaseSelect()
{
    TImages& cells = ImagesView->Images;
    // PreviewEnabled is off while SelectAllExecute selects the cells. The index is tested because
    // it may point at no cell.
    if (cells.SelectedCount() == 0 || !PreviewEnabled || cells.ItemIndex < 0 || cells.ItemIndex >= cells.Count())
        return;
    Preview->clear();
    // Paints at once. Loading the picture keeps the event loop waiting, and the previous preview
    // would stay visible until it is done.
    Preview->repaint();
    TFile& file = cells[cells.ItemIndex].File;
    // Has to come before ShowPreview, because ShowDamage adds its reason to the text this puts in
    // panel 1.
    ShowFileInfo(file);
    StatusBar->update();
    ShowPreview(file.Path + file.Name);
    // The label was cleared above and ShowPreview clears it again on failure, so no pixmap here
    // means that the picture could not be shown.
    if (Preview->pixmap().isNull())
        Preview->setPixmap(file.LargeIcon().pixmap(32, 32));
}

void TfrmThumbs::ShowSelectedCount()
{
    const int count = ImagesView->Images.SelectedCount();
    const QString text = count > 0 ? Text("Selected") + QString::number(count) : QString();
    // With nothing selected the panel shrinks to width 0 and takes no room.
    StatusBar->SetWidth(SelectionPanel, text.isEmpty() ? 0 : GetTextWidth(text) + 10);
    StatusBar->SetText(SelectionPanel, text);
}

void TfrmThumbs::ShowFileInfo(const TFile& file)
{
    const QString info = file.SizeText(Text("ByteUnit")) + ", " + FormatFileDate(file.Date);
    StatusBar->SetWidth(1, GetTextWidth(info) + 10);
    StatusBar->SetText(1, info);
}

void TfrmThumbs::ShowPreview(const QString& fileName)
{
    // Made at the first preview and kept, so that RebuildPreview can draw the same picture again
    // when the pane changes.
    if (!PreviewPicture)
        PreviewPicture = std::make_unique<TPreviewPicture>();
    PreviewPicture->Options.AutoRotate = Options.AutoRotate;
    try {
        PreviewPicture->Load(fileName, PreviewBox());
        DrawPreviewPicture();
        ShowDamage(PreviewPicture->Damage());
    } catch (const std::exception&) {
        // The caller shows the file's icon instead; nothing is reported.
        Preview->clear();
    }
}

void TfrmThumbs::ShowDamage(const QString& reason)
{
    if (reason.isEmpty())
        return;
    const QString text = StatusBar->Panel(1).Text + " - " + Text("Damaged") + reason;
    StatusBar->SetWidth(1, GetTextWidth(text) + 10);
    StatusBar->SetText(1, text);
}

// Draws the current cell's file while cells are selected, and otherwise the folder selected in the
// tree. With neither, text and icon stay empty.
void TfrmThumbs::StatusBarDrawPanel(QPainter& canvas, int panel, const QRect& rect)
{
    if (panel != NamePanel)
        return;
    TImages& cells = ImagesView->Images;
    QIcon icon;
    QString text;
    if (cells.SelectedCount() > 0 && cells.ItemIndex >= 0 && cells.ItemIndex < cells.Count()) {
        TFile& file = cells[cells.ItemIndex].File;
        icon = file.SmallIcon();
        text = file.Name;
    } else if (const QString path = DirListPath(); !path.isEmpty()) {
        TFile folder(path);
        icon = folder.SmallIcon();
        // A root folder may have no name of its own, so its full path is shown.
        text = folder.Name.isEmpty() ? folder.FullName : folder.Name;
    }
    if (!icon.isNull())
        icon.paint(&canvas, QRect(rect.topLeft(), QSize(16, 16)));
    // The 20 pixels are 16 for the icon and 4 for a gap. The text starts there even without an
    // icon.
    canvas.drawText(rect.adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void TfrmThumbs::SelectAllExecute()
{
    // One preview for the current cell, not one per newly selected cell.
    PreviewEnabled = false;
    ImagesView->Images.SelectAll();
    PreviewEnabled = true;
    // Called directly, because any call made during SelectAll returned early with the preview
    // switched off.
    ImagesViewCaseSelect();
}

void TfrmThumbs::ToolButton1Click() { ShowBatchDialog(0, "DoThumbs", "DoThumbs", 1); }

void TfrmThumbs::ToolButton8Click() { ShowBatchDialog(1, "Convert", "Convert", 7); }

// The section is "Resize", its title's key "ReSize": two distinct names.
void TfrmThumbs::ToolButton9Click() { ShowBatchDialog(2, "ReSize", "Resize", 8); }

// Uses mode 0 like the thumbnails button; the title, section, picture and GalleryPanel make the
// difference.
void TfrmThumbs::ToolButton10Click() { ShowBatchDialog(0, "Gallery", "Gallery", imgGallery, GalleryPanel); }

void TfrmThumbs::ShowBatchDialog(int mode, const QString& captionKey, const QString& section, int image,
                                 TBatchModePanel* panel)
{
    if (!frmCreation)
        return;
    // One dialog serves all four buttons, so these fields are set anew before each run and nothing
    // of the previous button's choice remains in them.
    frmCreation->Opt.Mode = static_cast<TBatchMode>(mode);
    frmCreation->Opt.Caption = Text(captionKey);
    frmCreation->Opt.Section = section;
    frmCreation->Opt.Icon = ImageListIcon(image);
    frmCreation->Opt.Panel = panel;
    frmCreation->exec();
}

// Takes a disabled Ok button as the sign of a running batch. The batch dialog therefore has to
// keep the button disabled for the whole run, or DirListChange would load folders in the middle of
// it.
bool TfrmThumbs::BatchRunning() const { return frmCreation && !frmCreation->btnOk->isEnabled(); }

void TfrmThumbs::actOptionsExecute()
{
    if (!frmOption)
        return;
    frmOption->FormShow(Options);
    frmOption->exec();
    // Cancel too: the values shown stay in force until the program ends; only OK stored them.
    TakeOptions(frmOption->Values());
    // This and the language step read Options, so they follow TakeOptions.
    UseThumbnailCache();
    ApplyChosenLanguage();
}

void TfrmThumbs::ApplyChosenLanguage()
{
    // Without language files the built-in texts stay and just the locale is set.
    if (ListLanguageFiles().isEmpty()) {
        UseLocale(QString::fromLatin1(BuiltInLocale));
        return;
    }
    LanguageFile = ChooseLanguageFile(Options.Language, LanguageFile);
    ApplyLanguageFile(LanguageFile);
    // The status texts made from translated words follow at once.
    ShowSelectedCount();
    // A load still running writes the summary itself when it ends, and before the first load there
    // is no time to show.
    if (!ImagesView->Loader() && !loadTime_.isEmpty())
        ShowSummary();
}

void TfrmThumbs::actRefreshExecute()
{
    // Without the flag DirListChange would return at once, since the path has not changed.
    ReloadPending = true;
    DirListChange(SelectedNode());
}

void TfrmThumbs::actCreateDirExecute()
{
    const QString base = DirListPath();
    if (base.isEmpty())
        return;
    const QString name = FreeFolderName(base, Text("NewFolder"));
    const QModelIndex parent = DirModel->index(base);
    // The new folder's row, and with it the name editor, can show only below an open parent.
    DirList->expand(parent);
    DirList->setFocus();
    const QModelIndex created = DirModel->mkdir(parent, name);
    if (!created.isValid())
        return;
    // The user types the final name at once.
    nameEditClosed_ = false;
    // The flag is reset just before, because an earlier name edit leaves it set and would end the
    // tries at once. The path is passed on instead of the index, which may not outlive a
    // relisting.
    EditNewName(DirModel->filePath(created), EditTries);
}

void TfrmThumbs::EditNewName(const QString& path, int triesLeft)
{
    // Found again by its path each time: while the tree lists a folder for the
    // first time it may replace the row (and close its editor). Ends once the
    // user closed the editor or renamed the folder.
    const QModelIndex created = DirModel->index(path);
    if (nameEditClosed_ || !created.isValid())
        return;
    DirList->scrollTo(created);
    QWidget* editor = DirList->indexWidget(created);
    // indexWidget also finds a name editor that is already open, so editing is started only when
    // there is none.
    if (!editor) {
        DirList->edit(created);
        editor = DirList->indexWidget(created);
    }
    // In a folder listed for the first time the row is not laid out yet and
    // the editor stays hidden, leaving the keys to the tree's type-to-find:
    // try again until the editor shows, then give it the keys.
    if (editor && editor->isVisible() && !editor->hasFocus())
        editor->setFocus();
    // Each call plans the next with one try fewer: 40 tries 50 ms apart make 2000 ms. They go on
    // even after the editor shows, since the row may still be replaced.
    if (triesLeft > 0)
        QTimer::singleShot(EditRetryMs, DirList, [this, path, triesLeft] { EditNewName(path, triesLeft - 1); });
}

void TfrmThumbs::actDelDirExecute()
{
    // Taken once, so the folder named in the question is the one removed, even if the selection
    // moves meanwhile. After a yes, a folder that has already vanished is passed over silently; an
    // error appears only when rmdir fails, as it does on a folder with contents.
    const QString path = DirListPath();
    if (path.isEmpty())
        return;
    // Only an empty folder goes: nothing inside is ever deleted.
    if (AskYesNo(Text("AskDel") + path) && QFileInfo(path).isDir() && !QDir().rmdir(path))
        ShowError(Text("Impossible") + path);
    // The tree follows the disk by itself; a selection moved elsewhere loads that folder.
    DirListChange(SelectedNode());
}

void TfrmThumbs::ShowHiddenFolders(bool shown)
{
    const QDir::Filters folders = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives;
    DirModel->setFilter(shown ? folders | QDir::Hidden : folders);
    if (shown || CurrentPath.isEmpty())
        return;
    // Hiding the hidden folders again may remove the shown one from the tree: with
    // "/data/.cache/x" open, the tree moves to "/data". That path has no hidden part, so BrowseTo
    // does not switch them back on.
    const QString above = AboveHiddenFolders(CurrentPath);
    if (above != CurrentPath)
        BrowseTo(above);
}

void TfrmThumbs::RebuildPreview()
{
    // Nothing can be redrawn before a picture has been loaded.
    if (!PreviewPicture || !PreviewPicture->Picture())
        return;
    try {
        PreviewPicture->CoverBox(PreviewBox());
        DrawPreviewPicture();
    } catch (const std::exception&) {
        // The pane keeps what it showed.
    }
}

// The pane can shrink to nothing, and a width or height of 0 is raised to 1 so that the resize has
// a real target.
QSize TfrmThumbs::PreviewBox() const { return {std::max(1, Preview->width()), std::max(1, Preview->height())}; }

// Uses Picture() without testing it, so a picture must be loaded: ShowPreview calls this after
// Load, and RebuildPreview after its own test.
void TfrmThumbs::DrawPreviewPicture()
{
    const QSize box = PreviewBox();
    TBitmap shown;
    ResizeToBox(*PreviewPicture->Picture(), shown, box.width(), box.height(),
                ResizeQualities[static_cast<std::size_t>(Options.OutQ)].Method);
    Preview->setPixmap(QPixmap::fromImage(OverCheckerboard(shown.Image())));
}

// Shares the redrawing with Splitter1Moved by quality: at OutQ 0 the preview follows each resize
// of the pane, at other values it follows the moves of the splitters. One drag therefore never
// sets off both.
void TfrmThumbs::Panel1Resize()
{
    if (PreviewPicture && Options.OutQ == 0)
        RebuildPreview();
}

void TfrmThumbs::Splitter1Moved()
{
    if (Options.OutQ != 0 && PreviewPicture)
        RebuildPreview();
}

bool TfrmThumbs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel1 && event->type() == QEvent::Resize)
        Panel1Resize();
    // The event is passed on, so Panel1 still handles its own resize.
    return QMainWindow::eventFilter(watched, event);
}
