// The program options dialog: display and creation quality, whether photos
// are turned upright, the default output sub-folder, the loader thread's
// priority and the language.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The values the main window keeps and the dialog shows and returns.
struct TProgramOptions {
    int OutQ = 0;
    int SavQ = 7;
    QString SavDir = "thumbnail";
    int OutPriority = 2;
    int Language = 0;
    bool AutoRotate = true;
    // Thumbnails kept between visits in the shared cache.
    bool ThumbnailCache = true;
};

class TfrmOption : public QDialog {
public:
    explicit TfrmOption(QWidget* parent = nullptr);

    // Fills the lists (qualities, priorities, the language files found) and
    // selects Current's values. A quality or priority outside its list shows
    // its default; a language index outside the list selects none.
    void FormShow(const TProgramOptions& current);
    // The values the controls hold now (Language -1 when none is selected).
    TProgramOptions Values() const;
    // Writes the values to section "Options" of the settings file (the rest
    // of the file is kept) and closes with OK. A settings file that cannot be
    // read is not rewritten.
    void OkClick();

    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr, *GroupBox4 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    QComboBox *OutQ = nullptr, *SavQ = nullptr, *ThreadPriority = nullptr, *Language = nullptr;
    QLineEdit* SavDir = nullptr;
    QCheckBox* ThumbnailCache = nullptr;
    QCheckBox* AutoRotate = nullptr;
    QPushButton *Ok = nullptr, *Cancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildQualityGroup();
    void BuildPathGroup();
    void BuildPriorityGroup();
    void BuildLanguageGroup();
    void BuildButtons();
    void FitToTexts();
};
