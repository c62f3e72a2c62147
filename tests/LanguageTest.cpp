/*
 * Checks that XML language files translate the program's live widgets, and that the option dialog
 * lists, shows and stores the chosen language. A shared fixture points the languages folder and
 * the settings file, both global to the process, at a temporary folder and clears them afterwards.
 * Most tests write a file there, pass its path to ApplyLanguageFile, which finds the existing
 * windows and controls by object name, and read the properties back. The last tests apply the
 * shipped files to the real windows and compare the texts shown before and after.
 */
#include "widgets/AppPaths.h"
#include "app/AppWindows.h"
#include "app/ScrollingPage.h"
#include "base/IniFile.h"
#include "app/MainWindow.h"
#include "app/i18n/LanguageFiles.h"
#include "app/OptionsDialog.h"
#include "widgets/StatusPanels.h"
#include "tests/TestUtil.h"
#include "app/i18n/Translator.h"
#include "widgets/Variables.h"
#include "app/AboutBox.h"
#include "batch/ui/BatchDialog.h"
#include "batch/ui/FormatOptionsDialog.h"
#include "app/i18n/QtTranslations.h"
#include "widgets/UiLanguage.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Settings file and "langues" in a temporary folder for each test.
class LanguageFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(root.Path()).mkdir("langues");
        SetLanguagesFolder(root.Path("langues"));
        SetSettingsFilePath(root.Path("vignar.ini"));
    }
    void TearDown() override
    {
        // These paths are global, so without the reset a later test would still look into this
        // test's folder.
        SetLanguagesFolder({});
        SetSettingsFilePath({});
    }
    QString Langues(const QString& name) const { return root.Path("langues/" + name); }
    // Stores the text as UTF-8, which XML assumes when no encoding is declared, and returns the
    // full path.
    QString WriteLanguage(const QString& name, const QString& xml) const
    {
        return WriteFile(Langues(name), xml.toUtf8());
    }

    TempDir root;
};

using LanguageFilesTest = LanguageFolderTest;

TEST_F(LanguageFilesTest, ListsXmlFilesDirectlyInTheFolderInSearchOrder)
{
    // Written in reverse order, so that the expected order cannot come from creation. A.XML also
    // shows that the suffix matches in either case.
    WriteLanguage("b.xml", "<r/>");
    WriteLanguage("A.XML", "<r/>");
    WriteLanguage("notes.txt", "");
    // A folder whose name ends in .xml and a file one level down: neither may be listed.
    QDir(Langues({})).mkpath("folder.xml");
    QDir(Langues({})).mkpath("sub");
    WriteLanguage("sub/c.xml", "<r/>");

    EXPECT_EQ(ListLanguageFiles(), QStringList({Langues("A.XML"), Langues("b.xml")}));
    EXPECT_EQ(LanguageName(Langues("Français.v2.xml")), "Français.v2");
}

TEST_F(LanguageFilesTest, ChoosesTheFileOfTheIndexOrKeepsThePrevious)
{
    const QString first = WriteLanguage("English.xml", "<r/>");
    const QString second = WriteLanguage("Français.xml", "<r/>");
    // Index -1 becomes 0 and picks the first file; 2 is past the two files, so both the index and
    // the previous file stay.
    const struct {
        int Language;
        int ChosenLanguage;
        QString Chosen;
    } cases[] = {{-1, 0, first}, {0, 0, first}, {1, 1, second}, {2, 2, "previous.xml"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        // A copy, because ChooseLanguageFile takes the index by reference and may change it.
        int language = c.Language;
        EXPECT_EQ(ChooseLanguageFile(language, "previous.xml"), c.Chosen);
        EXPECT_EQ(language, c.ChosenLanguage);
    }
    QFile::remove(first);
    QFile::remove(second);
    int language = -1;
    // With no files even -1 stays -1: there is no first file to fall back to.
    EXPECT_EQ(ChooseLanguageFile(language, "previous.xml"), "previous.xml");
    EXPECT_EQ(language, -1);
}

class OptionDialogTest : public LanguageFolderTest {
protected:
    // Built before SetUp runs, thus before the temporary folder is set, so the language list has
    // to be read in FormShow and not in the constructor.
    TfrmOption dialog;
};

TEST_F(OptionDialogTest, ShowsTheValuesAndTheLanguagesFound)
{
    WriteLanguage("English.xml", "<r/>");
    WriteLanguage("Français.xml", "<r/>");
    // The values are, in order, OutQ, SavQ, SavDir, OutPriority and Language. 6 is the last entry
    // of ThreadPriority, and 1 is the second language in the listed order.
    dialog.FormShow({3, 5, "vignettes", 6, 1});

    EXPECT_EQ(dialog.objectName(), "frmOption");
    EXPECT_EQ(dialog.OutQ->count(), 8);
    EXPECT_EQ(dialog.SavQ->itemText(7), "Lanczos3");
    EXPECT_EQ(dialog.ThreadPriority->itemText(6), "Temps réel");
    EXPECT_EQ(dialog.Language->count(), 2);
    EXPECT_EQ(dialog.Language->itemText(0), "English");
    EXPECT_EQ(dialog.Language->itemText(1), "Français");
    const TProgramOptions shown = dialog.Values();
    EXPECT_EQ(shown.OutQ, 3);
    EXPECT_EQ(shown.SavQ, 5);
    EXPECT_EQ(shown.SavDir, "vignettes");
    EXPECT_EQ(shown.OutPriority, 6);
    EXPECT_EQ(shown.Language, 1);
}

TEST_F(OptionDialogTest, OutOfRangeValuesShowDefaultsAndNoLanguage)
{
    WriteLanguage("English.xml", "<r/>");
    // Each number is just outside its range: 8 after the eight entries 0 to 7, -1 before them, 7
    // after the priorities 0 to 6, and language 1 with one file. The first three fall back to
    // their own defaults 0, 7 and 2; the language selects nothing.
    dialog.FormShow({8, -1, "thumbnail", 7, 1});
    const TProgramOptions shown = dialog.Values();
    EXPECT_EQ(shown.OutQ, 0);
    EXPECT_EQ(shown.SavQ, 7);
    EXPECT_EQ(shown.OutPriority, 2);
    EXPECT_EQ(shown.Language, -1);
}

TEST_F(OptionDialogTest, WithoutSettingsTheFirstOfTwoLanguagesIsChosenAndShown)
{
    const QString first = WriteLanguage("English.xml", "<r/>");
    WriteLanguage("Français.xml", "<r/>");
    TProgramOptions options; // no settings file: the defaults, Language 0
    // The index is changed in place and then shown, so the dialog and the file in use must agree
    // on it.
    EXPECT_EQ(ChooseLanguageFile(options.Language, {}), first);
    dialog.FormShow(options);
    EXPECT_EQ(dialog.Language->currentText(), "English");
}

TEST_F(OptionDialogTest, CancelKeepsTheChangesForTheRunButStoresNothing)
{
    WriteFile(root.Path("vignar.ini"), "[Options]\nOutQ=1\n");
    dialog.FormShow({1, 7, "thumbnail", 2, 0});
    dialog.OutQ->setCurrentIndex(4);
    dialog.Cancel->click();

    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Values reads the controls, so a cancelled change is still there for the caller.
    EXPECT_EQ(dialog.Values().OutQ, 4);
    EXPECT_EQ(ReadBytes(root.Path("vignar.ini")), "[Options]\nOutQ=1\n");
}

TEST_F(OptionDialogTest, OkStoresTheOptionsAndKeepsTheOtherSections)
{
    WriteFile(root.Path("vignar.ini"), "[Main]\nPath=/photos\n[Options]\nOutQ=1\n[Resize]\nFormat=2\n");
    WriteLanguage("English.xml", "<r/>");
    dialog.FormShow({1, 7, "thumbnail", 2, 0});
    dialog.OutQ->setCurrentIndex(2);
    dialog.SavQ->setCurrentIndex(3);
    dialog.SavDir->setText("mini");
    dialog.ThreadPriority->setCurrentIndex(5);
    dialog.Ok->click();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Read from disk after the click. The default -9 is a value no option here takes, so a key
    // that was not written fails its check.
    const TMemIniFile ini(root.Path("vignar.ini"));
    EXPECT_EQ(ini.ReadInteger("Options", "OutQ", -9), 2);
    EXPECT_EQ(ini.ReadInteger("Options", "SavQ", -9), 3);
    EXPECT_EQ(ini.ReadString("Options", "SavDir", {}), "mini");
    EXPECT_EQ(ini.ReadInteger("Options", "OutPriority", -9), 5);
    EXPECT_EQ(ini.ReadInteger("Options", "Language", -9), 0);
    EXPECT_EQ(ini.ReadString("Main", "Path", {}), "/photos");
    EXPECT_EQ(ini.ReadInteger("Resize", "Format", -9), 2);
}

// A window of every kind of control the translator handles, and a dialog it
// owns with a control of the same name.
class TranslatorTest : public LanguageFolderTest {
protected:
    void SetUp() override
    {
        // Must be called by hand, since this override replaces it; without it WriteLanguage would
        // have no langues folder to write to.
        LanguageFolderTest::SetUp();
        window = std::make_unique<QWidget>();
        window->setObjectName("frmProbe");
        window->setWindowTitle("Sonde");
        label = Named(new QLabel("Libellé", window.get()), "Label1");
        auto* group = Named(new QGroupBox("Groupe", window.get()), "Group1");
        button = Named(new QPushButton("Bouton", group), "btnOk");
        edit = Named(new QLineEdit("texte", group), "Edit1");
        combo = Named(new QComboBox(group), "Combo1");
        // Each item carries data and the middle one is selected below, so a test can tell whether
        // translating the texts disturbs either.
        combo->addItem("un", 10);
        combo->addItem("deux", 20);
        combo->addItem("trois", 30);
        combo->setCurrentIndex(1);
        menu = Named(new QMenu("Fichier", window.get()), "menuFichier");
        action = Named(new QAction("Action", window.get()), "actGo");
        menu->addAction(action);
        panels = Named(new TStatusPanels(window.get()), "StatusBar");
        panels->AddPanel(200);
        panels->AddPanel(110);
        variables = new TVariables(window.get());
        variables->Register("Total", "Total");
        variables->Register("AskDel", "Supprimer ");
        child = Named(new QDialog(window.get()), "frmChild");
        childLabel = Named(new QLabel("Enfant", child), "Label1");
    }

    // Returns the pointer with its own type, so that naming fits into the line that creates the
    // object. The name is what a language file addresses.
    template <class T>
    static T* Named(T* object, const char* name)
    {
        object->setObjectName(name);
        return object;
    }

    // Writes and applies a language file; returns its path.
    QString Apply(const QString& name, const QString& body)
    {
        // The root element is added here, so a body may hold several windows side by side.
        const QString path = WriteLanguage(name, "<?xml version=\"1.0\"?>\n<language>" + body + "</language>");
        ApplyLanguageFile(path);
        return path;
    }

    QStringList ComboItems() const
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    // Owns all the objects below: they are its Qt children, directly or through the group or the
    // dialog, and die with it.
    std::unique_ptr<QWidget> window;
    QLabel* label = nullptr;
    QPushButton* button = nullptr;
    QLineEdit* edit = nullptr;
    QComboBox* combo = nullptr;
    QMenu* menu = nullptr;
    QAction* action = nullptr;
    TStatusPanels* panels = nullptr;
    TVariables* variables = nullptr;
    QDialog* child = nullptr;
    QLabel* childLabel = nullptr;
};

TEST_F(TranslatorTest, SetsCaptionsHintsTextsAndShortcutsByNameIgnoringCase)
{
    // In a raw string the \n of the caption reaches the file as a backslash and an n, and the
    // translator makes the line break. The child's caption is an element instead of an attribute;
    // both forms count.
    Apply("en.xml", R"(
        <FRMPROBE Caption="Probe">
          <label1 Caption="First\nline" Hint="About &lt;b&gt;this&lt;/b&gt;"/>
          <Group1 Caption="Group"/>
          <BTNOK Caption="&amp;Ok" Hint="Confirm"/>
          <Edit1 Text="text"/>
          <menuFichier Caption="&amp;File"/>
          <actGo Caption="Go" Hint="Go now" Shortcut="Ctrl+G"/>
        </FRMPROBE>
        <frmChild><Label1><Caption>Child</Caption></Label1></frmChild>)");

    EXPECT_EQ(window->windowTitle(), "Probe");
    EXPECT_EQ(label->text(), "First\nline");
    EXPECT_EQ(label->textFormat(), Qt::AutoText);
    EXPECT_EQ(window->findChild<QGroupBox*>("Group1")->title(), "Group");
    EXPECT_EQ(button->text(), "&Ok");
    EXPECT_EQ(button->toolTip(), "Confirm");
    EXPECT_EQ(edit->text(), "text");
    EXPECT_EQ(menu->title(), "&File");
    EXPECT_EQ(action->text(), "Go");
    EXPECT_EQ(action->toolTip(), "Go now");
    EXPECT_EQ(action->statusTip(), "Go now");
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    // Each window's names are its own, even for a dialog it owns.
    EXPECT_EQ(childLabel->text(), "Child");
    // Markup in a tool tip is shown as written, never rendered.
    EXPECT_FALSE(label->toolTip().contains("<b>"));
    EXPECT_TRUE(label->toolTip().contains("&lt;b&gt;this"));
}

TEST_F(TranslatorTest, SwitchingLanguagesKeepsWhatTheSecondFileDoesNotSet)
{
    // Nothing is reset between files: the second sets one caption only, so the hint and the label
    // text remain from the first.
    Apply("one.xml", R"(<frmProbe><btnOk Caption="Ok" Hint="Confirm"/><Label1 Caption="Label"/></frmProbe>)");
    Apply("two.xml", R"(<frmProbe><btnOk Caption="Valider"/></frmProbe>)");
    EXPECT_EQ(button->text(), "Valider");
    EXPECT_EQ(button->toolTip(), "Confirm");
    EXPECT_EQ(label->text(), "Label");
}

TEST_F(TranslatorTest, AFileThatIsMissingOrNotWellFormedChangesNothing)
{
    // In the first three broken files this part comes before the fault, so a translator that
    // applied elements while still parsing would already have changed the captions. The whole file
    // must be read first.
    const QString good = R"(<frmProbe Caption="Probe"><btnOk Caption="Ok"/></frmProbe>)";
    const struct {
        const char* Case;
        QByteArray Bytes;
    } files[] = {
        {"cut short", ("<language>" + good).toUtf8()},
        {"two roots", ("<language>" + good + "</language><more/>").toUtf8()},
        {"bad entity", ("<language>" + good + "<x>&nothing;</x></language>").toUtf8()},
        {"empty", ""},
        {"nested too deeply", "<language>" + QByteArray("<a>").repeated(200) + QByteArray("</a>").repeated(200) +
                                  good.toUtf8() + "</language>"},
    };
    // The 200 nested elements are well formed; that file is refused for its depth alone.
    for (const auto& file : files) {
        SCOPED_TRACE(file.Case);
        ApplyLanguageFile(WriteFile(Langues("broken.xml"), file.Bytes));
        EXPECT_EQ(window->windowTitle(), "Sonde");
        EXPECT_EQ(button->text(), "Bouton");
    }
    ApplyLanguageFile(Langues("missing.xml"));
    ApplyLanguageFile({});
    EXPECT_EQ(button->text(), "Bouton");
}

TEST_F(TranslatorTest, ItemsByBlockKeepSelectionAndDataAndByIndexReplaceExistingOnes)
{
    // Each line of the block is an item, trimmed, with blank ones left out; a comma does not
    // split. The doubled backslash puts \n into the file as two characters, which become a line
    // break inside the item.
    Apply("block.xml", "<frmProbe><Combo1><Items>\n      one\n      two, too\n      three\\nlines\n    </Items>"
                       "</Combo1></frmProbe>");
    EXPECT_EQ(ComboItems(), QStringList({"one", "two, too", "three\nlines"}));
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->itemData(2).toInt(), 30);

    // Indices 0 and 2 are replaced and 1 keeps its text. Index 3 is past the end, -1 is before the
    // start, and one item has no index: none of them may add an entry.
    Apply("index.xml", R"(<frmProbe><Combo1><Items>
        <Item Index="0" Value="uno"/><Item Index="2" Value="tres"/>
        <Item Index="3" Value="cuatro"/><Item Index="-1" Value="cero"/><Item Value="sin"/>
        </Items></Combo1></frmProbe>)");
    EXPECT_EQ(ComboItems(), QStringList({"uno", "two, too", "tres"}));

    // As an attribute the list has no real line ends, so here \n parts the items. Two replace
    // three, and the selected index 1 is still in range.
    Apply("shorter.xml", "<frmProbe><Combo1 Items=\"a\\nb\"/></frmProbe>");
    EXPECT_EQ(ComboItems(), QStringList({"a", "b"}));
    EXPECT_EQ(combo->currentIndex(), 1);
}

TEST_F(TranslatorTest, PanelsByIndex)
{
    // The order in the file is free and a width may be an element. Index 2 lies past the two
    // panels and must not create a third.
    Apply("panels.xml", R"(<frmProbe><StatusBar><Panels>
        <Panel Index="1" Text="Ready" Width="150"/>
        <Panel Index="0"><Width>80</Width></Panel>
        <Panel Index="2" Text="none"/>
        </Panels></StatusBar></frmProbe>)");
    EXPECT_EQ(panels->Count(), 2);
    EXPECT_EQ(panels->Panel(0).Width, 80);
    EXPECT_EQ(panels->Panel(0).Text, "");
    EXPECT_EQ(panels->Panel(1).Width, 150);
    EXPECT_EQ(panels->Panel(1).Text, "Ready");
}

TEST_F(TranslatorTest, VariablesAreReplacedByNameAndUnknownKeysIgnored)
{
    // The key matches in another case but keeps its own spelling, AskDel, and the trailing space
    // of the value survives.
    Apply("vars.xml", R"(<frmProbe><Variables>
        <Item Name="askdel" Value="Delete the folder "/>
        <Item Name="Unknown" Value="x"/>
        <Item Value="no name"/>
        </Variables></frmProbe>)");
    EXPECT_EQ(variables->Text("AskDel"), "Delete the folder ");
    EXPECT_EQ(variables->Text("Total"), "Total");
    EXPECT_EQ(variables->Keys(), QStringList({"Total", "AskDel"}));
}

TEST_F(TranslatorTest, UnknownNamesAndGuardedPropertiesAreIgnored)
{
    // Three kinds meet here: names that match nothing, properties a file may not set (names, style
    // sheet, visible, enabled), and looks it may set, flat and alignment.
    Apply("unknown.xml", R"(<frmNobody Caption="x"/>
        <frmProbe Colour="red" Name="frmOther" styleSheet="QWidget { background: url(/etc/passwd) }">
          <NoSuchControl Caption="x"/>
          <btnOk Name="btnOther" Unknown="1" visible="false" enabled="false" objectName="x" flat="true"/>
          <Label1 Caption="Plain &lt;img src='/etc/passwd'&gt;" alignment="AlignRight|AlignVCenter"/>
          <Nothing><Deeper Caption="x"/></Nothing>
        </frmProbe>)");
    EXPECT_EQ(window->objectName(), "frmProbe");
    EXPECT_TRUE(window->styleSheet().isEmpty());
    EXPECT_EQ(button->objectName(), "btnOk");
    // isHidden, since the window is never shown and isVisible would be false in any case.
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(button->isEnabled());
    // Looks are set; markup in a label becomes plain text.
    EXPECT_TRUE(button->isFlat());
    EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    // As plain text the tag is shown as characters and no image is loaded. A caption without
    // markup leaves the format at AutoText, as an earlier test checks.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), "Plain <img src='/etc/passwd'>");
}

TEST_F(TranslatorTest, FontAndAnEncodingOtherThanUtf8)
{
    // Kept as bytes: E9 is é in ISO-8859-1 but not valid UTF-8 here, and Apply would have encoded
    // the text as UTF-8. The root is called l, so its name does not matter.
    const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><l><frmProbe><Label1 Caption=\"R\xE9glages\">"
                              "<Font Name=\"DejaVu Serif\" Size=\"14\" Style=\"[fsBold,fsItalic]\"><Color>clRed</Color></Font>"
                              "</Label1></frmProbe></l>";
    ApplyLanguageFile(WriteFile(Langues("latin1.xml"), latin1));
    EXPECT_EQ(label->text(), "Réglages");
    EXPECT_EQ(label->font().family(), "DejaVu Serif");
    EXPECT_EQ(label->font().pointSize(), 14);
    EXPECT_TRUE(label->font().bold());
    EXPECT_TRUE(label->font().italic());
    EXPECT_FALSE(label->font().underline());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(TranslatorTest, BoundsOfControlsAndOfAFixedSizeWindow)
{
    // A fixed size in Qt is a minimum equal to the maximum. A new height has to move both, or the
    // window would no longer be fixed.
    child->setFixedSize(300, 200);
    label->setGeometry(10, 20, 100, 16);
    // Top is missing and abc is not a number, so 20 and 16 stay while Left and Width change.
    Apply("bounds.xml", R"(<frmProbe><Label1 Left="15" Width="140" Height="abc"/></frmProbe>
        <frmChild Height="260"/>)");
    EXPECT_EQ(label->geometry(), QRect(15, 20, 140, 16));
    EXPECT_EQ(child->minimumSize(), QSize(300, 260));
    EXPECT_EQ(child->maximumSize(), QSize(300, 260));
}

TEST_F(TranslatorTest, LabelsKeepTheirCentredBoxAndCheckBoxesGrowToTheirText)
{
    label->setGeometry(8, 16, 60, 22);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* check = Named(new QCheckBox("Court", window.get()), "chkProbe");
    check->setGeometry(24, 64, 60, 17);
    Apply("wide.xml", R"(<frmProbe><Label1 Caption="A much longer folder label:"/>
        <chkProbe Caption="A check box text far wider than designed"/></frmProbe>)");
    // The width follows the text, but place and height stay: shrinking 22 to the text's height
    // would move the vertically centred line.
    EXPECT_EQ(label->geometry(), QRect(8, 16, label->sizeHint().width(), 22));
    EXPECT_GT(label->width(), 60);
    EXPECT_EQ(check->width(), check->sizeHint().width());
    EXPECT_EQ(check->pos(), QPoint(24, 64));
    // A shorter text leaves a check box at its width.
    Apply("narrow.xml", R"(<frmProbe><chkProbe Caption="Ok"/></frmProbe>)");
    EXPECT_GT(check->width(), check->sizeHint().width());
}

TEST_F(TranslatorTest, AFileNameIsOnlyAPlainNameInsideTheLanguagesFolder)
{
    WriteLanguage("Page.html", "<p>page</p>");
    auto* scroll = Named(new THTMLScroll(window.get()), "HTMLScroll");
    // The rounds share one scroller, so Kept is the name set by the first. /etc/hosts shows that a
    // path is refused and not cut down to its last part, which would give hosts.
    const struct {
        const char* Given;
        const char* Kept;
    } cases[] = {{"Page.html", "Page.html"}, {"../Page.html", "Page.html"}, {"/etc/hosts", "Page.html"},
                 {"sub\\Page.html", "Page.html"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Given);
        Apply("page.xml", QString("<frmProbe><HTMLScroll FileName=\"%1\"/></frmProbe>").arg(c.Given));
        EXPECT_EQ(scroll->FileName(), c.Kept);
    }
    // The scroller's second folder for pictures is a path too.
    Apply("root.xml", R"(<frmProbe><HTMLScroll ServerRoot="/etc" Interval="80"/></frmProbe>)");
    EXPECT_TRUE(scroll->ServerRoot().isEmpty());
    EXPECT_EQ(scroll->Interval(), 80);
}

// Where is the path of object names plus the kind of text, as in frmProbe/Label1.text. Unnamed
// siblings share a path, so the lists are compared by position and Where mainly serves the
// messages.
struct TShownText {
    QString Where;
    QString Text;
};

// Every text a window shows or keeps for its messages, in a fixed order:
// titles, captions, tool tips, combo items, actions, menus, status panels and
// translatable texts; another window it owns is left to its own walk.
void CollectTexts(const QObject* object, const QString& where, std::vector<TShownText>& texts)
{
    // Empty texts are kept too: otherwise a text filled in by one language would shift the
    // positions after it.
    const auto add = [&](const QString& what, const QString& text) { texts.push_back({where + "." + what, text}); };
    if (const auto* widget = qobject_cast<const QWidget*>(object)) {
        add("toolTip", widget->toolTip());
        if (widget->isWindow())
            add("windowTitle", widget->windowTitle());
    }
    if (const auto* label = qobject_cast<const QLabel*>(object))
        add("text", label->text());
    if (const auto* button = qobject_cast<const QAbstractButton*>(object))
        add("text", button->text());
    if (const auto* group = qobject_cast<const QGroupBox*>(object))
        add("title", group->title());
    if (const auto* edit = qobject_cast<const QLineEdit*>(object))
        add("text", edit->text());
    if (const auto* combo = qobject_cast<const QComboBox*>(object))
        for (int i = 0; i < combo->count(); ++i)
            add("item" + QString::number(i), combo->itemText(i));
    if (const auto* action = qobject_cast<const QAction*>(object)) {
        add("text", action->text());
        add("toolTip", action->toolTip());
    }
    if (const auto* menu = qobject_cast<const QMenu*>(object))
        add("title", menu->title());
    if (const auto* panels = dynamic_cast<const TStatusPanels*>(object))
        for (int i = 0; i < panels->Count(); ++i)
            add("panel" + QString::number(i), panels->Panel(i).Text);
    if (const auto* variables = dynamic_cast<const TVariables*>(object))
        for (const QString& key : variables->Keys())
            add(key, variables->Text(key));
    for (const QObject* child : object->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        // A menu counts as a window in Qt but belongs to its owner here, so it is walked; other
        // windows are skipped, and the caller lists those it wants.
        if (!(widget && widget->isWindow() && !qobject_cast<const QMenu*>(widget)))
            CollectTexts(child, where + "/" + child->objectName(), texts);
    }
}

// Windows are walked in the order given, so the same list gives entries that match by index from
// one language to the next.
std::vector<TShownText> ShownTexts(const std::vector<QWidget*>& windows)
{
    std::vector<TShownText> texts;
    for (const QWidget* window : windows)
        CollectTexts(window, window->objectName(), texts);
    return texts;
}

// Texts that read the same in English: names, values, numbers and the
// few words both languages share.
bool SameInEnglish(const TShownText& shown)
{
    static const QStringList same = {
        "Vignar", "Select All", "Options", "&Options", "&Refresh", "Refresh", "?", "Total", "&Ok", "&Cancel",
        "Normal", "Box", "B-Spline", "Bell", "Triangle", "Hermite", "Mitchell", "Lanczos3", "Minimum", "Beta", "x",
        "TN-", "thumbnail", "ToolBar1", "ToolBar2", " Destination ", "JPG - JPEG", "GIF - CompuServe GIF",
        "PNG - Portable Network Graphics", "BMP - Windows Bitmap", "WEBP - WebP", "AVIF - AV1 Image File Format",
        "AVIF", "WebP", "JPEG", "PNG",
    };
    static const QRegularExpression letter("[A-Za-zÀ-ÿ]");
    // Numbers and signs have no letter to translate, and a text with an @ passes whatever else it
    // holds. qt_ starts the names Qt gives to inner widgets of its own, such as the line edit of a
    // spin box.
    return same.contains(shown.Text) || !shown.Text.contains(letter) || shown.Text.contains('@') ||
           shown.Where.contains("/qt_");
}

// The path starts at the test data and goes two levels up, so the real files are used and not the
// temporary langues folder.
QString ShippedLanguage(const QString& name) { return QStringLiteral(VIGNAR_TEST_DATA "/../../data/langues/") + name; }

using ShippedLanguagesTest = LanguageFolderTest;

TEST_F(ShippedLanguagesTest, EnglishReplacesEveryFrenchTextAndFrenchBringsThemBack)
{
    const TAppWindows windows = CreateAppWindows();
    const std::vector<QWidget*> all = {windows.frmThumbs.get(), windows.frmOptions, windows.frmAbout, windows.frmOption,
                                       windows.frmCreation};
    const std::vector<TShownText> french = ShownTexts(all);

    ApplyLanguageFile(ShippedLanguage("English.xml"));
    const std::vector<TShownText> english = ShownTexts(all);
    // Fatal, because the loop reads english by the index of french.
    ASSERT_EQ(english.size(), french.size());
    for (std::size_t i = 0; i < french.size(); ++i)
        if (!french[i].Text.isEmpty() && english[i].Text == french[i].Text && !SameInEnglish(french[i]))
            ADD_FAILURE() << "still French: " << qPrintable(french[i].Where) << " = " << qPrintable(french[i].Text);

    // The windows start out in French, and the file must give back each text exactly, also the
    // words that SameInEnglish lets through.
    ApplyLanguageFile(ShippedLanguage("Français.xml"));
    const std::vector<TShownText> back = ShownTexts(all);
    ASSERT_EQ(back.size(), french.size());
    for (std::size_t i = 0; i < french.size(); ++i)
        EXPECT_EQ(back[i].Text, french[i].Text) << qPrintable(french[i].Where);
}

// Message-box buttons and the folder browser come from Qt's own translations;
// a gallery's pages follow the file's locale too.
TEST_F(ShippedLanguagesTest, QtsOwnTextsFollowTheLanguageFile)
{
    const QString bare = WriteLanguage("bare.xml", "<Language><frmNone/></Language>");
    // The order matters. French comes back after English, and the bare file follows French, so it
    // has to undo the translation and not merely load none.
    const struct {
        QString file;
        const char* yes;
        const char* cancel;
        const char* locale;
    } cases[] = {
        {ShippedLanguage("Français.xml"), "&Oui", "Annuler", "fr"},
        {ShippedLanguage("English.xml"), "&Yes", "Cancel", "en"},
        {ShippedLanguage("Français.xml"), "&Oui", "Annuler", "fr"},
        {bare, "&Yes", "Cancel", ""},  // no Locale: Qt's English
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.file));
        ApplyLanguageFile(c.file);
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), c.yes);
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), c.cancel);
        EXPECT_EQ(UiLocale(), c.locale);
    }
    EXPECT_TRUE(UseQtTranslations("fr"));
    EXPECT_FALSE(UseQtTranslations("xx"));
    EXPECT_FALSE(UseQtTranslations({}));
}

} // namespace
