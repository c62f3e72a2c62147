#include "OptionsThumbs.h"

#include "AppPaths.h"
#include "Controls.h"
#include "MyTrackBar.h"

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
    BuildJpegPanel();
    BuildPngPanel();
    BuildMetadataPanel();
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

void TfrmOptions::BuildJpegPanel()
{
    pJPG = NewPanel("pJPG");
    Label1 = NewTextControl<QLabel>(pJPG, "Label1", QStringLiteral("Meilleure"), 16, 16);
    Label2 = NewTextControl<QLabel>(pJPG, "Label2", QStringLiteral("Compression"), 8, 32);
    Label3 = NewTextControl<QLabel>(pJPG, "Label3", QStringLiteral("Meilleure"), 240, 16);
    Label4 = NewTextControl<QLabel>(pJPG, "Label4", QStringLiteral("Qualité"), 240, 32);
    barQuality = new TMyTrackBar(pJPG);
    barQuality->setObjectName(QStringLiteral("barQuality"));
    barQuality->setGeometry(80, 16, 150, 33);
    barQuality->setRange(0, 100);
    barQuality->setValue(100);
    barQuality->setTickInterval(10);
    barQuality->setTickPosition(QSlider::TicksAbove);
    chkProgresive = NewTextControl<QCheckBox>(pJPG, "chkProgresive", QStringLiteral("Progressif"), 24, 64);
    Button1 = NewButton(pJPG, "Button1", QStringLiteral("&Ok"), 128);
    Button2 = NewButton(pJPG, "Button2", QStringLiteral("&Cancel"), 216);
    connect(barQuality, &QSlider::valueChanged, this, [this] { barQualityChange(); });
    barQuality->OnMouseDown = [this](TMyTrackBar*, QMouseEvent*) { ShowValueHint(); };
    barQuality->OnMouseUp = [this](TMyTrackBar*, QMouseEvent*) { ValueHint->hide(); };
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TfrmOptions::BuildPngPanel()
{
    pPNG = NewPanel("pPNG");
    chkEntrlaced = NewTextControl<QCheckBox>(pPNG, "chkEntrlaced", QStringLiteral("Entrelacé"), 112, 24);
    Button4 = NewButton(pPNG, "Button4", QStringLiteral("&Ok"), 128);
    Button3 = NewButton(pPNG, "Button3", QStringLiteral("&Cancel"), 216);
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

// Above both panels, between their own controls and their buttons.
void TfrmOptions::BuildMetadataPanel()
{
    pMeta = Named(new QFrame(this), "pMeta");
    pMeta->setGeometry(2, 86, ClientWidth - 4, ButtonTop - 90);
    Label5 = NewTextControl<QLabel>(pMeta, "Label5", QStringLiteral("Métadonnées :"), 14, 8);
    cbMetadata = Named(new QComboBox(pMeta), "cbMetadata");
    cbMetadata->addItems({QStringLiteral("Aucune"), QStringLiteral("Auteur et droits"), QStringLiteral("Toutes")});
    cbMetadata->setGeometry(110, 4, 170, 22);
    chkKeepLocation = NewTextControl<QCheckBox>(pMeta, "chkKeepLocation", QStringLiteral("Garder le lieu (GPS)"), 22, 32);
    chkKeepProfile =
        NewTextControl<QCheckBox>(pMeta, "chkKeepProfile", QStringLiteral("Garder le profil de couleurs"), 22, 54);
    chkKeepLocation->setEnabled(false);
    // The location only ever leaves with every metadata.
    connect(cbMetadata, &QComboBox::currentIndexChanged, this,
            [this](int index) { chkKeepLocation->setEnabled(index == int(TMetadataChoice::All)); });
}

void TfrmOptions::TakeMetadataControls(TSaveOptions& options) const
{
    options.Metadata = MetadataChoiceFromInt(cbMetadata->currentIndex());
    options.KeepLocation = chkKeepLocation->isChecked();
    options.KeepProfile = chkKeepProfile->isChecked();
}

TSaveOptions TfrmOptions::CurrentSaveOptions() const
{
    TSaveOptions options;
    options.JpgQuality = barQuality->value();
    options.JpgPEncoding = chkProgresive->isChecked();
    options.PNGEntrlaced = chkEntrlaced->isChecked();
    TakeMetadataControls(options);
    return options;
}

bool TfrmOptions::JpegShown() const { return !pJPG->isHidden(); }

void TfrmOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the screen rather than on the window that opens it.
    if (const QScreen* shownOn = screen())
        move(shownOn->availableGeometry().center() - rect().center());
    FormShow();
}

void TfrmOptions::FormShow()
{
    Button1->setDefault(JpegShown());
    Button4->setDefault(!JpegShown());
    if (SaveOptions) {
        SaveOptions->LoadFromIni(SettingsFilePath(), IniSection);
        // Clamped in the options too, so the PNG panel's OK writes what the slider shows.
        SaveOptions->JpgQuality = std::clamp(SaveOptions->JpgQuality, 0, 100);
        chkProgresive->setChecked(SaveOptions->JpgPEncoding);
        barQuality->setValue(SaveOptions->JpgQuality);
        chkEntrlaced->setChecked(SaveOptions->PNGEntrlaced);
        cbMetadata->setCurrentIndex(int(SaveOptions->Metadata));
        chkKeepLocation->setChecked(SaveOptions->KeepLocation);
        chkKeepProfile->setChecked(SaveOptions->KeepProfile);
    }
    pMeta->raise();
    ShownMetadata = cbMetadata->currentIndex();
    ShownKeepLocation = chkKeepLocation->isChecked();
    ShownKeepProfile = chkKeepProfile->isChecked();
    ShownInterlaced = chkEntrlaced->isChecked();
    ShownQuality = barQuality->value();
    ShownProgressive = chkProgresive->isChecked();
}

void TfrmOptions::barQualityChange() { ShowValueHint(); }

void TfrmOptions::ShowValueHint()
{
    // Only a slider on screen has a thumb to point at.
    if (!barQuality->isVisible())
        return;
    const QPoint corner = barQuality->mapToGlobal(barQuality->GetThumbRect().topLeft());
    ValueHint->setText(QString::number(barQuality->value()));
    ValueHint->setGeometry(corner.x() - 10, corner.y() - 20, 30, 15);
    ValueHint->show();
}

void TfrmOptions::Button1Click()
{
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

void TfrmOptions::StoreOptions()
{
    // Both panels write every key; the values of the other panel are those
    // loaded when the dialog was shown.
    if (SaveOptions)
        SaveOptions->SaveToIni(SettingsFilePath(), IniSection);
    ValueHint->hide();
    done(QDialog::Accepted);
}

void TfrmOptions::Button2Click()
{
    chkEntrlaced->setChecked(ShownInterlaced);
    barQuality->setValue(ShownQuality);
    chkProgresive->setChecked(ShownProgressive);
    cbMetadata->setCurrentIndex(ShownMetadata);
    chkKeepLocation->setChecked(ShownKeepLocation);
    chkKeepProfile->setChecked(ShownKeepProfile);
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
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        (JpegShown() ? Button2 : Button3)->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
