/*
 * Edits the save settings of four picture formats in one fixed-size window, with a full-size panel
 * per format and a metadata block shared by them. A static table describes the panels, and its
 * pointers to members let one routine build and wire them all. ExecFor chooses the panel and lends
 * a local options object to the modal loop; showing the dialog loads the section into the controls
 * and notes their values. OK writes the options back to the section, Cancel restores the noted
 * values. The controls outlive each showing, and CurrentSaveOptions reads them directly.
 */
#include "batch/ui/FormatOptionsDialog.h"

#include "widgets/AppPaths.h"
#include "widgets/Controls.h"
#include "batch/ui/HintSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr int ClientWidth = 297, ClientHeight = 205;
// 205 - 31 = 174, so the buttons, 25 pixels high, end at 199, six above the bottom edge.
constexpr int ButtonTop = ClientHeight - 31;
// A slider: its value above the thumb, the track, the ticks below.
constexpr int BarLeft = 80, BarWidth = 150, BarHeight = 40;

}  // namespace

// What one format's panel holds: labels, sliders (all of one size at the same
// left), at most one check box, and its OK and Cancel buttons.
struct TOptionsPanel {
    struct Text {
        const char* Name;
        const char* Caption;
        int Left, Top;
    };
    struct Label {
        Text What;
        // Says which field of the dialog receives the built label. The table is shared and holds
        // no widget, only the place to store one.
        QLabel* TfrmOptions::*Member;
    };
    // Sliders start at 0, so a Maximum of 9 gives the ten positions 0 to 9.
    struct Bar {
        const char* Name;
        int Top, Maximum, Tick;
        TMyTrackBar* TfrmOptions::*Member;
    };
    const char* Name;
    QFrame* TfrmOptions::*Panel;
    std::vector<Label> Labels;
    std::vector<Bar> Bars;
    // Read only when CheckMember is set; the AVIF row leaves it empty, with null text pointers.
    Text Check;
    QCheckBox* TfrmOptions::*CheckMember;  // null: no check box
    const char* OkName;
    QPushButton* TfrmOptions::*Ok;
    const char* CancelName;
    QPushButton* TfrmOptions::*Cancel;
    // Copies this panel's controls into the options.
    void (*Take)(const TfrmOptions& dialog, TSaveOptions& options);
};

namespace {

// The panels in the order of the format list (JPEG, PNG, WebP, AVIF).
const std::vector<TOptionsPanel>& OptionsPanels()
{
    using P = TfrmOptions;
    // Must stay static: each OK button's handler keeps a reference to its row for as long as the
    // dialog lives. The initialisers are positional, so a new field in TOptionsPanel has to be
    // added at the same place in every row.
    static const std::vector<TOptionsPanel> panels{
        {"pJPG", &P::pJPG,
         {{{"Label1", "Meilleure", 16, 16}, &P::Label1}, {{"Label2", "Compression", 8, 32}, &P::Label2},
          {{"Label3", "Meilleure", 240, 16}, &P::Label3}, {{"Label4", "Qualité", 240, 32}, &P::Label4}},
         {{"barQuality", 14, 100, 10, &P::barQuality}},
         {"chkProgresive", "Progressif", 24, 64}, &P::chkProgresive,
         "Button1", &P::Button1, "Button2", &P::Button2,
         [](const P& dialog, TSaveOptions& options) {
             options.JpgQuality = dialog.barQuality->value();
             options.JpgPEncoding = dialog.chkProgresive->isChecked();
         }},
        {"pPNG", &P::pPNG, {}, {},
         {"chkEntrlaced", "Entrelacé", 112, 24}, &P::chkEntrlaced,
         "Button4", &P::Button4, "Button3", &P::Button3,
         [](const P& dialog, TSaveOptions& options) { options.PNGEntrlaced = dialog.chkEntrlaced->isChecked(); }},
        {"pWebP", &P::pWebP,
         {{{"LabelW1", "Compression", 8, 24}, &P::LabelW1}, {{"LabelW2", "Qualité", 240, 24}, &P::LabelW2}},
         {{"barWebpQuality", 8, 100, 10, &P::barWebpQuality}},
         {"chkLossless", "Sans perte", 24, 64}, &P::chkLossless,
         "Button5", &P::Button5, "Button6", &P::Button6,
         [](const P& dialog, TSaveOptions& options) {
             options.WebpQuality = dialog.barWebpQuality->value();
             options.WebpLossless = dialog.chkLossless->isChecked();
         }},
        {"pAVIF", &P::pAVIF,
         {{{"LabelA1", "Compression", 8, 17}, &P::LabelA1}, {{"LabelA2", "Qualité", 240, 17}, &P::LabelA2},
          {{"LabelA3", "Lent", 8, 59}, &P::LabelA3}, {{"LabelA4", "Rapide", 240, 59}, &P::LabelA4}},
         {{"barAvifQuality", 0, 100, 10, &P::barAvifQuality}, {"barAvifSpeed", 42, 9, 1, &P::barAvifSpeed}},
         {}, nullptr,
         "Button7", &P::Button7, "Button8", &P::Button8,
         [](const P& dialog, TSaveOptions& options) {
             options.AvifQuality = dialog.barAvifQuality->value();
             options.AvifSpeed = dialog.barAvifSpeed->value();
         }},
    };
    return panels;
}

}  // namespace

TfrmOptions::TfrmOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    setFixedSize(ClientWidth, ClientHeight);
    for (const TOptionsPanel& panel : OptionsPanels())
        BuildPanel(panel);
    // Until a section is first loaded, CurrentSaveOptions takes the JPEG quality from this slider,
    // which would otherwise stand at 0.
    barQuality->setValue(100);
    BuildMetadataPanel();
}

QFrame* TfrmOptions::NewPanel(const char* name)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(0, 0, ClientWidth, ClientHeight);
    // Qt shows child widgets along with their dialog unless they were hidden explicitly.
    // ShownPanel also relies on this state to tell the chosen panel from the others.
    panel->hide();
    return panel;
}

QPushButton* TfrmOptions::NewButton(QWidget* parent, const char* name, const QString& text, int left)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, ButtonTop, 75, 25);
    return button;
}

// Builds one table row into widgets and stores each through its pointer to member. The spec must
// come from the static table, not from a temporary, since the OK handler captures it by reference.
void TfrmOptions::BuildPanel(const TOptionsPanel& spec)
{
    QFrame* panel = this->*spec.Panel = NewPanel(spec.Name);
    for (const auto& [text, member] : spec.Labels)
        this->*member = NewTextControl<QLabel>(panel, text.Name, QString::fromUtf8(text.Caption), text.Left, text.Top);
    for (const TOptionsPanel::Bar& bar : spec.Bars)
        this->*bar.Member = NewBar(panel, bar.Name, bar.Top, bar.Maximum, bar.Tick);
    if (spec.CheckMember)
        this->*spec.CheckMember = NewTextControl<QCheckBox>(panel, spec.Check.Name, QString::fromUtf8(spec.Check.Caption),
                                                            spec.Check.Left, spec.Check.Top);
    QPushButton* ok = this->*spec.Ok = NewButton(panel, spec.OkName, QStringLiteral("&Ok"), 128);
    QPushButton* cancel = this->*spec.Cancel = NewButton(panel, spec.CancelName, QStringLiteral("&Cancel"), 216);
    connect(ok, &QPushButton::clicked, this, [this, &spec] { OkClick(spec); });
    connect(cancel, &QPushButton::clicked, this, [this] { Button2Click(); });
}

// Above every panel, between its own controls and its buttons.
void TfrmOptions::BuildMetadataPanel()
{
    pMeta = Named(new QFrame(this), "pMeta");
    // The block spans 86 to 170: it starts below the AVIF speed slider, which ends at 42 + 40 =
    // 82, and stops four pixels above the buttons at 174.
    pMeta->setGeometry(2, 86, ClientWidth - 4, ButtonTop - 90);
    Label5 = NewTextControl<QLabel>(pMeta, "Label5", QStringLiteral("Métadonnées :"), 14, 8);
    cbMetadata = Named(new QComboBox(pMeta), "cbMetadata");
    // The order must match the numbers of TMetadataChoice, because the index is converted to that
    // type on reading and back from it on loading.
    cbMetadata->addItems({QStringLiteral("Aucune"), QStringLiteral("Auteur et droits"), QStringLiteral("Toutes")});
    cbMetadata->setGeometry(110, 4, 170, 22);
    chkKeepLocation = NewTextControl<QCheckBox>(pMeta, "chkKeepLocation", QStringLiteral("Garder le lieu (GPS)"), 22, 32);
    chkKeepProfile =
        NewTextControl<QCheckBox>(pMeta, "chkKeepProfile", QStringLiteral("Garder le profil de couleurs"), 22, 54);
    // Filling the list has already selected its first entry, before the connection below exists,
    // so the initial state is set by hand.
    chkKeepLocation->setEnabled(false);
    // The location only ever leaves with every metadata.
    connect(cbMetadata, &QComboBox::currentIndexChanged, this,
            [this](int index) { chkKeepLocation->setEnabled(index == int(TMetadataChoice::All)); });
}

// A disabled box still reports its tick, so the location choice survives a switch to another
// metadata entry.
void TfrmOptions::TakeMetadataControls(TSaveOptions& options) const
{
    options.Metadata = MetadataChoiceFromInt(cbMetadata->currentIndex());
    options.KeepLocation = chkKeepLocation->isChecked();
    options.KeepProfile = chkKeepProfile->isChecked();
}

TMyTrackBar* TfrmOptions::NewBar(QWidget* parent, const char* name, int top, int maximum, int tick)
{
    auto* bar = new TMyTrackBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setGeometry(BarLeft, top, BarWidth, BarHeight);
    bar->setRange(0, maximum);
    bar->setTickInterval(tick);
    bar->setTickPosition(QSlider::TicksBelow);
    return bar;
}

// Gathers the controls of all panels, hidden ones included, without touching the settings file.
// Each Take writes only its own format's fields, so the order of the panels does not matter.
TSaveOptions TfrmOptions::CurrentSaveOptions() const
{
    TSaveOptions options;
    for (const TOptionsPanel& panel : OptionsPanels())
        panel.Take(*this, options);
    TakeMetadataControls(options);
    return options;
}

// The panel on show; the PNG one, the plainest, when no other is.
const TOptionsPanel& TfrmOptions::ShownPanel() const
{
    const TOptionsPanel* png = nullptr;
    for (const TOptionsPanel& panel : OptionsPanels()) {
        // The PNG row is only remembered, as the fallback, so the table must always contain it.
        // isHidden tells whether the panel itself was hidden, whereas isVisible would also be
        // false while the dialog is closed.
        if (panel.Panel == &TfrmOptions::pPNG)
            png = &panel;
        else if (!(this->*panel.Panel)->isHidden())
            return panel;
    }
    return *png;
}

QPushButton* TfrmOptions::ShownOk() const
{
    return this->*ShownPanel().Ok;
}

QPushButton* TfrmOptions::ShownCancel() const
{
    return this->*ShownPanel().Cancel;
}

// Runs the dialog modally for one row of the format list. Row 4, for example, shows pWebP and
// hides the other three panels. A row without a panel, such as 1, or one out of range changes no
// panel, so the one chosen earlier stays, or none.
void TfrmOptions::ExecFor(int formatRow, const QString& section)
{
    // One panel per format that has settings (rows of the format list).
    const std::array<QFrame*, 6> panels{pJPG, nullptr, pPNG, nullptr, pWebP, pAVIF};
    if (formatRow >= 0 && formatRow < int(panels.size()) && panels[std::size_t(formatRow)])
        for (std::size_t row = 0; row < panels.size(); ++row)
            if (panels[row])
                panels[row]->setVisible(int(row) == formatRow);
    TSaveOptions saveOptions;
    // The pointer refers to a local object, valid only while exec runs. It and IniSection must be
    // set before exec, because the show event loads from them, and the pointer is cleared
    // afterwards so that later code finds null rather than a dead object.
    SaveOptions = &saveOptions;
    IniSection = section;
    exec();
    SaveOptions = nullptr;
}

void TfrmOptions::showEvent(QShowEvent* event)
{
    // Comes first because the base class may place the dialog over its parent, which would undo
    // the move below.
    QDialog::showEvent(event);
    // Centred on the screen rather than on the window that opens it.
    if (const QScreen* shownOn = screen())
        move(shownOn->availableGeometry().center() - rect().center());
    FormShow();
}

void TfrmOptions::FormShow()
{
    // Each panel has its own OK button, so Enter must be tied to the one on show.
    for (const TOptionsPanel& panel : OptionsPanels())
        (this->*panel.Ok)->setDefault(this->*panel.Ok == ShownOk());
    if (SaveOptions) {
        SaveOptions->LoadFromIni(SettingsFilePath(), IniSection);
        // Clamped in the options too, so the PNG panel's OK writes what the slider shows.
        SaveOptions->JpgQuality = std::clamp(SaveOptions->JpgQuality, 0, 100);
        chkProgresive->setChecked(SaveOptions->JpgPEncoding);
        barQuality->setValue(SaveOptions->JpgQuality);
        chkEntrlaced->setChecked(SaveOptions->PNGEntrlaced);
        // A change of index also fires the handler that enables or disables the location box, so
        // its state follows the loaded choice.
        cbMetadata->setCurrentIndex(int(SaveOptions->Metadata));
        chkKeepLocation->setChecked(SaveOptions->KeepLocation);
        chkKeepProfile->setChecked(SaveOptions->KeepProfile);
        barWebpQuality->setValue(std::clamp(SaveOptions->WebpQuality, 0, 100));
        chkLossless->setChecked(SaveOptions->WebpLossless);
        barAvifQuality->setValue(std::clamp(SaveOptions->AvifQuality, 0, 100));
        barAvifSpeed->setValue(std::clamp(SaveOptions->AvifSpeed, 0, 9));
    }
    // The format panels cover the whole client area, so the metadata block has to lie above them
    // to be seen and clicked.
    pMeta->raise();
    // The values for Cancel are read from the controls after loading, so they are what the user
    // sees, clamping included. Without SaveOptions they are simply what the controls already held.
    ShownMetadata = cbMetadata->currentIndex();
    ShownKeepLocation = chkKeepLocation->isChecked();
    ShownKeepProfile = chkKeepProfile->isChecked();
    ShownWebpQuality = barWebpQuality->value();
    ShownLossless = chkLossless->isChecked();
    ShownAvifQuality = barAvifQuality->value();
    ShownAvifSpeed = barAvifSpeed->value();
    ShownInterlaced = chkEntrlaced->isChecked();
    ShownQuality = barQuality->value();
    ShownProgressive = chkProgresive->isChecked();
}

// A panel's OK takes its own controls and the metadata ones; the values of the
// other panels stay as loaded when the dialog was shown.
void TfrmOptions::OkClick(const TOptionsPanel& panel)
{
    if (SaveOptions) {
        panel.Take(*this, *SaveOptions);
        TakeMetadataControls(*SaveOptions);
    }
    StoreOptions();
}

void TfrmOptions::StoreOptions()
{
    // Every panel writes all the keys; the values of the other panels are
    // those loaded when the dialog was shown.
    if (SaveOptions)
        SaveOptions->SaveToIni(SettingsFilePath(), IniSection);
    // Ends the modal loop, after which ExecFor drops its options; the save therefore has to come
    // before it.
    done(QDialog::Accepted);
}

// Puts back the values noted by FormShow. Closing alone would not do, since the controls keep
// their state and CurrentSaveOptions would return the abandoned edits. A new control needs a noted
// value in FormShow and its restoring line here.
void TfrmOptions::Button2Click()
{
    chkEntrlaced->setChecked(ShownInterlaced);
    barQuality->setValue(ShownQuality);
    chkProgresive->setChecked(ShownProgressive);
    cbMetadata->setCurrentIndex(ShownMetadata);
    chkKeepLocation->setChecked(ShownKeepLocation);
    chkKeepProfile->setChecked(ShownKeepProfile);
    barWebpQuality->setValue(ShownWebpQuality);
    chkLossless->setChecked(ShownLossless);
    barAvifQuality->setValue(ShownAvifQuality);
    barAvifSpeed->setValue(ShownAvifSpeed);
    done(QDialog::Rejected);
}

// Escape is the visible panel's Cancel, which gives back the shown values.
void TfrmOptions::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Clicking the button runs Button2Click, whereas the base class would reject the dialog
        // without restoring the controls. Escape with a modifier still goes to the base class.
        ShownCancel()->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
