/*
 * Builds the encoder options dialog from one panel per format, stacked in the same place, and a
 * metadata frame shared by them. On showing, FormShow loads SaveOptions into the controls and then
 * records what the controls hold. An OK handler copies controls into SaveOptions and StoreOptions
 * writes them to the settings file, while Cancel puts the recorded values back into the controls.
 * CurrentSaveOptions reads the controls directly, so they are state in their own right and not
 * just a view of SaveOptions.
 */
#include "batch/ui/OptionsThumbs.h"

#include "widgets/AppPaths.h"
#include "widgets/Controls.h"
#include "batch/ui/MyTrackBar.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace {

constexpr int ClientWidth = 297, ClientHeight = 205;
// 205 - 31 = 174: a button 25 high ends at 199, 6 pixels above the bottom edge.
constexpr int ButtonTop = ClientHeight - 31;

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
    // The panels come before ValueHint, whose parent is barQuality. BuildJpegPanel already changes
    // a slider's value, which calls ShowValueHint while there is no label yet; that call returns
    // early because no slider is visible during construction.
    BuildJpegPanel();
    BuildPngPanel();
    BuildMetadataPanel();
    BuildWebpPanel();
    BuildAvifPanel();
    // Qt::ToolTip makes the label a window of its own, so it can stand outside the slider although
    // the slider owns it.
    ValueHint = new QLabel(barQuality, Qt::ToolTip);
    ValueHint->setObjectName(QStringLiteral("ValueHint"));
    ValueHint->setAlignment(Qt::AlignCenter);
    ValueHint->setFrameShape(QFrame::Box);
    ValueHint->setAutoFillBackground(true);
    ValueHint->setPalette(QPalette(QColor(255, 255, 225)));
}

QFrame* TfrmOptions::NewPanel(const char* name)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(0, 0, ClientWidth, ClientHeight);
    // An explicit hide keeps the panel hidden when the dialog shows its children. ShownOk and
    // ShownCancel depend on this flag to tell which panel is in use.
    panel->hide();
    return panel;
}

QPushButton* TfrmOptions::NewButton(QWidget* parent, const char* name, const QString& text, int left)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // The callers pass 128 for OK and 216 for Cancel: OK ends at 203, Cancel at 291, 6 pixels from
    // the right edge of 297.
    button->setGeometry(left, ButtonTop, 75, 25);
    return button;
}

void TfrmOptions::BuildJpegPanel()
{
    pJPG = NewPanel("pJPG");
    Label1 = NewTextControl<QLabel>(pJPG, "Label1", QStringLiteral("Meilleure"), 16, 16);
    Label2 = NewTextControl<QLabel>(pJPG, "Label2", QStringLiteral("Compression"), 8, 32);
    Label3 = NewTextControl<QLabel>(pJPG, "Label3", QStringLiteral("Meilleure"), 240, 16);
    Label4 = NewTextControl<QLabel>(pJPG, "Label4", QStringLiteral("Qualité"), 240, 32);
    barQuality = NewBar(pJPG, "barQuality", 80, 16, 100, 10);
    barQuality->setValue(100);
    // The slider was set to 100 before this label and its connection existed, so the label has to
    // start with the same text itself.
    QualityValue = Named(new QLabel(QStringLiteral("100"), pJPG), "QualityValue");
    QualityValue->setGeometry(80, 49, 150, 14);
    QualityValue->setAlignment(Qt::AlignCenter);
    connect(barQuality, &QSlider::valueChanged, QualityValue, [this](int value) {
        QualityValue->setText(QString::number(value));
    });
    chkProgresive = NewTextControl<QCheckBox>(pJPG, "chkProgresive", QStringLiteral("Progressif"), 24, 64);
    Button1 = NewButton(pJPG, "Button1", QStringLiteral("&Ok"), 128);
    Button2 = NewButton(pJPG, "Button2", QStringLiteral("&Cancel"), 216);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TfrmOptions::BuildPngPanel()
{
    pPNG = NewPanel("pPNG");
    chkEntrlaced = NewTextControl<QCheckBox>(pPNG, "chkEntrlaced", QStringLiteral("Entrelacé"), 112, 24);
    // Here Button4 is OK and Button3 is Cancel, the reverse of the numbering in the other panels.
    // ShownOk and ShownCancel count on it.
    Button4 = NewButton(pPNG, "Button4", QStringLiteral("&Ok"), 128);
    Button3 = NewButton(pPNG, "Button3", QStringLiteral("&Cancel"), 216);
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

// Above both panels, between their own controls and their buttons.
void TfrmOptions::BuildMetadataPanel()
{
    // A child of the dialog and not of a panel, so one set of controls serves whichever panel is
    // on show. As a sibling of the panels it can be covered by them; FormShow raises it.
    pMeta = Named(new QFrame(this), "pMeta");
    // The height is 174 - 90 = 84, so the frame ends at 170, 4 pixels above the buttons.
    pMeta->setGeometry(2, 86, ClientWidth - 4, ButtonTop - 90);
    Label5 = NewTextControl<QLabel>(pMeta, "Label5", QStringLiteral("Métadonnées :"), 14, 8);
    cbMetadata = Named(new QComboBox(pMeta), "cbMetadata");
    // The order is tied to the numbers of TMetadataChoice: FormShow turns the enum into an index
    // and TakeMetadataControls turns the index back. Reordering or inserting an entry here alone
    // would change what is stored.
    cbMetadata->addItems({QStringLiteral("Aucune"), QStringLiteral("Auteur et droits"), QStringLiteral("Toutes")});
    cbMetadata->setGeometry(110, 4, 170, 22);
    chkKeepLocation = NewTextControl<QCheckBox>(pMeta, "chkKeepLocation", QStringLiteral("Garder le lieu (GPS)"), 22, 32);
    chkKeepProfile =
        NewTextControl<QCheckBox>(pMeta, "chkKeepProfile", QStringLiteral("Garder le profil de couleurs"), 22, 54);
    // Adding the entries has already selected the first one, before the connection below exists,
    // so the starting state is set by hand.
    chkKeepLocation->setEnabled(false);
    // The location only ever leaves with every metadata.
    connect(cbMetadata, &QComboBox::currentIndexChanged, this,
            [this](int index) { chkKeepLocation->setEnabled(index == int(TMetadataChoice::All)); });
}

void TfrmOptions::TakeMetadataControls(TSaveOptions& options) const
{
    options.Metadata = MetadataChoiceFromInt(cbMetadata->currentIndex());
    // A disabled box keeps its tick, so KeepLocation can be true beside a choice other than All;
    // read it together with Metadata.
    options.KeepLocation = chkKeepLocation->isChecked();
    options.KeepProfile = chkKeepProfile->isChecked();
}

void TfrmOptions::BuildWebpPanel()
{
    pWebP = NewPanel("pWebP");
    LabelW1 = NewTextControl<QLabel>(pWebP, "LabelW1", QStringLiteral("Compression"), 8, 24);
    LabelW2 = NewTextControl<QLabel>(pWebP, "LabelW2", QStringLiteral("Qualité"), 240, 24);
    barWebpQuality = NewBar(pWebP, "barWebpQuality", 80, 16, 100, 10);
    chkLossless = NewTextControl<QCheckBox>(pWebP, "chkLossless", QStringLiteral("Sans perte"), 24, 64);
    Button5 = NewButton(pWebP, "Button5", QStringLiteral("&Ok"), 128);
    Button6 = NewButton(pWebP, "Button6", QStringLiteral("&Cancel"), 216);
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    // Cancel needs no handler of its own here, since Button2Click restores the controls of all
    // panels.
    connect(Button6, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TfrmOptions::BuildAvifPanel()
{
    pAVIF = NewPanel("pAVIF");
    LabelA1 = NewTextControl<QLabel>(pAVIF, "LabelA1", QStringLiteral("Compression"), 8, 12);
    LabelA2 = NewTextControl<QLabel>(pAVIF, "LabelA2", QStringLiteral("Qualité"), 240, 12);
    barAvifQuality = NewBar(pAVIF, "barAvifQuality", 80, 4, 100, 10);
    LabelA3 = NewTextControl<QLabel>(pAVIF, "LabelA3", QStringLiteral("Lent"), 8, 58);
    LabelA4 = NewTextControl<QLabel>(pAVIF, "LabelA4", QStringLiteral("Rapide"), 240, 58);
    // The two sliders take rows 4 to 36 and 50 to 82, which just clears the metadata frame
    // starting at 86. The speed has ten steps, 0 to 9, with a tick for each.
    barAvifSpeed = NewBar(pAVIF, "barAvifSpeed", 80, 50, 9, 1);
    Button7 = NewButton(pAVIF, "Button7", QStringLiteral("&Ok"), 128);
    Button8 = NewButton(pAVIF, "Button8", QStringLiteral("&Cancel"), 216);
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Button8, &QPushButton::clicked, this, [this] { Button2Click(); });
}

// A slider whose value shows above its thumb while it is dragged or moved.
TMyTrackBar* TfrmOptions::NewBar(QWidget* parent, const char* name, int left, int top, int maximum, int tick)
{
    auto* bar = new TMyTrackBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setGeometry(left, top, 150, 33);
    bar->setRange(0, maximum);
    bar->setTickInterval(tick);
    bar->setTickPosition(QSlider::TicksAbove);
    // Runs for changes made by code as well as by the user, so setValue on a visible slider also
    // brings up the hint.
    connect(bar, &QSlider::valueChanged, this, [this, bar] { ShowValueHint(bar); });
    // A press need not change the value, so valueChanged alone would not show the hint at the
    // start of a drag.
    bar->OnMouseDown = [this](TMyTrackBar* pressed, QMouseEvent*) { ShowValueHint(pressed); };
    bar->OnMouseUp = [this](TMyTrackBar*, QMouseEvent*) { ValueHint->hide(); };
    return bar;
}

// Reads the controls of every panel, shown or not, into a fresh TSaveOptions. SaveOptions is
// neither read nor changed, so this also works while it is null.
TSaveOptions TfrmOptions::CurrentSaveOptions() const
{
    TSaveOptions options;
    options.JpgQuality = barQuality->value();
    options.JpgPEncoding = chkProgresive->isChecked();
    options.PNGEntrlaced = chkEntrlaced->isChecked();
    TakeMetadataControls(options);
    options.WebpQuality = barWebpQuality->value();
    options.WebpLossless = chkLossless->isChecked();
    options.AvifQuality = barAvifQuality->value();
    options.AvifSpeed = barAvifSpeed->value();
    return options;
}

QPushButton* TfrmOptions::ShownOk() const
{
    // isHidden tells a panel's own flag, whether or not the dialog is on screen. PNG is the
    // fallback when none of the other three is showing.
    return !pJPG->isHidden() ? Button1 : !pWebP->isHidden() ? Button5 : !pAVIF->isHidden() ? Button7 : Button4;
}

QPushButton* TfrmOptions::ShownCancel() const
{
    // Must test the panels in the same order as ShownOk, so that Enter and Escape act on the same
    // panel.
    return !pJPG->isHidden() ? Button2 : !pWebP->isHidden() ? Button6 : !pAVIF->isHidden() ? Button8 : Button3;
}

void TfrmOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the screen rather than on the window that opens it.
    if (const QScreen* shownOn = screen())
        move(shownOn->availableGeometry().center() - rect().center());
    // With SaveOptions set, each show event reloads the controls, replacing edits that were left
    // in them by the close box.
    FormShow();
}

void TfrmOptions::FormShow()
{
    // Only the OK of the panel on show may be the default button, otherwise Enter would be aimed
    // at a hidden panel's button.
    for (QPushButton* ok : {Button1, Button4, Button5, Button7})
        ok->setDefault(ok == ShownOk());
    // Without SaveOptions the controls stay as they are, and the values recorded below are simply
    // those.
    if (SaveOptions) {
        SaveOptions->LoadFromIni(SettingsFilePath(), IniSection);
        // Clamped in the options too, so the PNG panel's OK writes what the slider shows.
        SaveOptions->JpgQuality = std::clamp(SaveOptions->JpgQuality, 0, 100);
        chkProgresive->setChecked(SaveOptions->JpgPEncoding);
        barQuality->setValue(SaveOptions->JpgQuality);
        chkEntrlaced->setChecked(SaveOptions->PNGEntrlaced);
        // A change of index also runs the connection that enables or disables the location box.
        cbMetadata->setCurrentIndex(int(SaveOptions->Metadata));
        chkKeepLocation->setChecked(SaveOptions->KeepLocation);
        chkKeepProfile->setChecked(SaveOptions->KeepProfile);
        barWebpQuality->setValue(std::clamp(SaveOptions->WebpQuality, 0, 100));
        chkLossless->setChecked(SaveOptions->WebpLossless);
        barAvifQuality->setValue(std::clamp(SaveOptions->AvifQuality, 0, 100));
        // A stored speed of 12 shows as 9, the top of the slider.
        barAvifSpeed->setValue(std::clamp(SaveOptions->AvifSpeed, 0, 9));
    }
    // The WebP and AVIF panels are created after this frame and so lie above it; without the raise
    // they would cover it.
    pMeta->raise();
    // Recorded from the controls after loading and clamping, so Cancel returns to exactly what was
    // shown. Taking these before the load would restore the previous showing's values.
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

void TfrmOptions::barQualityChange()
{
    QualityValue->setText(QString::number(barQuality->value()));
    ShowValueHint(barQuality);
}

void TfrmOptions::ShowValueHint(TMyTrackBar* bar)
{
    // Only a slider on screen has a thumb to point at.
    if (!bar->isVisible())
        return;
    // Global coordinates, because the hint is a separate window. For a thumb corner at (500, 300)
    // the hint covers x 490 to 519 and y 280 to 294, leaving a small gap above the thumb.
    const QPoint corner = bar->mapToGlobal(bar->GetThumbRect().topLeft());
    ValueHint->setText(QString::number(bar->value()));
    ValueHint->setGeometry(corner.x() - 10, corner.y() - 20, 30, 15);
    ValueHint->show();
}

void TfrmOptions::Button1Click()
{
    // Only this panel's fields and the metadata are copied. The PNG, WebP and AVIF fields keep
    // what FormShow loaded.
    if (SaveOptions) {
        SaveOptions->JpgQuality = barQuality->value();
        SaveOptions->JpgPEncoding = chkProgresive->isChecked();
        TakeMetadataControls(*SaveOptions);
    }
    StoreOptions();
}

void TfrmOptions::Button4Click()
{
    if (SaveOptions) {
        SaveOptions->PNGEntrlaced = chkEntrlaced->isChecked();
        TakeMetadataControls(*SaveOptions);
    }
    StoreOptions();
}

void TfrmOptions::Button5Click()
{
    if (SaveOptions) {
        SaveOptions->WebpQuality = barWebpQuality->value();
        SaveOptions->WebpLossless = chkLossless->isChecked();
    }
    StoreOptions();
}

void TfrmOptions::Button7Click()
{
    if (SaveOptions) {
        SaveOptions->AvifQuality = barAvifQuality->value();
        SaveOptions->AvifSpeed = barAvifSpeed->value();
    }
    StoreOptions();
}

void TfrmOptions::StoreOptions()
{
    // Every panel writes all the keys; the values of the other panels are
    // those loaded when the dialog was shown.
    if (SaveOptions)
        SaveOptions->SaveToIni(SettingsFilePath(), IniSection);
    ValueHint->hide();
    // Closes the dialog as accepted even when SaveOptions is null and nothing was stored.
    done(QDialog::Accepted);
}

// Restores the controls of all panels, because CurrentSaveOptions reads them after the dialog has
// closed. A quality shown as 85 and dragged to 40 goes back to 85; SaveOptions and the settings
// file are not written.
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
    // Has to follow the setValue calls: restoring a visible slider fires valueChanged, which would
    // show the hint again.
    ValueHint->hide();
    done(QDialog::Rejected);
}

// The close box runs neither button: the controls keep what the user set.
void TfrmOptions::closeEvent(QCloseEvent* event)
{
    ValueHint->hide();
    QDialog::closeEvent(event);
}

// Escape is the visible panel's Cancel, which gives back the shown values.
void TfrmOptions::keyPressEvent(QKeyEvent* event)
{
    // QDialog's own Escape handling rejects the dialog without restoring the controls, so the key
    // is taken here first.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ShownCancel()->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
