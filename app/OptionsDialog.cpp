/*
 * Builds the options dialog once, then moves a TProgramOptions through it: FormShow puts the
 * values into the controls, Values reads them back, and OkClick saves them to the settings file
 * and accepts. List choices travel as row numbers, so the order of each list gives a stored number
 * its meaning. FormShow has to run before the values are read, because the language list stays
 * empty until then. Cancelling writes nothing.
 */
#include "app/OptionsDialog.h"

#include "widgets/AppPaths.h"
#include "widgets/Controls.h"
#include "imaging/ops/PictureOps.h"
#include "base/IniFile.h"
#include "app/i18n/LanguageFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <exception>

namespace {

constexpr int ClientWidth = 369, ClientHeight = 311;
const TProgramOptions Defaults;

// A drop-down list that cannot be typed into.
QComboBox* NewList(QWidget* parent, const char* name)
{
    auto* combo = Named(new QComboBox(parent), name);
    combo->setEditable(false);
    // The list's width follows its entries, so refilling one can change the room the dialog needs;
    // FormShow therefore fits the size last.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

// Index when it is a row of the list, else Fallback.
int RowOrDefault(const QComboBox* combo, int index, int fallback)
{
    // With seven rows, index 6 is kept while 7 or -1 gives the fallback. An empty list accepts no
    // index. The fallback itself is not checked.
    return index >= 0 && index < combo->count() ? index : fallback;
}

// Rows follow the order of ResizeQualities, so a row number is also an index into that table.
// Clearing drops the current choice, so the caller has to select a row again.
void FillQualities(QComboBox* combo)
{
    combo->clear();
    for (const TResizeQuality& quality : ResizeQualities)
        combo->addItem(QString::fromLatin1(quality.Name));
}

} // namespace

TfrmOption::TfrmOption(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName("frmOption");
    setWindowTitle("Options");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);
    BuildQualityGroup();
    BuildPathGroup();
    BuildPriorityGroup();
    BuildLanguageGroup();
    // The groups must already have their own layouts here, which the four build methods create.
    for (QGroupBox* group : {GroupBox1, GroupBox2, GroupBox3, GroupBox4}) {
        group->layout()->setContentsMargins(8, 4, 8, 6);
        group->layout()->setSpacing(4);
        layout->addWidget(group);
    }
    // Takes up the spare height when the minimum size exceeds what the texts need, keeping the
    // groups together at the top and the buttons at the bottom.
    layout->addStretch(1);
    BuildButtons();
    FitToTexts();
}

void TfrmOption::BuildQualityGroup()
{
    GroupBox1 = Named(new QGroupBox(" Miniatures ", this), "GroupBox1");
    auto* grid = new QGridLayout(GroupBox1);
    Label1 = Named(new QLabel("Qualité des miniatures en pour l'affichage : ", GroupBox1), "Label1");
    Label2 = Named(new QLabel("Qualité des miniatures pour la création : ", GroupBox1), "Label2");
    OutQ = NewList(GroupBox1, "OutQ");
    SavQ = NewList(GroupBox1, "SavQ");
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(OutQ, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(SavQ, 1, 1);
    ThumbnailCache = Named(new QCheckBox("Garder les miniatures entre les visites", GroupBox1), "ThumbnailCache");
    grid->addWidget(ThumbnailCache, 3, 0, 1, 2);
    AutoRotate = Named(new QCheckBox("Redresser les photos selon leur orientation EXIF", GroupBox1), "AutoRotate");
    grid->addWidget(AutoRotate, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    FillQualities(OutQ);
    FillQualities(SavQ);
}

void TfrmOption::BuildPathGroup()
{
    GroupBox2 = Named(new QGroupBox(" Chemin ", this), "GroupBox2");
    auto* column = new QVBoxLayout(GroupBox2);
    Label3 = Named(new QLabel("Nom du sous-dossier de sortie par défault :", GroupBox2), "Label3");
    SavDir = Named(new QLineEdit("thumbnail", GroupBox2), "SavDir");
    column->addWidget(Label3);
    column->addWidget(SavDir);
}

void TfrmOption::BuildPriorityGroup()
{
    GroupBox3 = Named(new QGroupBox(" Priorité ", this), "GroupBox3");
    auto* column = new QVBoxLayout(GroupBox3);
    Label4 = Named(new QLabel("Priorité du thread de l'affichage des miniatures :", GroupBox3), "Label4");
    ThreadPriority = NewList(GroupBox3, "ThreadPriority");
    // The row number is what gets stored, from 0 for "Minimum" to 6 for "Temps réel", with
    // "Normal" as 3. Reordering or inserting entries would change the meaning of saved settings.
    ThreadPriority->addItems({"Minimum", "Trés faible", "Faible", "Normal", "Haut", "Trés haut", "Temps réel"});
    column->addWidget(Label4);
    column->addWidget(ThreadPriority, 0, Qt::AlignLeft);
}

void TfrmOption::BuildLanguageGroup()
{
    GroupBox4 = Named(new QGroupBox(" Langue ", this), "GroupBox4");
    auto* column = new QVBoxLayout(GroupBox4);
    Language = NewList(GroupBox4, "Language");
    Language->setMinimumWidth(150);
    column->addWidget(Language, 0, Qt::AlignLeft);
}

void TfrmOption::BuildButtons()
{
    Ok = Named(new QPushButton("&Ok", this), "Ok");
    Cancel = Named(new QPushButton("&Cancel", this), "Cancel");
    Ok->setDefault(true);
    // Keeps Cancel from becoming the default button when it gets the focus, so Ok keeps that role.
    Cancel->setAutoDefault(false);
    connect(Ok, &QPushButton::clicked, this, [this] { OkClick(); });
    // Escape and the close box also cancel, as QDialog does by itself.
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(Ok);
    row->addWidget(Cancel);
    // The cast relies on the constructor having installed a QVBoxLayout before calling this
    // method.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

// 369 x 311, the size the four groups were laid out for with the French texts, or larger when a
// language's texts need more room.
void TfrmOption::FitToTexts()
{
    // Brings the layout up to date with changed texts and lists before its size hint is read.
    // Width and height are compared separately: a hint of 400 x 290 gives 400 x 311.
    layout()->activate();
    setFixedSize(layout()->sizeHint().expandedTo(QSize(ClientWidth, ClientHeight)));
}

void TfrmOption::FormShow(const TProgramOptions& current)
{
    FillQualities(OutQ);
    FillQualities(SavQ);
    OutQ->setCurrentIndex(RowOrDefault(OutQ, current.OutQ, Defaults.OutQ));
    SavQ->setCurrentIndex(RowOrDefault(SavQ, current.SavQ, Defaults.SavQ));
    SavDir->setText(current.SavDir);
    ThumbnailCache->setChecked(current.ThumbnailCache);
    AutoRotate->setChecked(current.AutoRotate);
    ThreadPriority->setCurrentIndex(RowOrDefault(ThreadPriority, current.OutPriority, Defaults.OutPriority));
    Language->clear();
    for (const QString& file : ListLanguageFiles())
        Language->addItem(LanguageName(file));
    // Qt selects row 0 when the first entry enters an empty list, so -1 has to be set explicitly
    // to show no choice. With three languages, a stored 5 ends up as -1, and Values then returns
    // -1.
    Language->setCurrentIndex(RowOrDefault(Language, current.Language, -1));
    FitToTexts();
}

// Reads the controls as they stand, without checks: a list with no selection gives -1, and the
// folder name is returned exactly as typed.
TProgramOptions TfrmOption::Values() const
{
    TProgramOptions values;
    values.OutQ = OutQ->currentIndex();
    values.SavQ = SavQ->currentIndex();
    values.SavDir = SavDir->text();
    values.OutPriority = ThreadPriority->currentIndex();
    values.Language = Language->currentIndex();
    values.ThumbnailCache = ThumbnailCache->isChecked();
    values.AutoRotate = AutoRotate->isChecked();
    return values;
}

void TfrmOption::OkClick()
{
    const TProgramOptions values = Values();
    try {
        // Opened inside the try block, so an exception while opening the file is handled like one
        // while writing it.
        TMemIniFile ini(SettingsFilePath());
        ini.WriteInteger("Options", "OutQ", values.OutQ);
        ini.WriteInteger("Options", "SavQ", values.SavQ);
        ini.WriteString("Options", "SavDir", values.SavDir);
        ini.WriteInteger("Options", "OutPriority", values.OutPriority);
        ini.WriteInteger("Options", "Language", values.Language);
        ini.WriteBool("Options", "ThumbnailCache", values.ThumbnailCache);
        ini.WriteBool("Options", "AutoRotate", values.AutoRotate);
        ini.UpdateFile();
    } catch (const std::exception&) {
        // Nothing is reported about the settings file; the values stay in
        // force for this run.
    }
    // Reached after a failed save too, so the dialog still closes as accepted and its values can
    // be taken over.
    accept();
}

// Spontaneous show events come from the window system, for instance on restoring a minimized
// window; skipping them leaves the dialog where the user moved it. For a 369 x 311 dialog on a
// 1920 x 1040 area starting at 0,0, the centres are 184,155 and 959,519, so it moves to 775,364.
void TfrmOption::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the screen rather than over the main window.
    if (!event->spontaneous())
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
}
