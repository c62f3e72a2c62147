// The format options dialog: what it loads from a mode's section, what its two
// OK buttons write, what Cancel, Escape and the close box leave in the controls.
#include "widgets/AppPaths.h"
#include "base/IniFile.h"
#include "batch/ui/HintSlider.h"
#include "batch/ui/FormatOptionsDialog.h"
#include "tests/TestUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Drives the format options dialog through its controls and compares two places afterwards: the
// settings file on disk and the values the controls still hold. A test stores a section, shows the
// dialog on it, changes controls, and ends with a button, Escape or a close. Show has to come
// after Store, because showing is what loads the section. The settings path points into a
// temporary folder for the length of one test, so the tests share no settings.
class FormatOptions : public testing::Test {
protected:
    void SetUp() override { SetSettingsFilePath(Ini()); }
    void TearDown() override { SetSettingsFilePath({}); }

    QString Ini() const { return dir.Path("vignar.ini"); }
    // Starts from fresh options, so fields not passed here go out with their defaults; the WebP
    // and AVIF checks build on that.
    void Store(const QString& section, int quality, bool progressive, bool interlaced)
    {
        TSaveOptions stored;
        stored.JpgQuality = quality;
        stored.JpgPEncoding = progressive;
        stored.PNGEntrlaced = interlaced;
        stored.SaveToIni(Ini(), section);
    }
    // Sent straight to the dialog and handled before the call returns, so the test needs neither
    // keyboard focus nor an event loop.
    void PressEscape()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &press);
    }
    // Reads the file anew on each call, so a check sees what was written and not what the dialog
    // holds in memory.
    TSaveOptions Stored(const QString& section) const { return TSaveOptions(Ini(), section); }

    // As the batch dialog shows it: one panel, fresh options, the mode's section.
    void Show(bool jpeg, const QString& section = QStringLiteral("DoThumbs"))
    {
        dialog.pJPG->setVisible(jpeg);
        dialog.pPNG->setVisible(!jpeg);
        options = TSaveOptions();
        dialog.SaveOptions = &options;
        dialog.IniSection = section;
        dialog.show();
    }

    TempDir dir;
    // Declared before the dialog and so destroyed after it: the dialog keeps a pointer to these
    // options.
    TSaveOptions options;
    TfrmOptions dialog;
};

}  // namespace

TEST_F(FormatOptions, DesignedValuesBeforeTheFirstShowing)
{
    const TSaveOptions current = dialog.CurrentSaveOptions();
    EXPECT_EQ(current.JpgQuality, 100);
    EXPECT_FALSE(current.JpgPEncoding);
    EXPECT_FALSE(current.PNGEntrlaced);
    EXPECT_EQ(dialog.objectName(), "frmOptions");
    EXPECT_EQ(dialog.barQuality->objectName(), "barQuality");
}

TEST_F(FormatOptions, ShowingLoadsTheSectionClamped)
{
    struct Row {
        int stored;
        int shown;
    };
    // One value in range and one past each end: 150 comes up as 100, -20 as 0.
    for (const Row row : {Row{75, 75}, Row{150, 100}, Row{-20, 0}}) {
        SCOPED_TRACE(row.stored);
        Store("DoThumbs", row.stored, true, false);
        // 50 is none of the expected values, so a showing that loaded nothing would fail the next
        // check.
        dialog.barQuality->setValue(50);
        Show(true);
        EXPECT_EQ(dialog.barQuality->value(), row.shown);
        EXPECT_TRUE(dialog.chkProgresive->isChecked());
        EXPECT_EQ(dialog.ShownQuality, row.shown);
        // OK writes what the slider shows, not what was stored.
        dialog.Button1->click();
        EXPECT_EQ(Stored("DoThumbs").JpgQuality, row.shown);
    }
}

// Every slider writes its value above its thumb, whole and once: inside its
// own bounds at both ends, clear of the panel's other controls, and no label
// of the dialog repeats it.
TEST_F(FormatOptions, EverySliderShowsItsValueOnceAboveItsThumb)
{
    for (TMyTrackBar* bar : {dialog.barQuality, dialog.barWebpQuality, dialog.barAvifQuality, dialog.barAvifSpeed}) {
        SCOPED_TRACE(bar->objectName().toStdString());
        // Show does not touch the WebP and AVIF panels, so the slider's own panel is made visible
        // first.
        bar->parentWidget()->show();
        Show(bar == dialog.barQuality);
        EXPECT_FALSE(bar->geometry().intersects(dialog.pMeta->geometry()));  // the panels fill the dialog
        for (const int value : {bar->minimum(), bar->maximum() / 2, bar->maximum()}) {
            SCOPED_TRACE(value);
            bar->setValue(value);
            const QRect box = bar->ValueRect();
            const QRect thumb = bar->GetThumbRect();
            EXPECT_TRUE(bar->rect().contains(box));
            // QRect's bottom() is the last row inside it, so the box may share at most the thumb's
            // top row.
            EXPECT_LE(box.bottom(), thumb.top());
            EXPECT_GE(box.width(), bar->fontMetrics().horizontalAdvance(QString::number(value)));
            EXPECT_GE(box.height(), bar->fontMetrics().height());
            // Near an end the box is held inside the slider and cannot stay centred on the thumb,
            // so centring is checked only when the box touches neither edge. One pixel is allowed
            // for the rounding of center().
            if (box.left() > 0 && box.right() < bar->width() - 1) {
                EXPECT_LE(std::abs(box.center().x() - thumb.center().x()), 1);
            }
            // ValueRect is in the slider's coordinates; moved by its position it can be compared
            // with the geometry of its siblings, which is relative to the panel. Deeper children
            // would have another origin, hence the direct children alone.
            const QRect inPanel = box.translated(bar->pos());
            for (QWidget* other : bar->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other != bar && other->isVisible()) {
                    EXPECT_FALSE(other->geometry().intersects(inPanel)) << other->objectName().toStdString();
                }
            }
            for (const QLabel* label : dialog.findChildren<QLabel*>()) {
                EXPECT_NE(label->text(), QString::number(value)) << label->objectName().toStdString();
            }
        }
        // Closing makes the next Show a new showing, and hiding the panel keeps it from lying over
        // the next slider's.
        dialog.close();
        bar->parentWidget()->hide();
    }
}

TEST_F(FormatOptions, OkCancelEscapeAndCloseBox)
{
    enum class End { Ok, Cancel, Escape, CloseBox };
    struct Row {
        End end;
        int storedAfter;   // JpgQuality in the file
        int controlAfter;  // the slider, which the next thumbnail run uses
        int result;
    };
    // The file holds 75 and the slider is moved to 40. OK keeps 40 in both, Cancel and Escape put
    // the slider back to 75, and the close box leaves the file at 75 but the slider at 40.
    const Row rows[] = {
        {End::Ok, 40, 40, QDialog::Accepted},
        {End::Cancel, 75, 75, QDialog::Rejected},
        {End::Escape, 75, 75, QDialog::Rejected},
        {End::CloseBox, 75, 40, QDialog::Rejected},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.end));
        Store("DoThumbs", 75, false, false);
        Show(true);
        dialog.barQuality->setValue(40);
        dialog.chkProgresive->setChecked(true);
        switch (row.end) {
        case End::Ok: dialog.Button1->click(); break;
        case End::Cancel: dialog.Button2->click(); break;
        case End::Escape: PressEscape(); break;
        case End::CloseBox: dialog.close(); break;
        }
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), row.result);
        EXPECT_EQ(Stored("DoThumbs").JpgQuality, row.storedAfter);
        // Progressive is stored off and switched on together with the move to 40, so it must be on
        // exactly where the quality is 40.
        EXPECT_EQ(Stored("DoThumbs").JpgPEncoding, row.storedAfter == 40);
        EXPECT_EQ(dialog.CurrentSaveOptions().JpgQuality, row.controlAfter);
        EXPECT_EQ(dialog.CurrentSaveOptions().JpgPEncoding, row.controlAfter == 40);
    }
}

// The PNG panel's OK also writes the JPEG values loaded at showing, so the stored 150 turns into
// 100 although its slider was never shown.
TEST_F(FormatOptions, PngOkWritesTheInterlaceWithTheJpegValuesAsLoaded)
{
    Store("Resize", 150, true, false);
    Show(false, "Resize");
    EXPECT_TRUE(dialog.Button4->isDefault());
    dialog.chkEntrlaced->setChecked(true);
    dialog.Button4->click();
    const TSaveOptions stored = Stored("Resize");
    EXPECT_TRUE(stored.PNGEntrlaced);
    EXPECT_EQ(stored.JpgQuality, 100);  // clamped as shown
    EXPECT_TRUE(stored.JpgPEncoding);
    // The save goes to the section the dialog was given, and the default one of the other tests is
    // not created.
    EXPECT_FALSE(TMemIniFile(Ini()).SectionExists("DoThumbs"));
}

// The JPEG panel is shown, yet the interlace box is loaded as well: loading does not depend on the
// visible panel. Cancel leaves the loaded values for a run to read.
TEST_F(FormatOptions, ConvertSectionLoadedIntoTheControlsTheRunsRead)
{
    Store("Convert", 33, true, true);
    Show(true, "Convert");
    dialog.Button2->click();
    const TSaveOptions current = dialog.CurrentSaveOptions();
    EXPECT_EQ(current.JpgQuality, 33);
    EXPECT_TRUE(current.JpgPEncoding);
    EXPECT_TRUE(current.PNGEntrlaced);
}

// Show would set the pointer, so the steps are done by hand. The slider keeps its designed 100
// instead of the stored 20, and OK still accepts but leaves 20 in the file, not 60.
TEST_F(FormatOptions, WithoutSaveOptionsNothingIsLoadedOrWritten)
{
    Store("DoThumbs", 20, false, false);
    dialog.pJPG->show();
    dialog.SaveOptions = nullptr;
    dialog.IniSection = "DoThumbs";
    dialog.show();
    EXPECT_EQ(dialog.barQuality->value(), 100);
    dialog.barQuality->setValue(60);
    dialog.Button1->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored("DoThumbs").JpgQuality, 20);
}

TEST_F(FormatOptions, WebpAndAvifPanelsStoreTheirKeysBesideTheOthers)
{
    struct Row {
        const char* panel;
        bool escape;  // else the panel's OK
    };
    for (const Row& row : {Row{"pWebP", false}, Row{"pWebP", true}, Row{"pAVIF", false}, Row{"pAVIF", true}}) {
        SCOPED_TRACE(std::string(row.panel) + (row.escape ? " escape" : " ok"));
        Store("Convert", 55, true, true);
        dialog.findChild<QFrame*>(row.panel)->show();
        Show(false, "Convert");
        // Show(false) has just made the PNG panel visible; with it hidden, the default button is
        // the tested panel's OK.
        dialog.pPNG->hide();
        const bool webp = std::string(row.panel) == "pWebP";
        EXPECT_TRUE((webp ? dialog.Button5 : dialog.Button7)->isDefault());
        EXPECT_EQ(dialog.barWebpQuality->value(), 80);  // the web defaults
        EXPECT_EQ(dialog.barAvifQuality->value(), 60);
        EXPECT_EQ(dialog.barAvifSpeed->value(), 6);
        // Controls of both panels are changed in each row, so that the file shows whose values an
        // OK saves.
        dialog.barWebpQuality->setValue(30);
        dialog.chkLossless->setChecked(true);
        dialog.barAvifQuality->setValue(45);
        dialog.barAvifSpeed->setValue(9);
        dialog.cbMetadata->setCurrentIndex(int(TMetadataChoice::All));  // saved by every panel's OK
        if (row.escape)
            PressEscape();
        else
            (webp ? dialog.Button5 : dialog.Button7)->click();
        EXPECT_EQ(dialog.result(), row.escape ? QDialog::Rejected : QDialog::Accepted);
        const TSaveOptions stored = Stored("Convert");
        // An OK saves its own panel's keys and leaves the other's: after the WebP OK the file has
        // WebP quality 30, but AVIF quality 60 and speed 6.
        const bool webpSaved = !row.escape && webp, avifSaved = !row.escape && !webp;
        EXPECT_EQ(stored.WebpQuality, webpSaved ? 30 : 80);
        EXPECT_EQ(stored.WebpLossless, webpSaved);
        EXPECT_EQ(stored.AvifQuality, avifSaved ? 45 : 60);
        EXPECT_EQ(stored.AvifSpeed, avifSaved ? 9 : 6);
        EXPECT_EQ(stored.Metadata, row.escape ? TMetadataChoice::None : TMetadataChoice::All);
        EXPECT_EQ(stored.JpgQuality, 55);
        EXPECT_TRUE(stored.PNGEntrlaced);
        // The controls go by how the dialog ended, not by the panel: after the AVIF OK the WebP
        // slider still shows 30 while the file says 80. Escape brings back 80 and 6.
        EXPECT_EQ(dialog.CurrentSaveOptions().WebpQuality, row.escape ? 80 : 30);
        EXPECT_EQ(dialog.CurrentSaveOptions().AvifSpeed, row.escape ? 6 : 9);
        dialog.findChild<QFrame*>(row.panel)->hide();
        // Otherwise values saved by this row could reach the next one, which expects the defaults
        // at showing.
        QFile::remove(Ini());
    }
}
