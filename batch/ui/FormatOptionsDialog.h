// The format options dialog: JPEG quality and progressive encoding, PNG
// interlacing, WebP quality and lossless coding, or AVIF quality and speed,
// and for all what written pictures keep of their source's metadata and colour
// profile, of one batch mode, kept in that mode's section of the settings
// file. Its controls keep their values between showings (the close box runs
// neither button: they keep what the user set); the thumbnail and resize runs
// take their encoder settings from them. Each slider shows its own value.
#pragma once

#include "imaging/formats/SaveOptions.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class TMyTrackBar;
struct TOptionsPanel;

class TfrmOptions : public QDialog {
public:
    explicit TfrmOptions(QWidget* parent = nullptr);

    // Handed in by the batch dialog for one showing; null before the first.
    TSaveOptions* SaveOptions = nullptr;
    QString IniSection;
    int ShownQuality = 100;
    bool ShownProgressive = false;
    bool ShownInterlaced = false;
    int ShownMetadata = 0;
    bool ShownKeepLocation = false;
    bool ShownKeepProfile = false;
    int ShownWebpQuality = 80;
    bool ShownLossless = false;
    int ShownAvifQuality = 60;
    int ShownAvifSpeed = 6;

    QFrame* pJPG = nullptr;
    QFrame* pPNG = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    TMyTrackBar* barQuality = nullptr;
    QCheckBox* chkProgresive = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    QCheckBox* chkEntrlaced = nullptr;
    QPushButton *Button3 = nullptr, *Button4 = nullptr;
    // Shown with every panel: the metadata choice and the two keep flags.
    QFrame* pMeta = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* cbMetadata = nullptr;
    QCheckBox* chkKeepLocation = nullptr;
    QCheckBox* chkKeepProfile = nullptr;
    QFrame* pWebP = nullptr;
    QLabel *LabelW1 = nullptr, *LabelW2 = nullptr;
    TMyTrackBar* barWebpQuality = nullptr;
    QCheckBox* chkLossless = nullptr;
    QPushButton *Button5 = nullptr, *Button6 = nullptr;
    QFrame* pAVIF = nullptr;
    QLabel *LabelA1 = nullptr, *LabelA2 = nullptr, *LabelA3 = nullptr, *LabelA4 = nullptr;
    TMyTrackBar* barAvifQuality = nullptr;
    TMyTrackBar* barAvifSpeed = nullptr;
    QPushButton *Button7 = nullptr, *Button8 = nullptr;

    // The encoder settings the controls hold now.
    TSaveOptions CurrentSaveOptions() const;
    // Shown modally with the panel of that row of the batch format list
    // (JPEG, GIF, PNG, BMP, WebP, AVIF; the panel on show stays for a row
    // without one), reading and storing the encoder settings of Section.
    void ExecFor(int formatRow, const QString& section);

    void FormShow();
    void Button2Click();
    void Button3Click() { Button2Click(); }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildPanel(const TOptionsPanel& spec);
    void BuildMetadataPanel();
    void TakeMetadataControls(TSaveOptions& options) const;
    void OkClick(const TOptionsPanel& panel);
    TMyTrackBar* NewBar(QWidget* parent, const char* name, int top, int maximum, int tick);
    const TOptionsPanel& ShownPanel() const;
    // The panel on show: its OK and Cancel buttons.
    QPushButton* ShownOk() const;
    QPushButton* ShownCancel() const;
    QFrame* NewPanel(const char* name);
    QPushButton* NewButton(QWidget* parent, const char* name, const QString& text, int left);
    void StoreOptions();
};
