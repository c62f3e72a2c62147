#include "batch/ui/BatchDialog.h"

#include "base/MemoryReuse.h"
#include "base/TimeLeft.h"
#include "widgets/AppPaths.h"
#include "batch/ui/BatchDestination.h"
#include "batch/ui/BatchModePanel.h"
#include "batch/ui/RunOffThread.h"
#include "batch/BatchRun.h"
#include "batch/BatchUi.h"
#include "widgets/Controls.h"
#include "imaging/ops/PictureOps.h"
#include "batch/ui/SiteLogo.h"
#include "base/IniFile.h"
#include "batch/ui/FormatOptionsDialog.h"
#include "batch/RunSettings.h"
#include "widgets/StatusPanels.h"
#include "batch/TargetFormats.h"
#include "widgets/Variables.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <climits>
#include <exception>

namespace {

constexpr int ClientWidth = 457;
constexpr int BottomHeight = 32, StatusHeight = 19;
// The thumbnail mode's window is 290 pixels high outside for a 264-pixel client area: 26 pixels of
// title bar and frame.
constexpr int FrameHeight = 26;

// The outer height of the window and the height of its upper band, for one mode.
struct TModeLayout {
    int WindowHeight;
    int MiniatureHeight;
};
// Indexed by the TBatchMode value, so the rows must keep the order of that enum. First row: 290 -
// 26 = 264 pixels of client area, less 32 for the buttons and 19 for the status bar, leave 213, of
// which 113 go to the upper band and 100 to the destination.
constexpr TModeLayout ModeLayouts[] = {{290, 113}, {230, 80}, {260, 113}};
// A mode from outside keeps only the folder row of the destination group.
constexpr int FolderOnlyDestHeight = 50;

// A label vertically centred on a control of the given top and height.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int height)
{
    auto* label = Named(new QLabel(text, parent), name);
    // Measures the text in the font of the moment; the width is kept, while the height becomes
    // that of the neighbouring control.
    label->adjustSize();
    label->setGeometry(left, top, label->width(), height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& text, int left, int top)
{
    auto* button = Named(new QPushButton(text, parent), name);
    button->setGeometry(left, top, 75, 25);
    // In a QDialog a push button is auto-default and would take the Enter key once focused.
    // Switched off, Enter stays with btnOk, which BuildBottom makes the default.
    button->setAutoDefault(false);
    return button;
}

QSpinBox* NewSpin(QWidget* parent, const char* name, int left, int value)
{
    auto* spin = Named(new QSpinBox(parent), name);
    // The boxes have no bounds of their own; a run refuses sizes below 1.
    spin->setRange(INT_MIN, INT_MAX);
    spin->setValue(value);
    spin->setGeometry(left, 51, 49, 22);
    return spin;
}

// The run's messages and the per-mode captions, replaceable by a language file.
const TVariableText Texts[] = {
    {"DestDir", "Répertoire de destination"},
    {"Dir", "Le répertoire "},
    {"NotExist", " n'existe pas."},
    {"WanaCreate", "Voulez vous le créer ?"},
    {"Create", "Création..."},
    {"TheFile", "Le fichier "},
    {"Already", " existe déjà. L'écraser ?"},
    {"Finish", "Terminé"},
    {"EndThumb", "Miniaturisation terminée :)"},
    {"Wait", "Attente"},
    {"EndConvert", "Convertion terminée :)"},
    {"InSelection", " dans la sélection"},
    {"ThumbSize", "Taille des miniature : "},
    {"Clever", "Miniaturisation intelligente"},
    {"Size", "Taille des images : "},
    {"Aspect", "Maintenir l'aspect"},
    {"MinSize", "La taille doit être d'au moins 1 x 1 pixel."},
    {"IsSource", " est une des images lues. Remplacer l'original ?"},
    // %1 written of %2 selected files.
    {"Stopped", "Interrompu : %1 fichier(s) écrit(s) sur %2"},
    // A gallery's run, while it goes; %1 "12 min", "35 s", "2 h 05 min".
    {"TimeLeft", "Encore environ %1"},
    {"Gallery", "Galerie web"},
    // Above the files of a run that were not written, one "name: reason" a line.
    {"NotWritten", "Fichiers non écrits :"},
    // %1 files left out of a long list.
    {"AndMore", "… et %1 autre(s)"},
};

// A list of files not written shows at most this many lines.
constexpr int ListedFiles = 20;

// An 11-pixel dialog font, the size every fixed geometry here was laid out for, else the system's
// face at that size.
QFont DialogFont(QFont font)
{
    font.setFamilies({QStringLiteral("MS Shell Dlg 2"), QStringLiteral("Tahoma"), font.family()});
    font.setPixelSize(11);
    return font;
}

}  // namespace

// The order counts. The font comes first because labels are measured as they are made, the
// variables come before the Build methods that ask for their texts, the two frames before the
// widgets placed in them, and ApplyLayout after all widgets exist. The thumbnail layout is a start
// only; FormShow applies the one for Opt.
TfrmCreation::TfrmCreation(TfrmOptions* options, QWidget* parent) : QDialog(parent), options_(options)
{
    setObjectName(QStringLiteral("frmCreation"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFont(DialogFont(font()));
    Prompts = DesktopPrompts(this);
    RegisterVariables();
    grpAll = Named(new QFrame(this), "grpAll");
    grp1 = Named(new QFrame(grpAll), "grp1");
    BuildUpperBand();
    BuildDestination();
    BuildBottom();
    ApplyLayout(TBatchMode::Thumbnails);
}

void TfrmCreation::RegisterVariables()
{
    Variables = new TVariables(this);
    Variables->Register(Texts);
}

QString TfrmCreation::Text(const QString& key) const { return Variables->Text(key); }

void TfrmCreation::BuildUpperBand()
{
    Miniature = Named(new QGroupBox(QStringLiteral(" Miniature "), grp1), "Miniature");
    labFormat = NewLabel(Miniature, "labFormat", QStringLiteral("Format : "), 8, 20, 22);
    comboFormat = Named(new QComboBox(Miniature), "comboFormat");
    // One entry a table row in table order, so the index of the box is the format number that is
    // stored and given to the batch core.
    for (const TTargetFormat& format : TargetFormats)
        comboFormat->addItem(QString::fromLatin1(format.ListText));
    comboFormat->setGeometry(56, 20, 185, 22);
    labSize = NewLabel(Miniature, "labSize", Text(QStringLiteral("ThumbSize")), 8, 51, 22);
    spinWidth = NewSpin(Miniature, "spinWidth", 118, 128);
    labX = NewLabel(Miniature, "labX", QStringLiteral("x"), 176, 51, 22);
    spinHeight = NewSpin(Miniature, "spinHeight", 192, 96);
    chkClever = Named(new QCheckBox(Text(QStringLiteral("Clever")), Miniature), "chkClever");
    chkClever->setChecked(true);
    chkClever->setToolTip(QStringLiteral("Inversion hauteur/largeur si besoin"));
    btnOptions = NewButton(Miniature, "btnOptions", QStringLiteral("&Options"), 158, 80);
    chkNoEnlarge = Named(new QCheckBox(QStringLiteral("Ne jamais agrandir"), grp1), "chkNoEnlarge");
    connect(comboFormat, &QComboBox::activated, this, [this] { comboFormatChange(); });
    connect(btnOptions, &QPushButton::clicked, this, [this] { btnOptionsClick(); });

    imgLogo = Named(new QLabel(grp1), "imgLogo");
    imgLogo->setPixmap(GalleryLogo(Text(QStringLiteral("Gallery"))));
    imgLogo->setGeometry(253, 36, LogoWidth, LogoHeight);
    imgLogo->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal; eventFilter picks up the mouse release instead.
    imgLogo->installEventFilter(this);
    actGotoWeb = Named(new QAction(this), "actGotoWeb");
    connect(actGotoWeb, &QAction::triggered, this, [this] {
        // The address is the one FormShow left in the action's data. One that IsWebUrl turns down
        // makes the click do nothing.
        const QUrl url(actGotoWeb->data().toString());
        if (IsWebUrl(url))
            Prompts.OpenUrl(url);
    });
}

void TfrmCreation::BuildDestination()
{
    grpDest = Named(new QGroupBox(QStringLiteral(" Destination "), grpAll), "grpDest");
    labRep = NewLabel(grpDest, "labRep", QStringLiteral("Répertoire :"), 8, 16, 22);
    Repertoire = Named(new QLineEdit(grpDest), "Repertoire");
    Repertoire->setGeometry(72, 16, 297, 22);
    btnExplorer = NewButton(grpDest, "btnExplorer", QStringLiteral("&Explorer"), 376, 14);
    labPrefix = NewLabel(grpDest, "labPrefix", QStringLiteral("Préfixe :"), 8, 46, 22);
    Prefixe = Named(new QLineEdit(QStringLiteral("TN-"), grpDest), "Prefixe");
    Prefixe->setGeometry(72, 46, 121, 22);
    labEcrase = NewLabel(grpDest, "labEcrase", QStringLiteral("Ecraser :"), 8, 78, 17);
    Oui = Named(new QRadioButton(QStringLiteral("Oui"), grpDest), "Oui");
    Non = Named(new QRadioButton(QStringLiteral("Non"), grpDest), "Non");
    Demander = Named(new QRadioButton(QStringLiteral("Demander"), grpDest), "Demander");
    // The three buttons share grpDest as their parent, which makes them one exclusive group in Qt:
    // checking one clears the other two.
    Demander->setChecked(true);
    connect(btnExplorer, &QPushButton::clicked, this, [this] { btnExplorerClick(); });
}

void TfrmCreation::BuildBottom()
{
    grpBottom = Named(new QFrame(this), "grpBottom");
    btnOk = NewButton(grpBottom, "btnOk", QStringLiteral("&Ok"), 299, 4);
    btnOk->setDefault(true);
    btnCancel = NewButton(grpBottom, "btnCancel", QStringLiteral("&Cancel"), 379, 4);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    // Goes through the overridden reject, so during a run the button asks for a stop instead of
    // closing.
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    StatusBar = Named(new TStatusPanels(this), "StatusBar");
    StatusBar->AddPanel(70);
    StatusBar->SetText(0, Text(QStringLiteral("Wait")));
    // Waits hidden in the dialog until StartRun moves it into the third status panel, which
    // replaces the geometry given here.
    ProgressBar = Named(new QProgressBar(this), "ProgressBar");
    ProgressBar->setGeometry(328, 184, 100, 17);
    ProgressBar->setTextVisible(false);
    ProgressBar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: #87ceeb; }"));
    ProgressBar->setValue(0);
    ProgressBar->hide();
}

// Divides the client area from top to bottom into grpAll, the buttons and the status bar; inside
// grpAll, grp1 gets upperHeight and grpDest the rest. With the 230-pixel layout, clientHeight is
// 204 and allHeight 204 - 32 - 19 = 153, so the bands are 80 and 73 pixels high.
void TfrmCreation::PlaceBands(int clientHeight, int upperHeight)
{
    const int allHeight = clientHeight - BottomHeight - StatusHeight;
    setFixedSize(ClientWidth, clientHeight);
    grpAll->setGeometry(0, 0, ClientWidth, allHeight);
    grp1->setGeometry(0, 0, ClientWidth, upperHeight);
    grpDest->setGeometry(0, upperHeight, ClientWidth, allHeight - upperHeight);
    grpBottom->setGeometry(0, allHeight, ClientWidth, BottomHeight);
    StatusBar->setGeometry(0, clientHeight - StatusHeight, ClientWidth, StatusHeight);
}

// The destination group's rows below its folder: the prefix and the overwrite choice.
void TfrmCreation::ShowLowerDestRows(bool prefixed, bool replaceChoice)
{
    labPrefix->setVisible(prefixed);
    Prefixe->setVisible(prefixed);
    for (QWidget* widget : {static_cast<QWidget*>(labEcrase), static_cast<QWidget*>(Oui), static_cast<QWidget*>(Non),
                            static_cast<QWidget*>(Demander)})
        widget->setVisible(replaceChoice);
}

// Switches the upper band between the built-in Miniature group (panel null) and a panel from
// outside. chkNoEnlarge is hidden either way; ApplyLayout shows it again when the mode is resize.
void TfrmCreation::ShowPanel(QWidget* panel)
{
    if (shownPanel_ && shownPanel_ != panel)
        shownPanel_->hide();
    shownPanel_ = panel;
    Miniature->setVisible(!panel);
    chkNoEnlarge->setVisible(false);
    if (!panel)
        return;
    // Changing the parent hides a widget in Qt, so show has to come after this. As a child of
    // grp1, the panel is also deleted along with it.
    if (panel->parentWidget() != grp1)
        panel->setParent(grp1);
    panel->move(0, 0);
    panel->show();
    PutInTabChain(panel);
}

// A panel made after the dialog comes last in its focus chain: Tab goes down
// its fields before the destination, as they show.
void TfrmCreation::PutInTabChain(QWidget* panel)
{
    // On a second showing the widget ahead of Repertoire is already one of the panel's fields.
    // Stepping back past them finds the last widget outside the panel, so the chain is not hooked
    // onto itself.
    QWidget* before = Repertoire->previousInFocusChain();
    while (panel->isAncestorOf(before))
        before = before->previousInFocusChain();
    for (QWidget* field : panel->findChildren<QWidget*>())
        if (field->focusPolicy() & Qt::TabFocus) {
            // Each field is linked behind the one before it, in the order findChildren gives;
            // Repertoire follows the last. A panel without Tab fields leaves Repertoire right
            // behind the widget found above.
            QWidget::setTabOrder(before, field);
            before = field;
        }
    QWidget::setTabOrder(before, Repertoire);
}

// The window takes its height from the panel: 200 pixels of panel give 200 + 50 + 32 + 19 = 301 of
// client area, and PlaceBands then leaves 50 for the destination group. The prefix and overwrite
// rows would not fit there and are hidden.
void TfrmCreation::ApplyPanelLayout(QWidget* panel)
{
    ShowPanel(panel);
    PlaceBands(panel->height() + FolderOnlyDestHeight + BottomHeight + StatusHeight, panel->height());
    ShowLowerDestRows(false, false);
}

// Lays out one of the built-in modes; mode must have a row in ModeLayouts, which FormShow checks
// before calling. ShowPanel comes first because it hides chkNoEnlarge, and FitTexts last because
// it measures the captions set just before it and shifts widgets placed here.
void TfrmCreation::ApplyLayout(TBatchMode mode)
{
    const TModeLayout& layout = ModeLayouts[std::size_t(mode)];
    ShowPanel(nullptr);
    PlaceBands(layout.WindowHeight - FrameHeight, layout.MiniatureHeight);
    Miniature->setGeometry(0, 0, 249, layout.MiniatureHeight);

    // Kept at the bottom of their groups, whose height changes with the mode.
    chkClever->setGeometry(8, layout.MiniatureHeight - 25, 145, 17);
    // Below the logo, on the row of the aspect check box.
    chkNoEnlarge->setGeometry(257, layout.MiniatureHeight - 25, 192, 17);
    btnOptions->move(158, layout.MiniatureHeight - 33);
    // PlaceBands has already given grpDest its height: 100 pixels in the thumbnail layout put this
    // row at 78.
    const int radioTop = grpDest->height() - 22;
    labEcrase->move(8, radioTop);
    Oui->setGeometry(72, radioTop, 52, 17);
    Non->setGeometry(128, radioTop, 52, 17);
    Demander->setGeometry(184, radioTop, 90, 17);

    const bool sized = mode != TBatchMode::Convert;
    const bool prefixed = mode == TBatchMode::Thumbnails;
    for (QWidget* widget : {static_cast<QWidget*>(labSize), static_cast<QWidget*>(spinWidth),
                            static_cast<QWidget*>(labX), static_cast<QWidget*>(spinHeight),
                            static_cast<QWidget*>(chkClever)})
        widget->setVisible(sized);
    chkNoEnlarge->setVisible(mode == TBatchMode::Resize);
    ShowLowerDestRows(prefixed, true);
    labSize->setText(Text(prefixed ? QStringLiteral("ThumbSize") : QStringLiteral("Size")));
    chkClever->setText(Text(prefixed ? QStringLiteral("Clever") : QStringLiteral("Aspect")));
    FitTexts();
}

// A face or a translation wider than the 145-pixel check box and the 75-pixel
// button leave room for: the size boxes move right, and the Options button
// moves to the group's edge, narrowed to its text if need be, to make room for
// the check box.
void TfrmCreation::FitTexts()
{
    // The left edge the Options button needs to clear the check box: a 170-pixel check box gives 8
    // + 170 + 4 = 182. isHidden is asked rather than isVisible, which is false for every child as
    // long as the dialog itself is not on screen, as in the constructor.
    const int wanted = chkClever->isHidden() ? 0 : chkClever->x() + chkClever->sizeHint().width() + 4;
    const int edge = Miniature->width() - 8;
    // The button gets what is left up to the edge, at most 75 pixels and at least its text plus
    // 16. With wanted at 182 and the edge at 249 - 8 = 241, that is 59 pixels, provided the text
    // needs no more. The inner min keeps the lower bound of the clamp from passing 75; the & marks
    // the shortcut key and is not drawn.
    const int buttonWidth = std::clamp(edge - wanted, std::min(75, btnOptions->fontMetrics().horizontalAdvance(btnOptions->text().remove('&')) + 16), 75);
    // Continuing the example, the button goes from 182 to 241. It does not move left of 158, its
    // place when the text is short.
    btnOptions->setGeometry(std::clamp(wanted, 158, edge - buttonWidth), btnOptions->y(), buttonWidth, 25);
    // With the button at 158 or beyond, the upper bound is at least 158 - 4 - 8 = 146, so it stays
    // above the lower bound of 145 as std::clamp requires.
    chkClever->resize(std::clamp(chkClever->sizeHint().width(), 145, btnOptions->x() - 4 - chkClever->x()),
                      chkClever->height());
    const int fieldLeft = std::max(72, labRep->x() + labRep->width() + 4);
    // The right edge stays at 369, short of btnExplorer at 376; a wider label shortens the field
    // instead of pushing it.
    Repertoire->setGeometry(fieldLeft, 16, 369 - fieldLeft, 22);
    Prefixe->move(std::max(72, labPrefix->x() + labPrefix->width() + 4), 46);
    labSize->adjustSize();
    labSize->resize(labSize->width(), 22);
    // From here each left edge follows from the one before, and none goes below its built
    // position. With left at 118, labX would fit at 118 + 49 + 4 = 171 but stays at 176.
    const int left = std::max(118, labSize->x() + labSize->width() + 2);
    spinWidth->move(left, 51);
    labX->adjustSize();
    labX->setGeometry(std::max(176, left + spinWidth->width() + 4), 51, labX->width(), 22);
    spinHeight->move(std::max(192, labX->x() + labX->width() + 4), 51);
}

void TfrmCreation::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmCreation::FormShow()
{
    setWindowTitle(Opt.Caption);
    setWindowIcon(Opt.Icon);
    if (Opt.Panel) {
        ApplyPanelLayout(Opt.Panel->Widget());
        Repertoire->setText(Opt.Panel->Load(Opt.Section, SelectedFolder()));
    } else if (Opt.Mode <= TBatchMode::Resize) {
        ApplyLayout(Opt.Mode);
        LoadModeSettings();
        Repertoire->setText(ProposedDestination(Opt.Mode, SelectedFolder(), SavDir()));
        comboFormatChange();
    }
    imgLogo->setPixmap(GalleryLogo(Text(QStringLiteral("Gallery"))));
    imgLogo->move(imgLogo->x(), (grp1->height() - imgLogo->height()) / 2);
    const QString url = GalleryUrl(SettingsFilePath());
    actGotoWeb->setData(url);
    imgLogo->setToolTip(url);
    Repertoire->setToolTip(Repertoire->text());
    ShowPicturesText();
    if (Opt.Panel)
        Opt.Panel->PicturesChanged = [this] { ShowPicturesText(); };
    FocusFirstField();
}

void TfrmCreation::ShowPicturesText()
{
    StatusBar->SetText(0, Opt.Panel ? Opt.Panel->PicturesText(SelectedCount())
                                    : QString::number(SelectedCount()) + Text(QStringLiteral("InSelection")));
}

// The keys go to the first field on every showing: a panel's fields join the
// focus chain only now, and the field that had it may be hidden in this mode.
void TfrmCreation::FocusFirstField()
{
    const auto takesKeys = [this](QWidget* field) {
        return (field->focusPolicy() & Qt::TabFocus) && field->isEnabled() && field->isVisibleTo(this);
    };
    // The panel's fields first (as they show), then the dialog's focus chain.
    QList<QWidget*> fields = Opt.Panel ? Opt.Panel->Widget()->findChildren<QWidget*>() : QList<QWidget*>();
    for (QWidget* field = nextInFocusChain(); field != this; field = field->nextInFocusChain())
        fields << field;
    if (const auto first = std::find_if(fields.begin(), fields.end(), takesKeys); first != fields.end())
        (*first)->setFocus(Qt::OtherFocusReason);
}

void TfrmCreation::LoadModeSettings()
{
    const QString& section = Opt.Section;
    try {
        // The defaults repeat what the widgets were built with (128 x 96, TN-, Demander), so a
        // section without these keys proposes the same choices as a new dialog.
        const TMemIniFile ini(SettingsFilePath());
        // A stored number outside the list leaves no entry chosen (index -1); RunSettings turns
        // that into 0.
        comboFormat->setCurrentIndex(ini.ReadInteger(section, QStringLiteral("Format"), 0));
        spinWidth->setValue(ini.ReadInteger(section, QStringLiteral("ThWidth"), 128));
        spinHeight->setValue(ini.ReadInteger(section, QStringLiteral("ThHeight"), 96));
        chkClever->setChecked(ini.ReadBool(section, QStringLiteral("Clever"), true));
        chkNoEnlarge->setChecked(ini.ReadBool(section, QStringLiteral("NeverEnlarge"), false));
        Prefixe->setText(ini.ReadString(section, QStringLiteral("Prefixe"), QStringLiteral("TN-")));
        switch (ini.ReadInteger(section, QStringLiteral("Replace"), 2)) {
        case 0: Oui->setChecked(true); break;
        case 1: Non->setChecked(true); break;
        case 2: Demander->setChecked(true); break;
        default: break;  // the buttons stay as they are
        }
    } catch (const std::exception& e) {
        // Reading stops at the failure: fields set before it keep their new values, the others
        // what they held, and the dialog still opens.
        Prompts.ShowError(QString::fromStdString(e.what()));
    }
}

void TfrmCreation::comboFormatChange()
{
    const int format = comboFormat->currentIndex();
    // Rows 1 and 3 of TargetFormats are GIF and BMP, so these numbers must follow any change to
    // the order of that table. With no format chosen (-1) the button stays enabled.
    btnOptions->setEnabled(format != 1 && format != 3);
}

void TfrmCreation::btnOptionsClick()
{
    if (options_)
        options_->ExecFor(comboFormat->currentIndex(), Opt.Section);
}

void TfrmCreation::btnExplorerClick()
{
    const QString title = Text(QStringLiteral("DestDir"));
    const QString field = Repertoire->text();
    // Thumbnails go into a SavDir folder below the chosen one, so the browser opens above it and
    // SavDir is added to the answer. The other modes and panels take the chosen folder as it is.
    if (!Opt.Panel && Opt.Mode == TBatchMode::Thumbnails) {
        const QString chosen = Prompts.BrowseFolder(title, ThumbnailBrowseStart(field, SavDir()));
        Repertoire->setText(ThumbnailBrowseResult(chosen, field, SavDir()));
    } else {
        Repertoire->setText(FolderBrowseResult(Prompts.BrowseFolder(title, field), field));
    }
}

void TfrmCreation::imgLogoClick() { actGotoWeb->trigger(); }

bool TfrmCreation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imgLogo && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        imgLogoClick();
        // The release is used up here; any other event goes on to QDialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The Host callbacks are optional. Here and in the two methods below, an unset one gives a
// default: no pictures, no folder, and "thumbnail" as the folder name.
int TfrmCreation::SelectedCount() const { return Host.SelectedCount ? Host.SelectedCount() : 0; }

QString TfrmCreation::SelectedFolder() const { return Host.SelectedFolder ? Host.SelectedFolder() : QString(); }

// A relative destination is below the folder whose pictures the run takes,
// not below the program's working folder, which the user never sees.
QString TfrmCreation::Destination() const
{
    const QString field = Repertoire->text();
    if (field.trimmed().isEmpty() || !QDir::isRelativePath(field) || SelectedFolder().isEmpty())
        return field;
    return QDir::cleanPath(QDir(SelectedFolder()).filePath(field));
}

QString TfrmCreation::SavDir() const { return Host.SavDir ? Host.SavDir() : QStringLiteral("thumbnail"); }

TBatchSettings TfrmCreation::RunSettings() const
{
    TBatchSettings settings;
    settings.Mode = Opt.Mode;
    settings.Folder = Destination();
    settings.Prefix = Prefixe->text();
    // No chosen format (a stored value out of range) writes the first one.
    settings.Format = std::max(0, comboFormat->currentIndex());
    settings.Width = spinWidth->value();
    settings.Height = spinHeight->value();
    settings.Clever = chkClever->isChecked();
    settings.NeverEnlarge = Opt.Mode == TBatchMode::Resize && chkNoEnlarge->isChecked();
    settings.Replace = Oui->isChecked() ? TReplace::Yes : Non->isChecked() ? TReplace::No : TReplace::Ask;
    const int savQ = Host.SavQ ? Host.SavQ() : 7;
    settings.Method = ResizeQualities[std::size_t(std::clamp(savQ, 0, int(ResizeQualities.size()) - 1))].Method;
    settings.AutoRotate = Host.AutoRotate ? Host.AutoRotate() : true;
    if (Opt.Mode == TBatchMode::Convert)
        settings.SaveOptions = TSaveOptions(SettingsFilePath(), QStringLiteral("Convert"));
    else if (options_)
        settings.SaveOptions = options_->CurrentSaveOptions();
    return settings;
}

QString TfrmCreation::Refusal() const
{
    if (Opt.Panel)
        return Opt.Panel->Refusal(Destination());
    const bool sizeRefused = Opt.Mode != TBatchMode::Convert && (spinWidth->value() < 1 || spinHeight->value() < 1);
    return sizeRefused ? Text(QStringLiteral("MinSize")) : QString();
}

void TfrmCreation::btnOkClick()
{
    if (running_)
        return;
    if (!Opt.Panel && Opt.Mode > TBatchMode::Resize) {
        accept();
        return;
    }
    // Left open, so the user can correct the fields.
    if (const QString refusal = Refusal(); !refusal.isEmpty()) {
        Prompts.ShowError(refusal);
        return;
    }
    // Declining the destination's making leaves the dialog as it was, to pick another.
    if (Run())
        accept();
}

namespace {

// The batch core's questions and reports in this dialog: message boxes through
// its prompts, progress in its status bar, events processed after each file.
class TCreationRunUi : public TBatchUi {
public:
    explicit TCreationRunUi(TfrmCreation& dialog) : dialog_(dialog) {}

    bool AskCreateFolder(const QString& folder) override
    {
        const QString text = dialog_.Text(QStringLiteral("Dir")) + folder + dialog_.Text(QStringLiteral("NotExist")) +
                             QLatin1Char('\n') + dialog_.Text(QStringLiteral("WanaCreate"));
        return dialog_.Prompts.AskOkCancel(text);
    }
    TOverwriteAnswer AskOverwrite(const QString& path, bool offerAll) override
    {
        const QString text = dialog_.Text(QStringLiteral("TheFile")) + path + dialog_.Text(QStringLiteral("Already"));
        return dialog_.Prompts.AskOverwrite(text, offerAll);
    }
    // Yes or No, one by one; No to All keeps every original of the run
    // without asking again (a Yes to All is never offered).
    bool AskReplaceSource(const QString& path) override
    {
        if (keepOriginals_)
            return false;
        const QString text = dialog_.Text(QStringLiteral("TheFile")) + path + dialog_.Text(QStringLiteral("IsSource"));
        const TOverwriteAnswer answer = dialog_.Prompts.AskReplaceSource ? dialog_.Prompts.AskReplaceSource(text)
                                                                         : dialog_.Prompts.AskOverwrite(text, false);
        keepOriginals_ = answer == TOverwriteAnswer::NoToAll;
        return answer == TOverwriteAnswer::Yes;
    }
    bool AskGoOn(const QString& question) override { return dialog_.Prompts.AskOkCancel(question); }
    void RunStarted(int total) override { dialog_.StartRun(total); }
    void ShowStatus(const QString& text) override { dialog_.ShowFile(text); }
    // Each file named with its reason; the file whose output could not be
    // written is kept apart, since it ends the run.
    void ReportFailure(const TBatchItem& item, const TFileOutcome& outcome) override
    {
        // One line a file, whatever line breaks a library's message carries.
        const QString line = item.Name + QStringLiteral(": ") + outcome.Reason.simplified();
        if (outcome.WriteFault)
            writeFault_ = line;
        else
            notWritten_ << line;
    }
    void ShowProgress(int done, int) override
    {
        dialog_.StepProgress(done);
        // Repaints, and the Cancel button's click, between two files of a run on the window's thread.
        QCoreApplication::processEvents();
    }
    bool StopRequested() override { return dialog_.StopRequested(); }

    const QString& WriteFault() const { return writeFault_; }
    const QStringList& NotWritten() const { return notWritten_; }

private:
    TfrmCreation& dialog_;
    bool keepOriginals_ = false;
    QString writeFault_;
    QStringList notWritten_;
};

}  // namespace

bool TfrmCreation::Run()
{
    stopRequested_ = false;
    const TBatchSettings settings = RunSettings();
    TCreationRunUi ui(*this);
    TForwardedUi forwarded(ui);
    try {
        // Taken here, before the engine: both read the fields, and the engine
        // may depend on what the pictures' walk found.
        const std::vector<TBatchItem> items = RunPictures();
        const std::unique_ptr<TRunEngine> engine = NewEngine(settings, forwarded);
        const TRunSummary summary = Drive(*engine, items, forwarded);
        if (summary.Declined)
            return false;
        FinishRun(summary, settings, ui.WriteFault(), NotWrittenList(ui.NotWritten()));
    } catch (const std::exception& e) {
        // Nothing was made (a destination that cannot be made): the fields stay, to be corrected.
        if (running_)
            ReturnToIdle();
        Prompts.ShowError(QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

std::unique_ptr<TRunEngine> TfrmCreation::NewEngine(const TBatchSettings& settings, TBatchUi& ui) const
{
    if (Opt.Panel)
        return Opt.Panel->Engine(settings, ui);
    return std::make_unique<TBatchRun>(settings, ui);
}

TRunSummary TfrmCreation::Drive(TRunEngine& engine, const std::vector<TBatchItem>& items, TBatchUi& ui)
{
    const auto run = [&] { return RunItems(engine, items, ui, TFailurePolicy::StopAtWriteFault); };
    if (!Opt.Panel)
        return run();
    // Cancel stops the run from now on, rather than closing the dialog under it.
    running_ = true;
    // A panel's run (the web gallery's) takes tens of megabytes a picture in
    // several steps: kept for reuse, they would stay with the program after it.
    TRunSummary summary;
    {
        const TFreedMemoryGivenBack givenBack;
        summary = RunOffThread(run);
    }
    if (summary.Declined)
        running_ = false;
    return summary;
}

std::vector<TBatchItem> TfrmCreation::RunPictures() const
{
    std::vector<TBatchItem> selection = Host.Selection ? Host.Selection() : std::vector<TBatchItem>();
    return Opt.Panel ? Opt.Panel->Items(selection) : selection;
}

void TfrmCreation::StoreChoices(const TBatchSettings& settings) const
{
    if (Opt.Panel)
        Opt.Panel->Store(Destination());
    else
        StoreRunSettings(SettingsFilePath(), Opt.Section, settings);
}

void TfrmCreation::TellCompleted(const QString& notWritten)
{
    if (Opt.Panel)
        Opt.Panel->Completed(Destination(), notWritten, Prompts);
    else
        Prompts.Inform(Text(Opt.Mode == TBatchMode::Convert ? QStringLiteral("EndConvert") : QStringLiteral("EndThumb")) +
                       notWritten);
}

// Text to append to a closing message, empty when there is nothing to list, so callers add it
// without a test. For 25 lines it shows the first 20 and a last one counting the other 5.
QString TfrmCreation::NotWrittenList(const QStringList& lines) const
{
    if (lines.isEmpty())
        return {};
    QStringList shown = lines.mid(0, ListedFiles);
    if (lines.size() > ListedFiles)
        shown << Text(QStringLiteral("AndMore")).arg(lines.size() - ListedFiles);
    return QStringLiteral("\n\n") + Text(QStringLiteral("NotWritten")) + QLatin1Char('\n') + shown.join(QLatin1Char('\n'));
}

void TfrmCreation::FinishRun(const TRunSummary& summary, const TBatchSettings& settings, const QString& writeFault,
                             const QString& notWritten)
{
    if (summary.Completed) {
        StatusBar->SetText(0, Text(QStringLiteral("Finish")));
        StoreChoices(settings);
        TellCompleted(notWritten);
    } else if (!summary.Stopped) {
        Prompts.ShowError(writeFault + notWritten);
    }
    ReturnToIdle();
    if (summary.Stopped) {
        // A stopped run tells how far it got.
        const QString text = Text(QStringLiteral("Stopped")).arg(summary.Of(TFileStatus::Written)).arg(summary.Total);
        ShowInFirstPanel(text);
        Prompts.Inform(text + notWritten);
    }
}

void TfrmCreation::StartRun(int total)
{
    running_ = true;
    btnOk->setEnabled(false);
    LockFields(true);
    StatusBar->SetText(0, Text(QStringLiteral("Create")));
    StatusBar->AddPanel(140);
    StatusBar->AddPanel(200);
    ProgressBar->setParent(StatusBar);
    ProgressBar->setGeometry(StatusBar->PanelRect(2).adjusted(1, 1, -1, -1));
    ProgressBar->setRange(0, total);
    ProgressBar->setValue(0);
    ProgressBar->show();
    runClock_.start();
}

void TfrmCreation::ShowInFirstPanel(const QString& text)
{
    StatusBar->SetWidth(0, std::max(StatusBar->Panel(0).Width, StatusBar->fontMetrics().horizontalAdvance(text) + 10));
    StatusBar->SetText(0, text);
}

void TfrmCreation::ShowFile(const QString& caption) { StatusBar->SetText(1, caption); }

void TfrmCreation::StepProgress(int done)
{
    ProgressBar->setValue(done);
    // A gallery takes seconds a photo, an album of hundreds a good while.
    if (Opt.Panel)
        if (const QString left = TimeLeft(runClock_.elapsed(), done, ProgressBar->maximum()); !left.isEmpty())
            ShowInFirstPanel(Text(QStringLiteral("TimeLeft")).arg(left));
}

void TfrmCreation::ReturnToIdle()
{
    // Drops the two panels StartRun added, so that the next run does not pile up more. The bar
    // stays a hidden child of the status bar.
    StatusBar->KeepPanels(1);
    StatusBar->SetText(0, Text(QStringLiteral("Wait")));
    ProgressBar->hide();
    btnOk->setEnabled(true);
    LockFields(false);
    running_ = false;
}

// The core takes its settings once, at the start: the fields stay as they were
// for the length of the run.
void TfrmCreation::LockFields(bool locked)
{
    Miniature->setEnabled(!locked);
    if (shownPanel_)
        shownPanel_->setEnabled(!locked);
    grpDest->setEnabled(!locked);
}

void TfrmCreation::closeEvent(QCloseEvent* event)
{
    // The engine and its UI live on the stack of Run and use this dialog, so the window has to
    // stay until the run returns. The item in progress is finished first; the request is read
    // before the next one.
    if (running_) {
        stopRequested_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Reached from the Cancel button and, through QDialog, from the Esc key; during a run both ask for
// a stop just as closing the window does.
void TfrmCreation::reject()
{
    if (running_) {
        stopRequested_ = true;
        return;
    }
    QDialog::reject();
}
