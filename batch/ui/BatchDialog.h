// The batch dialog behind the three batch commands: target format, size,
// destination and overwrite choice for one mode, and the run of the batch core
// on the pictures selected in the main window.
#pragma once

#include "batch/ui/BatchPrompts.h"
#include "batch/BatchTypes.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TBatchModePanel;
class TBatchUi;
class TfrmOptions;
class TRunEngine;
class TStatusPanels;
class TVariables;
struct TBatchItem;
struct TRunSummary;

// What the dialog reads from the main window.
struct TBatchHost {
    std::function<std::vector<TBatchItem>()> Selection;  // the selected pictures, in the grid's order
    std::function<int()> SelectedCount;                 // how many there are
    std::function<QString()> SelectedFolder;  // the folder tree's current path (no trailing separator)
    std::function<QString()> SavDir;          // default output sub-folder, "thumbnail"
    std::function<int()> SavQ;                // creation quality, index into ResizeQualities
    std::function<bool()> AutoRotate;         // pictures turned upright by their EXIF orientation (on)
};

// Set by the main window before each showing.
struct TOpt {
    TBatchMode Mode = TBatchMode::Thumbnails;
    QString Caption;
    QString Section;  // "DoThumbs", "Convert", "Resize", or the panel's
    QIcon Icon;
    // A mode made outside the dialog (its panel, its run), or null for Mode.
    TBatchModePanel* Panel = nullptr;
};

class TfrmCreation : public QDialog {
public:
    TfrmCreation(TfrmOptions* options, QWidget* parent);

    TOpt Opt;
    TBatchHost Host;
    TBatchPrompts Prompts;
    TVariables* Variables = nullptr;

    // True while a run works (the OK button is then disabled).
    bool Running() const { return running_; }
    QString Text(const QString& key) const;

    QFrame *grpAll = nullptr, *grp1 = nullptr, *grpBottom = nullptr;
    QGroupBox* Miniature = nullptr;
    QLabel *labFormat = nullptr, *labSize = nullptr, *labX = nullptr;
    QComboBox* comboFormat = nullptr;
    QSpinBox *spinWidth = nullptr, *spinHeight = nullptr;
    QCheckBox* chkClever = nullptr;
    QCheckBox* chkNoEnlarge = nullptr;  // resize only
    QPushButton* btnOptions = nullptr;
    QLabel* imgLogo = nullptr;
    QGroupBox* grpDest = nullptr;
    QLabel *labRep = nullptr, *labPrefix = nullptr, *labEcrase = nullptr;
    QLineEdit *Repertoire = nullptr, *Prefixe = nullptr;
    QPushButton* btnExplorer = nullptr;
    QRadioButton *Oui = nullptr, *Non = nullptr, *Demander = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;
    TStatusPanels* StatusBar = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QAction* actGotoWeb = nullptr;

    void FormShow();
    void LoadModeSettings();
    void comboFormatChange();
    void btnOptionsClick();
    void btnExplorerClick();
    void btnOkClick();
    void imgLogoClick();

    // The run's inputs as the fields hold them now.
    TBatchSettings RunSettings() const;

    // Run states, called by the run as it goes.
    void StartRun(int total);
    void ShowFile(const QString& caption);
    void StepProgress(int done);
    void ReturnToIdle();
    // Panel 0 widened to the text when it needs it.
    void ShowInFirstPanel(const QString& text);
    bool StopRequested() const { return stopRequested_; }

    // Cancel, Escape and the close box during a run stop it after the file in hand.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RegisterVariables();
    void BuildUpperBand();
    void BuildDestination();
    void BuildBottom();
    void PlaceBands(int clientHeight, int upperHeight);
    void ShowLowerDestRows(bool prefixed, bool replaceChoice);
    // The panel in place of the format and size group; null: that group.
    void ShowPanel(QWidget* panel);
    void PutInTabChain(QWidget* panel);
    void FocusFirstField();
    void ApplyPanelLayout(QWidget* panel);
    void ApplyLayout(TBatchMode mode);
    void FitTexts();
    void LockFields(bool locked);
    int SelectedCount() const;
    // The status bar's count of the pictures the run will take.
    void ShowPicturesText();
    QString SelectedFolder() const;
    QString Destination() const;  // the field, a relative one taken below SelectedFolder
    QString SavDir() const;
    // Why the fields cannot be run (a size below one pixel, or the panel's
    // reason), or nothing.
    QString Refusal() const;
    // False when nothing took place: the destination's making declined or failed.
    bool Run();
    // Ui: a TForwardedUi, so that a run may work on another thread.
    std::unique_ptr<TRunEngine> NewEngine(const TBatchSettings& settings, TBatchUi& ui) const;
    // The built-in modes run on the window's thread, events handled between
    // two files; a panel's mode (a gallery picture's files take seconds) on a
    // thread of its own, the window live all along.
    TRunSummary Drive(TRunEngine& engine, const std::vector<TBatchItem>& items, TBatchUi& ui);
    std::vector<TBatchItem> RunPictures() const;
    void StoreChoices(const TBatchSettings& settings) const;
    void TellCompleted(const QString& notWritten);
    // Empty, or the files not written under their heading, each with its reason.
    QString NotWrittenList(const QStringList& lines) const;
    // WriteFault: the file that ended the run with its reason; NotWritten: the
    // others that failed or were skipped, as NotWrittenList gives them.
    void FinishRun(const TRunSummary& summary, const TBatchSettings& settings, const QString& writeFault,
                   const QString& notWritten);

    TfrmOptions* options_;
    QWidget* shownPanel_ = nullptr;
    QElapsedTimer runClock_;  // from the run's start, for its time left
    bool running_ = false;
    bool stopRequested_ = false;
};
