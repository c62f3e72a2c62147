// The batch dialog: per-mode layout, stored choices, the proposed destination,
// the Options button and browse rules, the logo's address, and runs driven
// through the dialog with scripted answers; its web gallery mode.
#include "app/AppWindows.h"
#include "widgets/AppPaths.h"
#include "batch/BatchRun.h"
#include "imaging/formats/JpegImage.h"
#include "imaging/formats/PictureFactory.h"
#include "grid/GridView.h"
#include "base/IniFile.h"
#include "batch/ui/HintSlider.h"
#include "batch/ui/FormatOptionsDialog.h"
#include "widgets/StatusPanels.h"
#include "tests/TestUtil.h"
#include "widgets/Variables.h"
#include "batch/ui/BatchDialog.h"
#include "batch/ui/BatchPrompts.h"
#include "gallery/RenditionPlan.h"
#include "gallery/ui/GalleryChoices.h"
#include "gallery/ui/GalleryPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <deque>
#include <optional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Open indexes this array with int(mode), so the names must stay in the order of the TBatchMode
// values: Thumbnails stores under DoThumbs, Convert under Convert, Resize under Resize.
const char* const Sections[] = {"DoThumbs", "Convert", "Resize"};

// What the scripted prompts were asked, in order.
struct TAsked {
    // Questions, browse requests and opened addresses share this list, each behind a prefix such
    // as "folder: " or "open: ". The order holds within one list only: nothing here tells whether
    // an error came before or after a question.
    QStringList Lines;
    QStringList Errors;
    QStringList Informed;
};

// Drives a real TfrmCreation whose prompts are replaced by lambdas that record the text and return
// a prepared answer, so that no box waits for a user and btnOkClick can run from start to end
// inside a test. Tests add cells to the grid, open the dialog in a mode, change its fields, click
// OK, then look at what was asked, written and stored.
class BatchDialog : public testing::Test {
protected:
    // Redirects the settings to the temporary folder, makes the source folder and installs the
    // scripted prompts. The out folder is deliberately not made: a run into it therefore meets the
    // folder question first, unless the test makes the folder itself.
    void SetUp() override
    {
        SetSettingsFilePath(Ini());
        QDir().mkpath(Photos());
        // Ties the dialog's selection to the grid of this fixture. Cells added later still count,
        // since the tests fill the grid only after this call.
        ConnectBatchSelection(dialog.Host, &grid);
        dialog.Host.SelectedFolder = [this] { return Photos(); };
        // The sub-folder name that thumbnails mode puts after the source folder in the destination
        // it proposes, and that its browse rule adds to the chosen folder.
        dialog.Host.SavDir = [] { return QStringLiteral("thumbnail"); };
        dialog.Host.SavQ = [] { return 7; };
        // Answers every OK/Cancel question with createFolder. The gallery also asks through this
        // prompt before it removes photos, so that such a question is recorded with the "folder: "
        // prefix too.
        dialog.Prompts.AskOkCancel = [this](const QString& text) {
            asked.Lines << "folder: " + text;
            return createFolder;
        };
        // Takes its answers from the same queue as AskOverwrite, so a test must queue them in the
        // order in which the two kinds of question come up.
        dialog.Prompts.AskReplaceSource = [this](const QString& text) {
            asked.Lines << "replace source: " + text;
            // An exhausted queue answers No, which keeps the existing file: a question the test
            // did not expect cannot replace anything.
            const TOverwriteAnswer answer = answers.empty() ? TOverwriteAnswer::No : answers.front();
            if (!answers.empty())
                answers.pop_front();
            return answer;
        };
        // Records in the prefix whether an answer for all files was on offer: "overwrite (all): "
        // when offerAll is set, "overwrite: " otherwise. Tests compare the whole line and so check
        // the offer as well as the text.
        dialog.Prompts.AskOverwrite = [this](const QString& text, bool offerAll) {
            asked.Lines << QStringLiteral("overwrite%1: %2").arg(offerAll ? " (all)" : "", text);
            const TOverwriteAnswer answer = answers.empty() ? TOverwriteAnswer::No : answers.front();
            if (!answers.empty())
                answers.pop_front();
            return answer;
        };
        // Called while the run still holds the dialog, so onInform gives a test its look at the
        // state at that moment: status panels, progress and disabled controls. The text is
        // recorded before the callback runs.
        dialog.Prompts.Inform = [this](const QString& text) {
            asked.Informed << text;
            if (onInform)
                onInform();
        };
        dialog.Prompts.ShowError = [this](const QString& text) { asked.Errors << text; };
        dialog.Prompts.BrowseFolder = [this](const QString& title, const QString& start) {
            asked.Lines << title + ": " + start;
            return chosen;
        };
        dialog.Prompts.OpenUrl = [this](const QUrl& url) { asked.Lines << "open: " + url.toString(); };
    }
    // The settings path is set outside the fixture and would outlast it. Changing it here keeps a
    // later test from reading or writing the settings of this test's folder.
    void TearDown() override { SetSettingsFilePath({}); }

    QString Ini() const { return dir.Path("vignar.ini"); }
    QString Photos() const { return dir.Path("photos"); }
    // Without a name this is the destination folder itself, with one a file in it; no slash is
    // added at the end, as the texts of the questions are compared exactly.
    QString Out(const QString& name = {}) const { return dir.Path("out") + (name.isEmpty() ? "" : "/" + name); }

    // A cell per picture, selected or not, with the caption of its name strip.
    void AddCell(const QString& name, bool selected, int kind = ikPng, int width = 40, int height = 30)
    {
        // Writes a real picture file first, then makes the cell for it. The default of 40 x 30 has
        // the same 4:3 shape as the default output box of 128 x 96, so a resize gives exactly that
        // size.
        AddFileCell(MakePicture(Photos() + "/" + name, kind, width, height), selected);
    }
    // A cell for a file as it is (or for no file at all).
    void AddFileCell(const QString& path, bool selected = true)
    {
        // The cell is built without a parent and handed over to the grid by the move, so it must
        // be filled in before AddCase and not touched through this pointer afterwards.
        auto cell = std::make_unique<TCase>(nullptr);
        cell->File = TFile(path);
        // The brackets set the caption apart from the bare file name: a status text of "[c.jpg]"
        // shows that the run displays the caption of the cell, not the name taken from the path.
        cell->NameText = "[" + QFileInfo(path).fileName() + "]";
        cell->Selected = selected;
        grid.AddCase(std::move(cell));
    }

    // Fills in the options before FormShow, which reads them and loads the stored choices. Calling
    // it again on the same dialog stands for a reopening. It leaves Opt.Panel as it is, so a test
    // that comes back from the gallery must clear that first.
    void Open(TBatchMode mode)
    {
        dialog.Opt.Mode = mode;
        dialog.Opt.Caption = QStringLiteral("caption %1").arg(int(mode));
        dialog.Opt.Section = Sections[int(mode)];
        dialog.FormShow();
    }
    // Opened for Mode with the destination "out" and Format, then OK.
    void RunTo(TBatchMode mode, int format = 0)
    {
        // Must come before the two fields are set: FormShow puts the proposed destination and the
        // stored format in them and would overwrite the test's values. Format 0 writes .jpg files
        // and 2 writes .png files.
        Open(mode);
        dialog.Repertoire->setText(Out());
        dialog.comboFormat->setCurrentIndex(format);
        dialog.btnOkClick();
    }
    QString Status(int panel = 0) const { return dialog.StatusBar->Panel(panel).Text; }
    // True when a run has left nothing behind: the status bar is back to one panel, the progress
    // bar is hidden, and the OK button and destination group can be used again. The expected text
    // is a parameter because a stopped run leaves its count there.
    bool Idle(const QString& status = QStringLiteral("Attente")) const
    {
        return dialog.StatusBar->Count() == 1 && Status() == status && dialog.btnOk->isEnabled() &&
               dialog.ProgressBar->isHidden() && !dialog.Running() && dialog.grpDest->isEnabled();
    }
    // Reads the file anew at each call, so it shows what the dialog has really written and not
    // what it holds in memory. A section that was not stored gives an empty list.
    QStringList StoredKeys(const QString& section) const { return TMemIniFile(Ini()).Keys(section); }

    // The order of these members matters. The dialog takes the address of options and its host
    // functions use the grid, so both are declared before it and destroyed after it; the folder,
    // first of all, outlives everything that has files in it.
    TempDir dir;
    TImagesView grid;
    TfrmOptions options;
    TfrmCreation dialog{&options, nullptr};
    TAsked asked;
    // The answer given to every OK/Cancel question, not only to the one about making the folder.
    bool createFolder = true;
    // Answers to the replace and overwrite questions, used up from the front across runs; what one
    // run leaves over would be given to the next.
    std::deque<TOverwriteAnswer> answers;
    QString chosen;
    // Optional: left empty, Inform only records its text.
    std::function<void()> onInform;
};

// Reads the written file back through the program's own loader, so a size check also shows that
// the output is a picture that can be decoded.
QSize PictureSize(const QString& path)
{
    auto picture = CreatePicture(DetectImageKind(path));
    picture->LoadFromFile(path);
    return {picture->Width(), picture->Height()};
}

}  // namespace

// Takes one dialog through the three modes in turn. That also checks the way back: Convert hides
// the size row that Thumbnails showed, and Resize must bring it back with its own texts.
TEST_F(BatchDialog, LayoutPerMode)
{
    struct Row {
        TBatchMode mode;
        int windowHeight;
        int miniatureHeight;
        const char* sizeText;    // empty: the size row is hidden
        const char* cleverText;
        bool prefix;
        const char* destination;  // after the photos folder
        int logoTop;
    };
    const Row rows[] = {
        {TBatchMode::Thumbnails, 290, 113, "Taille des miniature : ", "Miniaturisation intelligente", true, "/thumbnail", 36},
        {TBatchMode::Convert, 230, 80, "", "", false, "/", 20},
        {TBatchMode::Resize, 260, 113, "Taille des images : ", "Maintenir l'aspect", false, "/", 36},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.mode));
        Open(row.mode);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("caption %1").arg(int(row.mode)));
        // The table's heights are 26 more than the height of the dialog itself, so the expected
        // heights of the dialog are 264, 204 and 234.
        EXPECT_EQ(dialog.height() + 26, row.windowHeight);
        EXPECT_EQ(dialog.Miniature->height(), row.miniatureHeight);
        EXPECT_EQ(dialog.Miniature->title(), " Miniature ");
        // Tests the first character of the text: an empty string starts with its terminating zero,
        // so sized is false for Convert.
        const bool sized = *row.sizeText != 0;
        // The element type is spelled out because labels, spin boxes and a check box have
        // different classes, from which the compiler could not deduce one list type.
        for (QWidget* widget : std::initializer_list<QWidget*>{dialog.labSize, dialog.spinWidth, dialog.labX,
                                                               dialog.spinHeight, dialog.chkClever})
            EXPECT_EQ(widget->isHidden(), !sized) << widget->objectName().toStdString();
        if (sized) {
            EXPECT_EQ(dialog.labSize->text(), row.sizeText);
            EXPECT_EQ(dialog.chkClever->text(), row.cleverText);
        }
        EXPECT_EQ(dialog.Prefixe->isHidden(), !row.prefix);
        EXPECT_EQ(dialog.labPrefix->isHidden(), !row.prefix);
        EXPECT_EQ(dialog.Repertoire->text(), Photos() + row.destination);
        EXPECT_EQ(dialog.imgLogo->y(), row.logoTop);
        // Everything lies inside its parent. Widgets of other windows (a combo box's
        // list, which Qt 6.8 leaves at its default size until it pops up) are placed
        // when they show.
        for (QWidget* child : dialog.findChildren<QWidget*>()) {
            // Names starting with qt_ belong to children that Qt makes inside its own widgets;
            // their placing is not decided by this dialog.
            if (child->window() != &dialog || child->isHidden() || child->objectName().startsWith("qt_"))
                continue;
            // Both rectangles are in the parent's coordinates: rect() starts at 0, 0 there and
            // geometry() is relative to the parent, so no mapping is needed before comparing them.
            EXPECT_TRUE(child->parentWidget()->rect().contains(child->geometry()))
                << child->objectName().toStdString() << " " << child->x() << "+" << child->width();
        }
    }
}

// No settings file exists yet, so each value checked is a built-in default. The status counts the
// selected cells only: two of the three.
TEST_F(BatchDialog, FirstOpeningDefaultsAndSelectionStatus)
{
    AddCell("a.png", true);
    AddCell("b.png", false);
    AddCell("c.png", true);
    Open(TBatchMode::Thumbnails);
    EXPECT_EQ(dialog.comboFormat->currentIndex(), 0);
    EXPECT_EQ(dialog.spinWidth->value(), 128);
    EXPECT_EQ(dialog.spinHeight->value(), 96);
    EXPECT_TRUE(dialog.chkClever->isChecked());
    EXPECT_EQ(dialog.Prefixe->text(), "TN-");
    EXPECT_TRUE(dialog.Demander->isChecked());
    EXPECT_TRUE(dialog.btnOptions->isEnabled());
    EXPECT_EQ(Status(), "2 dans la sélection");
    EXPECT_EQ(dialog.Repertoire->toolTip(), Photos() + "/thumbnail");
    // The number of variables offered for the prefix is fixed here, so adding or removing one
    // means changing this test too.
    EXPECT_EQ(dialog.findChild<TVariables*>("Variables")->Keys().size(), 23);
}

TEST_F(BatchDialog, StoredChoicesAndTheOptionsButtonRule)
{
    // One dialog through all rows: a Replace out of range keeps the previous row's button.
    struct Row {
        int format;
        int replace;
        int shownFormat;
        bool optionsEnabled;
        // A pointer to member lets the table name a radio button without a dialog at hand; it is
        // applied to the dialog in the check below.
        QRadioButton* TfrmCreation::*checked;
    };
    // Replace 0, 1 and 2 select Oui, Non and Demander. The 7 of the third row leaves Non from the
    // row before, and the -1 of the last leaves Demander, so the rows cannot be reordered freely.
    // Format 9 matches no entry: the combo box shows none (-1) and the button stays enabled.
    const Row rows[] = {
        {1, 0, 1, false, &TfrmCreation::Oui},
        {2, 1, 2, true, &TfrmCreation::Non},
        {3, 7, 3, false, &TfrmCreation::Non},
        {0, 2, 0, true, &TfrmCreation::Demander},
        {9, -1, -1, true, &TfrmCreation::Demander},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        {
            TMemIniFile ini(Ini());
            ini.WriteInteger("Resize", "Format", row.format);
            ini.WriteInteger("Resize", "Replace", row.replace);
            ini.WriteInteger("Resize", "ThWidth", 640 + row.format);
            // A number in Pascal's hexadecimal notation, which the integer reader must accept: 1 x
            // 256 + 14 x 16 + 0 = 480, the height expected below.
            ini.WriteString("Resize", "ThHeight", "$1E0");
            // The opposite of the default, so that the unchecked box further down can only come
            // from the stored value.
            ini.WriteBool("Resize", "Clever", false);
            // The values are held in memory until this call writes them; without it the dialog
            // would open on the settings of the previous row.
            ini.UpdateFile();
        }
        Open(TBatchMode::Resize);
        EXPECT_EQ(dialog.comboFormat->currentIndex(), row.shownFormat);
        EXPECT_EQ(dialog.btnOptions->isEnabled(), row.optionsEnabled);
        EXPECT_TRUE((dialog.*row.checked)->isChecked());
        EXPECT_EQ(dialog.spinWidth->value(), 640 + row.format);
        EXPECT_EQ(dialog.spinHeight->value(), 480);
        EXPECT_FALSE(dialog.chkClever->isChecked());
    }
    // The rule also follows the user's choice.
    for (int format : {0, 1, 2, 3}) {
        dialog.comboFormat->setCurrentIndex(format);
        // The handler is called directly, so the check does not depend on how the combo box's
        // signal is connected. Formats 0 and 2 have options to show and enable the button; 1 and 3
        // have none.
        dialog.comboFormatChange();
        EXPECT_EQ(dialog.btnOptions->isEnabled(), format % 2 == 0) << format;
    }
}

// Convert shows neither the size fields nor the check box, yet loads them from its section all the
// same. The test therefore looks at the values of hidden widgets.
TEST_F(BatchDialog, ConvertModeKeepsItsHiddenValues)
{
    TMemIniFile ini(Ini());
    ini.WriteInteger("Convert", "ThWidth", 300);
    ini.WriteBool("Convert", "Clever", false);
    ini.UpdateFile();
    Open(TBatchMode::Convert);
    EXPECT_EQ(dialog.spinWidth->value(), 300);
    EXPECT_FALSE(dialog.chkClever->isChecked());
}

TEST_F(BatchDialog, BrowseRules)
{
    const QString photos = Photos();
    struct Row {
        TBatchMode mode;
        QString field;
        QString chosen;
        QString start;   // where the browser starts
        QString result;  // the field afterwards
    };
    // In thumbnails mode the start is the field less its last 9 characters, the length of
    // "thumbnail", whatever they are: "/d/Pictures/web" has 15 and leaves "/d/Pic", while "/short"
    // has 6 and leaves nothing. The chosen folder then gets "/thumbnail" added, with no double
    // slash for "/". The other modes start at the field itself and take the choice as it is.
    const Row rows[] = {
        {TBatchMode::Thumbnails, "/x/Photos/thumbnail", "/y/Web", "/x/Photos/", "/y/Web/thumbnail"},
        {TBatchMode::Thumbnails, "/d/Pictures/web", "", "/d/Pic", "/d/Pictures/web"},
        {TBatchMode::Thumbnails, "/short", "/", "", "/thumbnail"},
        {TBatchMode::Convert, "/no/such/folder", "", "/no/such/folder", ""},
        {TBatchMode::Convert, photos, "", photos, photos},
        {TBatchMode::Resize, photos, "/z", photos, "/z"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field.toStdString());
        Open(row.mode);
        dialog.Repertoire->setText(row.field);
        chosen = row.chosen;
        // Cleared after the opening and just before the click, so that the one line expected below
        // is the browser's and nothing else was asked.
        asked = {};
        dialog.btnExplorerClick();
        EXPECT_EQ(asked.Lines, QStringList{"Répertoire de destination: " + row.start});
        EXPECT_EQ(dialog.Repertoire->text(), row.result);
    }
    // The tooltip keeps the text proposed at showing.
    EXPECT_EQ(dialog.Repertoire->toolTip(), photos + "/");
}

// Stores a quality under the mode's own section first, so that the 75 found in the options dialog
// proves which section it was loaded from. One opening serves both formats: the panel follows the
// combo box at the moment of the click.
TEST_F(BatchDialog, OptionsButtonShowsTheChosenFormatsPanelForTheModesSection)
{
    TSaveOptions stored;
    stored.JpgQuality = 75;
    stored.SaveToIni(Ini(), "Resize");
    Open(TBatchMode::Resize);
    for (int format : {0, 2}) {
        SCOPED_TRACE(format);
        dialog.comboFormat->setCurrentIndex(format);
        // Must be posted before the click, which does not return until the options dialog is
        // closed. The timer fires in the event loop of that dialog and closes it; set after the
        // click, it would come too late and the test would hang.
        QTimer::singleShot(0, &options, [this] { options.close(); });
        dialog.btnOptionsClick();
        EXPECT_EQ(options.pJPG->isHidden(), format != 0);
        EXPECT_EQ(options.pPNG->isHidden(), format != 2);
        EXPECT_EQ(options.IniSection, "Resize");
        EXPECT_EQ(options.barQuality->value(), 75);
        EXPECT_EQ(options.SaveOptions, nullptr);
    }
}

TEST_F(BatchDialog, LogoOpensOnlyWebAddresses)
{
    struct Row {
        const char* stored;  // null: no key
        bool opened;
    };
    // The row without a key must come first: the later rows write the address into the same
    // settings file, where it stays, and the built-in default could no longer be seen.
    const Row rows[] = {
        {nullptr, true},
        {"http://photos.example.com/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored ? row.stored : "default");
        const QString url = row.stored ? QString::fromLatin1(row.stored) : "https://www.example.org/galerie/";
        if (row.stored) {
            TMemIniFile ini(Ini());
            ini.WriteString("Links", "GalleryUrl", url);
            ini.UpdateFile();
        }
        Open(TBatchMode::Thumbnails);
        // The tooltip shows the stored address even when a click will refuse it; only the opening
        // depends on the scheme.
        EXPECT_EQ(dialog.imgLogo->toolTip(), url);
        asked = {};
        dialog.imgLogoClick();
        // A refused address must not reach OpenUrl at all, hence the empty list and not merely a
        // different line.
        EXPECT_EQ(asked.Lines, row.opened ? QStringList{"open: " + url} : QStringList());
    }
}

// Follows one full run: the folder question, the output files, the state while the closing message
// is up, the return to idle and the stored choices. One landscape and one portrait picture are
// selected, and an unselected one between them must be skipped.
TEST_F(BatchDialog, CompletedRunReportsAndStoresItsChoices)
{
    AddCell("a.png", true, ikPng, 200, 100);
    AddCell("b.png", false);
    AddCell("c.jpg", true, ikJpeg, 100, 200);
    QStringList during;
    // Runs inside the closing message, before the dialog goes idle again. Only there can the
    // second status panel, the full progress bar and the disabled controls be seen; after
    // btnOkClick they are gone.
    onInform = [&] {
        during << Status(0) << Status(1) << QString::number(dialog.ProgressBar->value()) + "/" +
                                                 QString::number(dialog.ProgressBar->maximum());
        EXPECT_FALSE(dialog.btnOk->isEnabled());
        EXPECT_FALSE(dialog.Repertoire->isEnabled());
    };
    Open(TBatchMode::Thumbnails);
    dialog.Prefixe->setText("p-");
    dialog.spinWidth->setValue(40);
    dialog.spinHeight->setValue(20);
    dialog.Oui->setChecked(true);
    dialog.Repertoire->setText(Out());
    dialog.comboFormat->setCurrentIndex(2);
    dialog.btnOkClick();

    EXPECT_EQ(asked.Lines, QStringList{"folder: Le répertoire " + Out() + " n'existe pas.\nVoulez vous le créer ?"});
    EXPECT_EQ(asked.Informed, QStringList{"Miniaturisation terminée :)"});
    // The second panel still names the last file, and the progress counts the selected files only:
    // 2 of 2, although the grid holds 3 cells.
    EXPECT_EQ(during, (QStringList{"Terminé", "[c.jpg]", "2/2"}));
    // The box is 40 x 20. The 200 x 100 picture is divided by 5 and fills it exactly; the 100 x
    // 200 one would not fit without the turned box.
    EXPECT_EQ(PictureSize(Out("p-a.png")), QSize(40, 20));
    EXPECT_EQ(PictureSize(Out("p-c.png")), QSize(20, 40));  // the box turned for a portrait picture
    EXPECT_FALSE(QFile::exists(Out("p-b.png")));
    EXPECT_TRUE(Idle());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const TMemIniFile ini(Ini());
    // Checks the exact keys and their order, so a choice added to or dropped from this mode shows
    // up here. The never-enlarge choice is absent because thumbnails mode does not offer it.
    EXPECT_EQ(ini.Keys("DoThumbs"), (QStringList{"Format", "ThWidth", "ThHeight", "Clever", "Prefixe", "Replace"}));
    EXPECT_EQ(ini.ReadInteger("DoThumbs", "Format", -1), 2);
    EXPECT_EQ(ini.ReadInteger("DoThumbs", "ThWidth", -1), 40);
    EXPECT_EQ(ini.ReadString("DoThumbs", "Prefixe", ""), "p-");
    EXPECT_EQ(ini.ReadInteger("DoThumbs", "Replace", -1), 0);
}

// A destination typed as a relative path is below the folder whose pictures
// are taken, never below the program's working folder.
TEST_F(BatchDialog, ARelativeDestinationIsBelowTheSelectedFolder)
{
    AddCell("a.png", true, ikPng, 200, 100);
    Open(TBatchMode::Thumbnails);
    dialog.Oui->setChecked(true);
    // The detour through a folder that does not exist checks that the path is simplified before it
    // is used: the question names photos/thumbs, without "small/..".
    dialog.Repertoire->setText("small/../thumbs");
    dialog.btnOkClick();
    EXPECT_EQ(asked.Lines, QStringList{"folder: Le répertoire " + Photos() + "/thumbs n'existe pas.\nVoulez vous le créer ?"});
    EXPECT_TRUE(QFile::exists(Photos() + "/thumbs/TN-a.jpg"));
    // The same name below the working folder of the test process, where the relative path would
    // have ended if it had been passed to the file functions unchanged.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("thumbs")));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Never enlarge, offered in resize mode only: a small picture keeps its
// size, and the choice is stored and proposed again.
TEST_F(BatchDialog, NeverEnlargeInResizeMode)
{
    AddCell("small.png", true, ikPng, 40, 30);
    Open(TBatchMode::Resize);
    EXPECT_FALSE(dialog.chkNoEnlarge->isHidden());
    EXPECT_FALSE(dialog.chkNoEnlarge->isChecked());
    // A box ten times the picture's 40 x 30 in each direction, so without the checked choice the
    // output would be plainly larger.
    dialog.spinWidth->setValue(400);
    dialog.spinHeight->setValue(300);
    dialog.chkNoEnlarge->setChecked(true);
    dialog.Repertoire->setText(Out());
    dialog.comboFormat->setCurrentIndex(2);
    dialog.btnOkClick();
    EXPECT_EQ(PictureSize(Out("small.png")), QSize(40, 30));
    EXPECT_TRUE(TMemIniFile(Ini()).ReadBool("Resize", "NeverEnlarge", false));
    // Opened twice more, to see the stored choice come back in resize mode and the box disappear
    // in a mode that does not offer it.
    Open(TBatchMode::Resize);
    EXPECT_TRUE(dialog.chkNoEnlarge->isChecked());
    Open(TBatchMode::Thumbnails);
    EXPECT_TRUE(dialog.chkNoEnlarge->isHidden());
}

// Shows where each mode takes its encoder settings from: Thumbnails and Resize follow the options
// dialog, Convert follows its own section of the settings. Each row gives the two sources opposite
// values, so the written file tells which one was used.
TEST_F(BatchDialog, EncoderSettingsOfEachMode)
{
    // Byte 28 of a PNG file is the IHDR interlace method.
    struct Row {
        TBatchMode mode;
        bool dialogInterlace;
        bool convertSectionInterlace;
        bool written;
    };
    const Row rows[] = {
        {TBatchMode::Thumbnails, true, false, true},
        {TBatchMode::Resize, false, true, false},
        {TBatchMode::Convert, true, false, false},
        {TBatchMode::Convert, false, true, true},
    };
    AddCell("a.bmp", true, ikBmp);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.mode) << " " << row.dialogInterlace);
        options.chkEntrlaced->setChecked(row.dialogInterlace);
        TSaveOptions convert;
        convert.PNGEntrlaced = row.convertSectionInterlace;
        convert.SaveToIni(Ini(), "Convert");
        // Without this, the second row for Convert would find the a.png of the row before and ask
        // about it; the unscripted No would keep the old file and its interlace byte would be
        // checked instead.
        QDir(Out()).removeRecursively();
        RunTo(row.mode, 2);
        const QString name = row.mode == TBatchMode::Thumbnails ? "TN-a.png" : "a.png";
        // The offset is the 8 bytes of signature, 4 of chunk length and 4 of chunk type, then
        // width and height (8), depth, colour type, compression and filter (4): 8 + 4 + 4 + 8 + 4
        // = 28.
        EXPECT_EQ(ReadBytes(Out(name)).at(28), row.written ? 1 : 0);
    }
}

// Four ways for a run to end early, each with three selected pictures. None may store the choices,
// and each has its own account to give: nothing for a declined folder, an error naming the file
// for a failure, a count for a stop.
TEST_F(BatchDialog, RunsThatDoNotCompleteStoreNothing)
{
    enum class Way { Declined, Failed, CancelButton, CloseBox };
    struct Row {
        Way way;
        QStringList written;  // output files afterwards
        bool errorShown;
    };
    const Row rows[] = {
        {Way::Declined, {}, false},
        {Way::Failed, {"TN-a.jpg"}, true},
        {Way::CancelButton, {"TN-a.jpg"}, false},
        {Way::CloseBox, {"TN-a.jpg"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.way));
        // The grid and both folders are rebuilt for every row, since the outputs of one row would
        // raise overwrite questions in the next.
        grid.Images.Clear();
        QDir(Photos()).removeRecursively();
        QDir().mkpath(Photos());
        QDir(Out()).removeRecursively();
        asked = {};
        AddCell("a.png", true);
        AddCell("b.png", true);
        AddCell("c.png", true);
        createFolder = row.way != Way::Declined;
        // A file whose output cannot be written ends the run (a folder stands in its way).
        if (row.way == Way::Failed) {
            // Making this folder also makes the out folder above it, so no folder question comes
            // in this row. The path exists, hence the overwrite question, which must be answered
            // Yes for the run to get as far as the failing write.
            QDir().mkpath(Out("TN-b.jpg"));
            answers = {TOverwriteAnswer::Yes};
        }
        // Posted now, handled in the events processed after the first file.
        if (row.way == Way::CancelButton)
            QMetaObject::invokeMethod(dialog.btnCancel, &QPushButton::click, Qt::QueuedConnection);
        // Closing the window during a run must count as a cancel: the same single file written and
        // the same message as for the button.
        if (row.way == Way::CloseBox)
            QMetaObject::invokeMethod(&dialog, &QWidget::close, Qt::QueuedConnection);
        Open(TBatchMode::Thumbnails);
        dialog.Repertoire->setText(Out());
        dialog.btnOkClick();

        // Lists plain files only, so the folder standing in the way of b.png's output is not
        // counted as written.
        EXPECT_EQ(QDir(Out()).entryList(QDir::Files), row.written);
        // A stopped run says how many of the selected files were written.
        const bool stopped = row.way == Way::CancelButton || row.way == Way::CloseBox;
        // The first number is the files written, the second the files selected, so a stop after
        // a.png gives 1 of 3.
        const QString count = QStringLiteral("Interrompu : 1 fichier(s) écrit(s) sur 3");
        EXPECT_EQ(asked.Informed, stopped ? QStringList{count} : QStringList{});
        EXPECT_EQ(asked.Errors.size(), row.errorShown ? 1 : 0);
        if (row.errorShown) {
            EXPECT_TRUE(asked.Errors.value(0).contains("b.png")) << asked.Errors.value(0).toStdString();
        }
        // Reads the settings from disk again: the section must be missing altogether, not merely
        // hold old values.
        EXPECT_FALSE(TMemIniFile(Ini()).SectionExists("DoThumbs"));
        if (row.way == Way::Declined) {
            EXPECT_EQ(Status(), "3 dans la sélection");  // the run never started
            EXPECT_NE(dialog.result(), QDialog::Accepted) << "left open, to pick another folder";
        }
        else
            EXPECT_TRUE(Idle(stopped ? count : QStringLiteral("Attente")));
        QCoreApplication::processEvents();  // nothing left over for the next row
    }
}

// Tries a zero width, a zero height and both sides negative, in the two modes that have a size.
// The check comes before the folder question, so that a refused size leaves no empty folder
// behind.
TEST_F(BatchDialog, SizesBelowOnePixelAreRefusedBeforeTheRun)
{
    AddCell("a.png", true);
    const std::pair<int, int> sizes[] = {{0, 96}, {128, 0}, {-5, -5}};
    for (const TBatchMode mode : {TBatchMode::Thumbnails, TBatchMode::Resize}) {
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(testing::Message() << int(mode) << " " << width << "x" << height);
            asked = {};
            Open(mode);
            dialog.Repertoire->setText(Out());
            dialog.spinWidth->setValue(width);
            dialog.spinHeight->setValue(height);
            // Neither Accepted nor Rejected: finding -1 again after the click shows that the
            // dialog was not ended in either way.
            dialog.setResult(-1);
            dialog.btnOkClick();
            EXPECT_EQ(asked.Errors, QStringList{"La taille doit être d'au moins 1 x 1 pixel."});
            EXPECT_TRUE(asked.Lines.isEmpty());  // not even the folder question
            EXPECT_EQ(dialog.result(), -1);      // left open to correct the size
            EXPECT_FALSE(QDir(Out()).exists());
        }
    }
    // Convert has no size to refuse.
    asked = {};
    // The same cell and destination, with the out folder still missing: the run asks for it, is
    // answered OK and writes the file.
    RunTo(TBatchMode::Convert);
    EXPECT_TRUE(asked.Errors.isEmpty());
    EXPECT_TRUE(QFile::exists(Out("a.jpg")));
}

// Runs twice into the same folder. Convert asks about each file and offers no answer for all;
// Resize offers one, and a single All then covers b.jpg too.
TEST_F(BatchDialog, OverwriteQuestionsThroughTheDialog)
{
    AddCell("a.png", true);
    AddCell("b.png", true);
    QDir().mkpath(Out());
    // Text in place of a picture: if the file still reads "old a", it was left alone, and if it
    // decodes to a size, it was replaced.
    WriteFile(Out("a.jpg"), "old a");
    WriteFile(Out("b.jpg"), "old b");
    answers = {TOverwriteAnswer::No, TOverwriteAnswer::No};
    RunTo(TBatchMode::Convert);
    EXPECT_EQ(asked.Lines, (QStringList{"overwrite: Le fichier " + Out("a.jpg") + " existe déjà. L'écraser ?",
                                        "overwrite: Le fichier " + Out("b.jpg") + " existe déjà. L'écraser ?"}));
    EXPECT_EQ(ReadBytes(Out("a.jpg")), "old a");
    asked = {};
    answers = {TOverwriteAnswer::All};
    RunTo(TBatchMode::Resize);
    EXPECT_EQ(asked.Lines, QStringList{"overwrite (all): Le fichier " + Out("a.jpg") + " existe déjà. L'écraser ?"});
    // The picture of 40 x 30 is enlarged to the default box, since the never-enlarge choice is off
    // until checked.
    EXPECT_EQ(PictureSize(Out("b.jpg")), QSize(128, 96));
    EXPECT_EQ(asked.Informed, QStringList{"Miniaturisation terminée :)"});
}

// The proposed destination of a resize is the source folder: JPEG names meet their originals.
TEST_F(BatchDialog, OriginalsAreAskedAboutOneByOneWithoutAll)
{
    // Much larger than the default output of 128 x 96, so the size alone tells an untouched
    // original from a replaced one.
    AddCell("a.jpg", true, ikJpeg, 400, 300);
    AddCell("b.jpg", true, ikJpeg, 400, 300);
    answers = {TOverwriteAnswer::All, TOverwriteAnswer::No};
    Open(TBatchMode::Resize);
    EXPECT_EQ(dialog.Repertoire->text(), Photos() + "/");
    dialog.comboFormat->setCurrentIndex(0);
    dialog.btnOkClick();
    const QString question = "replace source: Le fichier %1 est une des images lues. Remplacer l'original ?";
    EXPECT_EQ(asked.Lines, (QStringList{question.arg(Photos() + "/a.jpg"), question.arg(Photos() + "/b.jpg")}));
    // An All answered to this question is no Yes: nothing was replaced.
    EXPECT_EQ(PictureSize(Photos() + "/a.jpg"), QSize(400, 300));
    EXPECT_EQ(PictureSize(Photos() + "/b.jpg"), QSize(400, 300));
    answers = {TOverwriteAnswer::Yes, TOverwriteAnswer::No};
    asked = {};
    // Clicks again on the open dialog without a new FormShow, so the fields are those of the first
    // run. Only the answers and the record are renewed.
    dialog.btnOkClick();
    EXPECT_EQ(PictureSize(Photos() + "/a.jpg"), QSize(128, 96));
    EXPECT_EQ(PictureSize(Photos() + "/b.jpg"), QSize(400, 300));
    // No to All keeps the run's other originals without asking again.
    answers = {TOverwriteAnswer::NoToAll};
    asked = {};
    dialog.btnOkClick();
    // One question for two originals: the answer given for a.jpg settled b.jpg as well.
    EXPECT_EQ(asked.Lines, QStringList{question.arg(Photos() + "/a.jpg")});
    EXPECT_EQ(PictureSize(Photos() + "/b.jpg"), QSize(400, 300));
}

// The desktop's questions about existing files: Enter never replaces an
// original (No is the default there), Escape and the close box keep the file.
TEST(BatchPrompts, EnterNeverReplacesAnOriginalAndEscapeKeepsTheFile)
{
    // The real message boxes, without the fixture or its scripted answers, since the default
    // button and the Escape button are what is being checked.
    const TBatchPrompts prompts = DesktopPrompts(nullptr);
    const struct {
        const char* Name;
        // Wraps prompts with different parameters into one form that says whether the answer was
        // Yes, the only answer that may lose a file here.
        std::function<bool()> Ask;
        QMessageBox::StandardButton Default;
    } cases[] = {
        {"original", [&] { return prompts.AskReplaceSource("original?") == TOverwriteAnswer::Yes; }, QMessageBox::No},
        {"overwrite", [&] { return prompts.AskOverwrite("overwrite?", true) == TOverwriteAnswer::Yes; }, QMessageBox::Yes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QMessageBox::StandardButton shownDefault = QMessageBox::NoButton;
        bool escapeIsNo = false;
        // Posted before the question is asked, because the question blocks until the box is
        // closed; the lambda then runs inside the box's own event loop and finds it as the active
        // modal widget.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A failed assertion here leaves the lambda only, not the test: the checks after the
            // question still run, with the starting values set above.
            ASSERT_NE(box, nullptr);
            shownDefault = box->standardButton(box->defaultButton());
            escapeIsNo = box->escapeButton() == box->button(QMessageBox::No);
            // Answers the box by the button that Escape stands for. It also ends the modal loop,
            // so both buttons have to be read before this.
            box->escapeButton()->click();
        });
        EXPECT_FALSE(c.Ask());
        EXPECT_EQ(shownDefault, c.Default);
        EXPECT_TRUE(escapeIsNo);
    }
}

// Tries to replace an existing output that is read-only, then one on a full disk, with Oui checked
// so that no question comes in between. Either way the old bytes must survive, one error is shown
// and the choices are not stored.
TEST_F(BatchDialog, FailedWriteKeepsTheExistingFile)
{
    AddCell("a.png", true);
    QDir().mkpath(Out());
    const QByteArray old(64, 'x');
    enum class Way { ReadOnlyFile, FullDisk };
    for (const Way way : {Way::ReadOnlyFile, Way::FullDisk}) {
        SCOPED_TRACE(int(way));
        const QString target = WriteFile(Out("TN-a.jpg"), old);
        QFile::setPermissions(target, way == Way::ReadOnlyFile ? QFileDevice::ReadOwner | QFileDevice::ReadGroup
                                                                : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        asked = {};
        Open(TBatchMode::Thumbnails);
        dialog.Repertoire->setText(Out());
        dialog.Oui->setChecked(true);
        {
            // The limit lasts as long as this object. The inner block ends right after the click,
            // so the checks and clean-up that follow can write files normally.
            std::optional<FileSizeLimit> full;
            if (way == Way::FullDisk)
                full.emplace(32);
            dialog.btnOkClick();
        }
        EXPECT_EQ(asked.Errors.size(), 1);
        EXPECT_TRUE(asked.Informed.isEmpty());
        EXPECT_EQ(ReadBytes(target), old);
        // Hidden files are listed too, so a half-written temporary file left beside the target
        // would make this fail.
        EXPECT_EQ(QDir(Out()).entryList(QDir::Files | QDir::Hidden), QStringList{"TN-a.jpg"});
        EXPECT_FALSE(TMemIniFile(Ini()).SectionExists("DoThumbs"));
        EXPECT_TRUE(Idle());
        // Gives the write permission back before the file is removed, so that the next way starts
        // from a fresh file with its own permissions.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(target);
    }
}

// Two cases where the folder cannot be made. A path below a plain file looks like a missing
// folder, so it is asked about and then fails; the plain file itself is refused without a
// question. The file must keep its content in both.
TEST_F(BatchDialog, DestinationUnderARegularFileFailsWithoutHarm)
{
    AddCell("a.png", true);
    const QString blocker = WriteFile(dir.Path("blocker"), "not a folder");
    Open(TBatchMode::Convert);
    dialog.Repertoire->setText(blocker + "/out");
    dialog.btnOkClick();
    EXPECT_EQ(asked.Lines.size(), 1);  // the folder question, answered OK; the creation fails
    ASSERT_EQ(asked.Errors.size(), 1);
    EXPECT_TRUE(asked.Errors[0].startsWith("Cannot create the folder \"" + blocker + "/out\": ")) << qPrintable(asked.Errors[0]);
    EXPECT_EQ(ReadBytes(blocker), "not a folder");
    // The file itself given: said at once, with no question of making it.
    asked = {};
    dialog.Repertoire->setText(blocker);
    dialog.btnOkClick();
    EXPECT_TRUE(asked.Lines.isEmpty()) << qPrintable(asked.Lines.join('\n'));
    EXPECT_EQ(asked.Errors, QStringList{"Cannot create the folder \"" + blocker + "\": File exists"});
    EXPECT_EQ(ReadBytes(blocker), "not a folder");
    // Before any picture is read, and the dialog stays, to pick another folder.
    EXPECT_EQ(Status(), "1 dans la sélection");
    // Not accepted and not running: the failure left the dialog in the state it had before OK, so
    // another folder can be typed and OK clicked again.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.btnOk->isEnabled() && !dialog.Running());
}

// An empty selection is no error: the run goes through the usual steps with nothing to do, shows
// its completion message and keeps the choices.
TEST_F(BatchDialog, NoSelectedCellStillAsksTheFolderCompletesAndStores)
{
    AddCell("a.png", false);
    Open(TBatchMode::Convert);
    EXPECT_EQ(Status(0), "0 dans la sélection");
    dialog.Repertoire->setText(Out());
    dialog.btnOkClick();
    EXPECT_EQ(asked.Lines.size(), 1);  // the folder question, before anything else
    EXPECT_EQ(asked.Informed, QStringList{"Convertion terminée :)"});
    // With no file the range ends at 0, and still the run finishes.
    EXPECT_EQ(dialog.ProgressBar->maximum(), 0);
    EXPECT_TRUE(QDir(Out()).isEmpty());
    EXPECT_TRUE(TMemIniFile(Ini()).SectionExists("Convert"));
}

// Damaged and unreadable files, in every mode: each is named with its reason
// after the completion message, the others are written, the choices stored.
TEST_F(BatchDialog, FilesThatCannotBeReadAreListedAndTheRunGoesOn)
{
    // Each entry is the name of a bad file and a text its line must contain. Convert checks some
    // files earlier than the other modes do and words the refusal differently, hence the optional
    // second reason.
    struct Bad {
        const char* name;
        const char* reason;                   // a part of the reason given
        const char* convertReason = nullptr;  // when a convert run gives another
    };
    // The order counts: the report is compared with this table line by line, so the cells further
    // down must be added in the same order.
    const Bad bad[] = {
        {"text.jpg", "Unsupported format"},
        {"cut.jpg", "Error reading JPEG"},
        {"gone.png", "No such file or directory", "Source file doesn't exists"},
        {"pipe.jpg", "Not a regular file", "Source file doesn't exists"},
        {"invalid-code.gif", "GIF"},
        {"badwidth.bmp", "BMP"},
        {"xcsn0g01.png", "PNG"},
        {"xdtn0g01.png", "PNG"},
        {"tall-canvas.webp", "too large"},
        {"tall-grid.heic", "HEIF"},
    };
    // One good picture before the damaged files and one after them (z.jpg below), so the outputs
    // prove that the run went past every failure.
    AddCell("a.png", true);
    AddFileCell(WriteFile(Photos() + "/text.jpg", "words"));
    // The first half of a valid file: its start still identifies a JPEG, so it is the decoding
    // that fails, unlike text.jpg, whose kind is not recognised at all.
    const QByteArray jpeg = ReadBytes(MakePicture(dir.Path("whole.jpg"), ikJpeg, 64, 48));
    AddFileCell(WriteFile(Photos() + "/cut.jpg", jpeg.left(jpeg.size() / 2)));
    AddFileCell(Photos() + "/gone.png");
    // A named pipe with nothing writing to it: opening it for reading in the ordinary way would
    // block. It must be refused by its file type, or the run would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Photos() + "/pipe.jpg").constData(), 0600), 0);
    AddFileCell(Photos() + "/pipe.jpg");
    for (const char* name : {"invalid-code.gif", "badwidth.bmp", "xcsn0g01.png", "xdtn0g01.png", "tall-canvas.webp",
                             "tall-grid.heic"}) {
        ASSERT_TRUE(QFile::copy(TestData(name), Photos() + "/" + name));
        AddFileCell(Photos() + "/" + name);
    }
    AddCell("z.jpg", true, ikJpeg);

    struct Mode {
        TBatchMode mode;
        const char* ended;
        QStringList written;
    };
    const Mode modes[] = {
        {TBatchMode::Thumbnails, "Miniaturisation terminée :)", {"TN-a.jpg", "TN-z.jpg"}},
        {TBatchMode::Convert, "Convertion terminée :)", {"a.jpg", "z.jpg"}},
        {TBatchMode::Resize, "Miniaturisation terminée :)", {"a.jpg", "z.jpg"}},
    };
    // The sources are used again for every mode; only the out folder is removed, so that no
    // overwrite question comes up and the files listed are those of this run.
    for (const Mode& mode : modes) {
        SCOPED_TRACE(int(mode.mode));
        QDir(Out()).removeRecursively();
        asked = {};
        RunTo(mode.mode);
        EXPECT_EQ(QDir(Out()).entryList(QDir::Files | QDir::Hidden), mode.written);
        EXPECT_TRUE(asked.Errors.isEmpty()) << asked.Errors.join("|").toStdString();
        ASSERT_EQ(asked.Informed.size(), 1);
        QStringList lines = asked.Informed[0].split('\n');
        // The completion message, an empty line and the heading, then one line for each of the 10
        // bad files: 13 in all.
        ASSERT_EQ(lines.size(), 3 + int(std::size(bad))) << lines.join("|").toStdString();
        EXPECT_EQ(lines.mid(0, 3), (QStringList{mode.ended, "", "Fichiers non écrits :"}));
        for (std::size_t i = 0; i < std::size(bad); ++i) {
            const QString& line = lines[3 + int(i)];
            EXPECT_TRUE(line.startsWith(QString(bad[i].name) + ": ")) << line.toStdString();
            // The other wording applies only when the mode is Convert and the entry has one; in
            // all other cases the common reason is expected.
            const bool convert = mode.mode == TBatchMode::Convert && bad[i].convertReason;
            EXPECT_TRUE(line.contains(convert ? bad[i].convertReason : bad[i].reason)) << line.toStdString();
        }
        EXPECT_TRUE(Idle());
        EXPECT_TRUE(TMemIniFile(Ini()).SectionExists(Sections[int(mode.mode)]));
    }
}

TEST_F(BatchDialog, ALongListOfFilesNotWrittenIsCut)
{
    // The number is padded to two digits, giving gone00.png to gone24.png, none of which exists:
    // 25 failures and nothing written.
    for (int i = 0; i < 25; ++i)
        AddFileCell(Photos() + QStringLiteral("/gone%1.png").arg(i, 2, 10, QLatin1Char('0')));
    RunTo(TBatchMode::Convert);
    ASSERT_EQ(asked.Informed.size(), 1);
    const QStringList lines = asked.Informed[0].split('\n');
    // Three lines of heading, 20 files and one closing line. The twentieth file, gone19.png, is
    // therefore at index 3 + 19 = 22, and the closing line counts the other 25 - 20 = 5.
    ASSERT_EQ(lines.size(), 3 + 20 + 1);
    EXPECT_TRUE(lines[22].startsWith("gone19.png: "));
    EXPECT_EQ(lines[23], "… et 5 autre(s)");
}

// The destination gone, or the disk full: every later file would fail too,
// so the run ends at the first, named in the error box with the files before it.
TEST_F(BatchDialog, AFileThatCannotBeWrittenEndsTheRunNamingIt)
{
    enum class Way { FolderGone, DiskFull };
    for (const Way way : {Way::FolderGone, Way::DiskFull}) {
        SCOPED_TRACE(int(way));
        grid.Images.Clear();
        asked = {};
        // Made in advance, so no folder question is asked, and made anew in each round because the
        // first round removes it.
        QDir().mkpath(Out());
        AddFileCell(Photos() + "/gone.png");
        AddCell("a.png", true);
        AddCell("b.png", true);
        // Handled in the events processed after the first file.
        if (way == Way::FolderGone)
            QMetaObject::invokeMethod(&dialog, [this] { QDir(Out()).removeRecursively(); }, Qt::QueuedConnection);
        {
            // Lifted at the end of the block, before the settings and the folder are looked at. A
            // limit of 32 bytes is too small for the JPEG file, so the write breaks off.
            std::optional<FileSizeLimit> full;
            if (way == Way::DiskFull)
                full.emplace(32);
            RunTo(TBatchMode::Thumbnails);
        }
        ASSERT_EQ(asked.Errors.size(), 1);
        const QStringList lines = asked.Errors[0].split('\n');
        // The failing file, an empty line, the heading and gone.png. This box takes the place of
        // the completion message, so it must carry the earlier failures too.
        ASSERT_EQ(lines.size(), 4) << asked.Errors[0].toStdString();
        EXPECT_TRUE(lines[0].startsWith("a.png: Cannot create file \"" + Out("TN-a.jpg") + "\"")) << lines[0].toStdString();
        EXPECT_EQ(lines.mid(1, 2), (QStringList{"", "Fichiers non écrits :"}));
        EXPECT_TRUE(lines[3].startsWith("gone.png: ")) << lines[3].toStdString();
        EXPECT_TRUE(asked.Informed.isEmpty());
        // No partial output may remain, hidden or not. When the folder itself is gone, the listing
        // is empty as well.
        EXPECT_TRUE(QDir(Out()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_FALSE(TMemIniFile(Ini()).SectionExists("DoThumbs"));
        EXPECT_TRUE(Idle());
        QCoreApplication::processEvents();
    }
}

namespace {

// The dialog in its web gallery mode, the open-in-browser question answered by Open.
class GalleryMode : public BatchDialog {
protected:
    void SetUp() override
    {
        // The base part comes first: it sets the settings path and the other prompts, on which
        // everything below builds.
        BatchDialog::SetUp();
        panel.DataFolder = QStringLiteral(VIGNAR_GALLERY_DATA);
        dialog.Prompts.AskYesNo = [this](const QString& text) {
            asked.Lines << "yes/no: " + text;
            return openPage;
        };
    }

    // The counterpart of Open for the gallery. It leaves Opt.Mode alone: the panel and the section
    // decide. Called again, it reads the stored choices and the selected folder anew.
    void OpenGallery()
    {
        dialog.Opt.Caption = QStringLiteral("Galerie web");
        dialog.Opt.Section = QStringLiteral("Gallery");
        dialog.Opt.Panel = &panel;
        dialog.FormShow();
    }
    // The destination the dialog proposes by itself: beside the source folder and named after it,
    // "photos" giving "photos-galerie".
    QString Gallery(const QString& name = {}) const
    {
        return dir.Path("photos-galerie") + (name.isEmpty() ? "" : "/" + name);
    }
    // The files below the gallery whose names end so, relative to it.
    QStringList FilesEnding(const QString& suffix) const
    {
        QStringList files;
        QDirIterator it(Gallery(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (const QString path = it.next(); path.endsWith(suffix))
                files << QDir(Gallery()).relativeFilePath(path);
        // The iterator gives files in no fixed order; sorted, two lists can be compared directly,
        // as the tests do to show that a gallery did not change.
        files.sort();
        return files;
    }

    // Takes the dialog's variables and group, so it must be built after the dialog and destroyed
    // before it. Being a member of the derived fixture gives it that order.
    TGalleryPanel panel{&options, dialog.Variables, dialog.grp1};
    bool openPage = false;
};

// The closing question as the recorder stores it, prefix included, so that it can be compared with
// a whole line.
const QString OpenQuestion = QStringLiteral("yes/no: Galerie web terminée :)\n\nOuvrir la galerie dans le navigateur ?");

}  // namespace

// The panel takes the place of the format and size group, the destination
// keeps its folder row only; the other modes get their own back.
TEST_F(GalleryMode, LayoutAndBackToTheOtherModes)
{
    OpenGallery();
    EXPECT_EQ(dialog.focusWidget(), panel.editTitle) << "the keys go to the first field from the first showing";
    EXPECT_FALSE(panel.isHidden());
    EXPECT_TRUE(dialog.Miniature->isHidden());
    for (QWidget* hidden : std::initializer_list<QWidget*>{dialog.Prefixe, dialog.Oui, dialog.Non, dialog.Demander})
        EXPECT_TRUE(hidden->isHidden()) << qPrintable(hidden->objectName());
    // The destination group starts exactly where the panel ends, so it has to follow the panel's
    // height; the line after checks that the group still has room for the browse button.
    EXPECT_EQ(dialog.grpDest->y(), panel.height());
    EXPECT_LE(dialog.btnExplorer->geometry().bottom(), dialog.grpDest->height());
    // Tab goes down the panel's fields, then to the destination.
    const std::vector<QWidget*> tabs{panel.editTitle, panel.editWidths, panel.editFormats, panel.btnAvif,
                                     panel.btnWebp, panel.btnJpeg, panel.btnPng, panel.chkAlbums,
                                     panel.chkZip, dialog.Repertoire};
    // Follows Qt's focus chain as the Tab key would, passing over widgets that are hidden or do
    // not take the focus by Tab. The first step is taken before any test, so the result is a later
    // widget and not the starting one.
    const auto nextTab = [](QWidget* widget) {
        do
            widget = widget->nextInFocusChain();
        while (!(widget->focusPolicy() & Qt::TabFocus) || widget->isHidden());
        return widget;
    };
    for (std::size_t i = 0; i + 1 < tabs.size(); ++i)
        EXPECT_EQ(nextTab(tabs[i]), tabs[i + 1]) << qPrintable(tabs[i]->objectName());

    // Has to be cleared before the next opening, because Open does not touch it and the dialog
    // would stay in its gallery mode.
    dialog.Opt.Panel = nullptr;
    Open(TBatchMode::Thumbnails);
    EXPECT_TRUE(panel.isHidden());
    EXPECT_FALSE(dialog.Miniature->isHidden());
    EXPECT_FALSE(dialog.Prefixe->isHidden());
    EXPECT_FALSE(dialog.Demander->isHidden());
}

// With no cell selected, the whole folder makes the gallery beside it; the
// choices are stored in [Gallery] and proposed again for that folder, the
// widths and formats for any folder; the user is offered to open the page.
TEST_F(GalleryMode, WritesTheFolderGalleryStoresItsChoicesAndOffersToOpenIt)
{
    // None of the three is selected, which is what makes the gallery take the whole folder and the
    // status say "dans le dossier" instead of "dans la sélection".
    for (const char* name : {"a.jpg", "b.jpg", "c.png"})
        AddCell(name, false, QString(name).endsWith("png") ? ikPng : ikJpeg, 200, 150);
    // Left out, as vignar-batch leaves them out of a folder given without -r.
    MakePicture(Photos() + "/.hidden.jpg", ikJpeg, 200, 150);
    QDir().mkpath(Photos() + "/sub");
    MakePicture(Photos() + "/sub/d.jpg", ikJpeg, 200, 150);
    // Made now for the last part of the test, where it stands for another source folder without
    // stored choices of its own.
    QDir().mkpath(dir.Path("elsewhere"));
    OpenGallery();
    EXPECT_EQ(Status(), "3 dans le dossier");
    EXPECT_EQ(dialog.Repertoire->text(), Gallery());
    EXPECT_EQ(panel.editTitle->text(), "photos");
    EXPECT_EQ(panel.editWidths->text(), GalleryWidthsText(DefaultGalleryWidths()));
    EXPECT_EQ(panel.editFormats->text(), GalleryFormatsText(DefaultGalleryFormats()));

    panel.editTitle->setText("Vacances");
    // Typed with a space, stored without it: the settings further down hold "64,128", the form in
    // which the field shows it next time.
    panel.editWidths->setText("64, 128");
    panel.editFormats->setText("webp,jpg");
    dialog.btnOkClick();

    EXPECT_TRUE(asked.Errors.isEmpty()) << qPrintable(asked.Errors.join('\n'));
    EXPECT_EQ(asked.Lines, (QStringList{"folder: Le répertoire " + Gallery() + " n'existe pas.\nVoulez vous le créer ?",
                                        OpenQuestion}));
    EXPECT_TRUE(QFileInfo(Gallery("index.html")).isFile());
    EXPECT_TRUE(ReadBytes(Gallery("index.html")).contains("<html lang=\"fr\">")) << "the pages speak the dialog's language";
    // Counts one file for each picture, width and format, so 3 x 2 = 6 for WebP. JPEG gives 6 too,
    // which shows that the PNG source is also written in the fallback format.
    EXPECT_EQ(FilesEnding(".webp").size(), 6);  // 3 pictures at 64 and 128 pixels
    EXPECT_EQ(FilesEnding(".jpg").size(), 6);
    EXPECT_TRUE(Idle(QStringLiteral("Attente")));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const TMemIniFile ini(Ini());
    EXPECT_EQ(ini.ReadString("Gallery", "Title", ""), "Vacances");
    EXPECT_EQ(ini.ReadString("Gallery", "Widths", ""), "64,128");
    EXPECT_EQ(ini.ReadString("Gallery", "Formats", ""), "webp,jpg");
    EXPECT_EQ(ini.ReadString("Gallery", "Folder", ""), Gallery());
    EXPECT_EQ(ini.ReadString("Gallery", "Source", ""), Photos());

    // Read back for the same folder; a second run finds nothing to make and opens the page.
    panel.editTitle->clear();
    asked = {};
    openPage = true;
    OpenGallery();
    EXPECT_EQ(panel.editTitle->text(), "Vacances");
    EXPECT_EQ(panel.editWidths->text(), "64,128");
    EXPECT_EQ(dialog.Repertoire->text(), Gallery());
    dialog.btnOkClick();
    // No folder question this time, as the gallery exists; the Yes to the closing question leads
    // straight to the page's address.
    EXPECT_EQ(asked.Lines, (QStringList{OpenQuestion, "open: " + QUrl::fromLocalFile(Gallery("index.html")).toString()}));

    // Another folder: its own name and a folder beside it, the same widths and formats.
    dialog.Host.SelectedFolder = [this] { return dir.Path("elsewhere"); };
    // The title and destination belong to the stored source folder, so a different source gets
    // proposals made from its own name, while the formats carry over.
    OpenGallery();
    EXPECT_EQ(panel.editTitle->text(), "elsewhere");
    EXPECT_EQ(dialog.Repertoire->text(), dir.Path("elsewhere-galerie"));
    EXPECT_EQ(panel.editFormats->text(), "webp,jpg");
}

// With its box checked, each sub-folder (a selection's too) is an album with
// its page, and with the other each album offers its download; both are kept
// for that folder only. Unchecked again, the albums' photos would go: asked first.
TEST_F(GalleryMode, SubFoldersAsAlbumsWithTheirDownloads)
{
    AddCell("a.jpg", true, ikJpeg, 200, 150);
    AddCell("b.jpg", false, ikJpeg, 200, 150);
    // One album, one album inside it and a hidden folder. The last must be left out of the count,
    // the pages and the downloads.
    for (const char* name : {"sub/c.jpg", "sub/deeper/d.png", ".hidden/e.jpg"}) {
        QDir().mkpath(QFileInfo(Photos() + "/" + name).path());
        MakePicture(Photos() + "/" + name, QString(name).endsWith("png") ? ikPng : ikJpeg, 200, 150);
    }
    OpenGallery();
    EXPECT_FALSE(panel.chkAlbums->isChecked());
    EXPECT_FALSE(panel.chkZip->isChecked());
    panel.editWidths->setText("64");
    panel.editFormats->setText("jpg");
    EXPECT_EQ(Status(), "1 dans la sélection");
    panel.chkAlbums->setChecked(true);
    // The count follows the check box at once, without reopening: c.jpg and d.png are added, while
    // b.jpg, not selected, stays out although it lies in the same folder as a.jpg.
    EXPECT_EQ(Status(), "1 dans la sélection, 2 dans les sous-dossiers");
    panel.chkZip->setChecked(true);
    createFolder = true;
    dialog.btnOkClick();

    EXPECT_TRUE(asked.Errors.isEmpty()) << qPrintable(asked.Errors.join('\n'));
    // One page for the top folder and one for each album, at any depth; the downloads below follow
    // the same pattern.
    EXPECT_EQ(FilesEnding("index.html"), (QStringList{"index.html", "sub/deeper/index.html", "sub/index.html"}));
    EXPECT_EQ(FilesEnding(".zip"), (QStringList{"sub/deeper/vg_album.zip", "sub/vg_album.zip", "vg_album.zip"}));
    EXPECT_EQ(FilesEnding("-64.jpg").size(), 3u) << "the selected a.jpg, c.jpg and d.png, not the hidden folder's";
    EXPECT_FALSE(ReadBytes(Gallery("index.html")).contains("b-64"));

    OpenGallery();
    EXPECT_TRUE(panel.chkAlbums->isChecked());
    EXPECT_TRUE(panel.chkZip->isChecked());
    asked = {};
    // Declines the question to come. Unchecking the albums would take c.jpg and d.png out of the
    // gallery, and this prompt is the one that guards it.
    createFolder = false;
    panel.chkAlbums->setChecked(false);
    dialog.btnOkClick();
    EXPECT_TRUE(asked.Lines.value(0).startsWith("folder: 2 photo(s) de la galerie")) << qPrintable(asked.Lines.join('\n'));
    // Declined, so the pages of both albums are still there.
    EXPECT_EQ(FilesEnding("index.html").size(), 3);

    dialog.Host.SelectedFolder = [this] { return dir.Path("elsewhere"); };
    QDir().mkpath(dir.Path("elsewhere"));
    OpenGallery();
    EXPECT_FALSE(panel.chkAlbums->isChecked());
    EXPECT_FALSE(panel.chkZip->isChecked());
}

// Refused before the run, the dialog left open: nothing is asked, written or stored.
TEST_F(GalleryMode, DestinationsInsideTheSourceAndBadFieldsAreRefused)
{
    AddCell("a.jpg", true, ikJpeg, 64, 48);
    const QString site = dir.Path("site");
    // A folder with a page made by someone else. The gallery would overwrite index.html, so the
    // dialog has to refuse such a destination.
    QDir().mkpath(site);
    WriteFile(site + "/index.html", "<p>mine</p>");
    struct Row {
        QString destination;
        const char* widths;
        const char* formats;
        QString error;
    };
    const QString inside = QStringLiteral("Le dossier de la galerie « %1 » est dans le dossier source « %2 » : choisissez-en un en dehors.");
    // The first four rows concern the folder: the source itself, one below it, a relative path
    // (taken from the source folder, hence inside it) and a blank. Then come the foreign page, a
    // width that is no number, and formats whose last one is not jpg or png. Each row is wrong in
    // one way only, so exactly one message is expected.
    const Row rows[] = {
        {Photos(), "64", "webp,jpg", inside.arg(Photos(), Photos())},
        {Photos() + "/web/site", "64", "webp,jpg", inside.arg(Photos() + "/web/site", Photos())},
        {"web", "64", "webp,jpg", inside.arg(Photos() + "/web", Photos())},
        {" ", "64", "webp,jpg", "Choisissez le dossier de la galerie."},
        {site, "64", "webp,jpg",
         "Le dossier « " + site + " » contient déjà une page index.html qui n'est pas celle d'une galerie : choisissez-en un autre."},
        {Out(), "64,abc", "webp,jpg", "Largeurs : des nombres de 1 à 16384 séparés par des virgules, par exemple 480,960,1600."},
        {Out(), "64", "jpg,webp", "Formats : avif, webp, jpg ou png séparés par des virgules, chacun une fois, le dernier jpg ou png (par exemple avif,webp,jpg)."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(qPrintable(row.destination + " " + row.widths + " " + row.formats));
        asked = {};
        // Set before each row, so an acceptance could only come from the click under test.
        dialog.setResult(QDialog::Rejected);
        OpenGallery();
        dialog.Repertoire->setText(row.destination);
        panel.editWidths->setText(row.widths);
        panel.editFormats->setText(row.formats);
        dialog.btnOkClick();
        EXPECT_EQ(asked.Errors, QStringList{row.error});
        EXPECT_TRUE(asked.Lines.isEmpty());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // The status is still the count of the opening, which shows that the run did not begin.
        EXPECT_TRUE(Idle(QStringLiteral("1 dans la sélection")));
    }
    EXPECT_FALSE(QFileInfo::exists(Photos() + "/web"));
    EXPECT_FALSE(QFileInfo::exists(Out()));
    EXPECT_EQ(QDir(site).entryList(QDir::Files), QStringList{"index.html"});
    // Also holds for the rows whose folder was right: a refused field keeps the other fields from
    // being stored as well.
    EXPECT_TRUE(StoredKeys("Gallery").isEmpty());
}

// The gallery runs on a thread of its own: Cancel, clicked as soon as the run
// starts, stops it before its first picture, and the previous gallery stays
// as it was.
TEST_F(GalleryMode, CancelStopsTheRunAndKeepsThePreviousGallery)
{
    AddCell("a.jpg", false, ikJpeg, 200, 150);
    AddCell("b.jpg", false, ikJpeg, 200, 150);
    OpenGallery();
    panel.editWidths->setText("64");
    panel.editFormats->setText("webp,jpg");
    dialog.btnOkClick();
    // All files of the finished gallery, taken as the state that the cancelled run must leave.
    const QStringList before = FilesEnding("");
    ASSERT_EQ(FilesEnding(".webp").size(), 2);

    asked = {};
    OpenGallery();
    // Another width gives the second run real work; with the same 64 it might have nothing to
    // make, and an unchanged folder would prove nothing.
    panel.editWidths->setText("128");
    // Queued before the run starts and delivered while btnOkClick waits for the gallery's thread.
    // That wait must keep handling events, or the click would arrive only after the gallery was
    // finished.
    QMetaObject::invokeMethod(dialog.btnCancel, &QPushButton::click, Qt::QueuedConnection);
    dialog.btnOkClick();

    const QString stopped = QStringLiteral("Interrompu : 0 fichier(s) écrit(s) sur 2");
    EXPECT_EQ(asked.Informed, QStringList{stopped});
    EXPECT_TRUE(asked.Lines.isEmpty());
    EXPECT_EQ(FilesEnding(""), before);
    // The width of the last completed run: the 128 typed for the cancelled one is not kept.
    EXPECT_EQ(TMemIniFile(Ini()).ReadString("Gallery", "Widths", ""), "64");
    EXPECT_TRUE(Idle(stopped));
}

// A gallery of a few selected pictures into a gallery of more asks first:
// declined, nothing changes and the dialog stays; agreed, the others go.
TEST_F(GalleryMode, ASelectionThatLeavesPhotosOutAsksFirst)
{
    AddCell("a.jpg", false, ikJpeg, 200, 150);
    AddCell("b.jpg", false, ikJpeg, 200, 150);
    AddCell("c.jpg", false, ikJpeg, 200, 150);
    OpenGallery();
    panel.editWidths->setText("64");
    panel.editFormats->setText("webp,jpg");
    createFolder = true;
    dialog.btnOkClick();
    ASSERT_EQ(FilesEnding(".jpg").size(), 3);
    // The first gallery was made of the whole folder. Selecting one picture now makes the next one
    // a selection, which leaves a.jpg and b.jpg out.
    grid.Images[2].Selected = true;
    const QStringList before = FilesEnding("");

    const QString question = "folder: 2 photo(s) de la galerie « " + Gallery() +
                             " » ne sont pas parmi les images choisies : elles en seront retirées, avec leurs fichiers. "
                             "Continuer ?";
    // Refusal comes first because it must leave the gallery as it was; the agreement then starts
    // from the same three photos and brings them down to one.
    for (const bool agreed : {false, true}) {
        SCOPED_TRACE(agreed);
        asked = {};
        dialog.setResult(QDialog::Rejected);
        OpenGallery();
        createFolder = agreed;
        dialog.btnOkClick();
        EXPECT_EQ(asked.Lines.value(0), question);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, agreed);
        EXPECT_EQ(FilesEnding(".jpg").size(), agreed ? 1u : 3u);
        if (!agreed) {
            EXPECT_EQ(FilesEnding(""), before);
        }
    }
}

// A picture that cannot be read is left out of the page and named in the
// closing question; the rest of the gallery is made.
TEST_F(GalleryMode, APictureThatCannotBeReadIsListedAndLeftOut)
{
    AddCell("a.jpg", true, ikJpeg, 200, 150);
    AddFileCell(WriteFile(Photos() + "/text.jpg", "words"));
    OpenGallery();
    panel.editWidths->setText("64");
    panel.editFormats->setText("jpg");
    dialog.btnOkClick();

    // The folder question and the closing question. Unlike in the batch modes, the list of
    // failures has no message of its own but is put inside the closing question.
    ASSERT_EQ(asked.Lines.size(), 2);
    const QString question = asked.Lines[1];
    EXPECT_TRUE(question.startsWith("yes/no: Galerie web terminée :)\n\nFichiers non écrits :\ntext.jpg: ")) << qPrintable(question);
    EXPECT_TRUE(question.endsWith("\n\nOuvrir la galerie dans le navigateur ?")) << qPrintable(question);
    EXPECT_EQ(FilesEnding(".jpg").size(), 1);
    // The page must show the good picture and have no trace of the bad one, which would otherwise
    // be a broken link.
    const QByteArray page = ReadBytes(Gallery("index.html"));
    EXPECT_TRUE(page.contains("a-64.jpg"));
    EXPECT_FALSE(page.contains("text-64"));
}

// Each quality button opens the format options dialog on its format's panel
// for [Gallery], whose JPEG and WebP qualities start at the gallery's 82 and
// 81, shown as the run will use them and kept so by an Ok that changes nothing.
TEST_F(GalleryMode, QualityButtonsOpenTheirFormatsPanelForTheGallerySection)
{
    OpenGallery();
    struct Row {
        QPushButton* button;
        QFrame* shown;
    };
    // Pairs each button with the one frame it should leave visible; the loop below checks the
    // other three as well, so a panel left over from the previous click is noticed.
    const Row rows[] = {
        {panel.btnAvif, options.pAVIF}, {panel.btnWebp, options.pWebP}, {panel.btnJpeg, options.pJPG}, {panel.btnPng, options.pPNG}};
    for (const Row& row : rows) {
        SCOPED_TRACE(qPrintable(row.button->objectName()));
        // Posted before the click for the same reason as in the batch modes: the click returns
        // only once the options dialog is closed.
        QTimer::singleShot(0, &options, [this] { options.close(); });
        row.button->click();
        for (QFrame* frame : {options.pAVIF, options.pWebP, options.pJPG, options.pPNG})
            EXPECT_EQ(frame->isHidden(), frame != row.shown) << qPrintable(frame->objectName());
        EXPECT_EQ(options.IniSection, "Gallery");
        // Both qualities are checked for all four buttons, since the whole section is loaded
        // whichever panel is shown.
        EXPECT_EQ(options.barQuality->value(), 82);
        EXPECT_EQ(options.barWebpQuality->value(), 81);
    }
    // Nothing has been stored in this section by the test beforehand, so these are the values a
    // gallery run would start from after the four visits to the options dialog.
    EXPECT_EQ(GallerySaveOptions(Ini(), "Gallery").JpgQuality, 82);
    EXPECT_EQ(GallerySaveOptions(Ini(), "Gallery").WebpQuality, 81);
    EXPECT_EQ(GallerySaveOptions(Ini(), "Gallery").AvifSpeed, 6);
}
