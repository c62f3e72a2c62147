/*
 * Tests the about box from its scroller up to the thanks pages that ship with the program. Both
 * fixtures point the languages folder at a temporary one filled with generated pages, so texts and
 * lengths are known, and put the global paths back afterwards. Positions are checked by calling
 * ScrollStep directly; the running timer moves the page in the test of ticks. The box tests
 * replace OpenUrl, so that an address lands in a list instead of a browser. The remaining tests
 * compare the version text, the images and the pages with the project's own files and fixed sizes.
 */
#include "widgets/AppPaths.h"
#include "app/Version.h"
#include "app/ScrollingPage.h"
#include "app/AppIcons.h"
#include "app/LinkLabel.h"
#include "tests/TestUtil.h"
#include "widgets/Variables.h"
#include "app/AboutBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Paragraphs count from 0, so a page begins with "Ligne 0", and a page of one paragraph has
// exactly that as its plain text.
QString Page(int paragraphs)
{
    QString html = "<html><body>";
    for (int i = 0; i < paragraphs; ++i)
        html += QString("<p>Ligne %1</p>").arg(i);
    return html + "</body></html>";
}

// A scroller of the about box's size over pages in a temporary "langues".
class HTMLScrollTest : public ::testing::Test {
protected:
    // The pages must exist before a test names them. The fixed size of 401 x 89 decides what
    // overflows: 200 paragraphs do, one does not.
    void SetUp() override
    {
        SetLanguagesFolder(langues.Path());
        WriteFile(langues.Path("Long.html"), Page(200).toUtf8());
        WriteFile(langues.Path("Short.html"), Page(1).toUtf8());
        scroll = std::make_unique<THTMLScroll>();
        scroll->resize(401, 89);
        scroll->show();
    }
    void TearDown() override
    {
        // The scroller goes first, while its folder still exists and is still the languages
        // folder.
        scroll.reset();
        SetLanguagesFolder({});
    }
    int Position() const { return scroll->verticalScrollBar()->value(); }
    // Reaches the timer through the object tree, as the first QTimer found below the scroller.
    QTimer* Timer() const { return scroll->findChild<QTimer*>(); }

    TempDir langues;
    std::unique_ptr<THTMLScroll> scroll;
};

TEST_F(HTMLScrollTest, StepsByIncreaseStepAndWrapsToTheTopAtTheEnd)
{
    scroll->SetFileName("Long.html");
    // Leaves room for the steps to 1 and 8 below, which would otherwise be clamped at the end of
    // the page.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 100);
    scroll->ScrollStep();
    EXPECT_EQ(Position(), 1);
    scroll->SetIncreaseStep(7);
    scroll->ScrollStep();
    EXPECT_EQ(Position(), 8);

    const int end = scroll->verticalScrollBar()->maximum();
    // 3 short of the end with a step of 7: the first step is cut to 3, and the next one finds the
    // page already at its end.
    scroll->verticalScrollBar()->setValue(end - 3);
    scroll->ScrollStep(); // clamped to the end: it still moved
    EXPECT_EQ(Position(), end);
    scroll->ScrollStep(); // could not move: back to the top
    EXPECT_EQ(Position(), 0);
}

TEST_F(HTMLScrollTest, AShortPageNeverMoves)
{
    scroll->SetFileName("Short.html");
    for (int tick = 0; tick < 3; ++tick) {
        scroll->ScrollStep();
        EXPECT_EQ(Position(), 0);
    }
}

TEST_F(HTMLScrollTest, ActiveRunsTheTimerAndEachChangeShowsThePageFromItsTop)
{
    scroll->SetFileName("Long.html");
    EXPECT_FALSE(Timer()->isActive());
    scroll->SetActive(true);
    EXPECT_TRUE(Timer()->isActive());
    EXPECT_EQ(Timer()->interval(), 50);

    // Moved off the top first, so that the 0 read after the change shows a reset and not a page
    // that never moved.
    scroll->verticalScrollBar()->setValue(40);
    scroll->SetActive(false);
    EXPECT_FALSE(Timer()->isActive());
    EXPECT_EQ(Position(), 0);

    scroll->SetActive(true);
    scroll->verticalScrollBar()->setValue(40);
    scroll->SetActive(true); // no change: the page stays where it is
    EXPECT_EQ(Position(), 40);
}

TEST_F(HTMLScrollTest, AnIntervalChangeReachesTheRunningTimer)
{
    scroll->SetFileName("Long.html");
    scroll->SetActive(true);
    // Set by name and read back through the getter: setProperty on a name that is not declared
    // would merely add a dynamic property, and Interval() would keep its old value.
    scroll->setProperty("Interval", 200);
    EXPECT_EQ(scroll->Interval(), 200);
    EXPECT_EQ(Timer()->interval(), 200);
    EXPECT_TRUE(Timer()->isActive());
}

TEST_F(HTMLScrollTest, TicksScrollTheRunningPageAndStopWithTheScroller)
{
    scroll->SetFileName("Long.html");
    scroll->SetInterval(1);
    scroll->SetActive(true);
    EXPECT_TRUE(ProcessUntil([this] { return Position() >= 3; }));

    scroll.reset(); // while active: no tick may reach the destroyed scroller
    bool waited = false;
    // 30 ms is time for many ticks of 1 ms, so a timer that outlived the scroller would fire
    // within this wait.
    QTimer::singleShot(30, [&waited] { waited = true; });
    EXPECT_TRUE(ProcessUntil([&waited] { return waited; }));
}

TEST_F(HTMLScrollTest, AFileNameOutsideLanguesIsRefused)
{
    TempDir outside;
    WriteFile(outside.Path("Secret.html"), Page(1).toUtf8());
    QDir(langues.Path()).mkdir("sub");
    WriteFile(langues.Path("sub/Page.html"), Page(1).toUtf8());
    // The link's name is a plain one inside the folder; its target alone lies outside, so a check
    // of the name's text could not refuse it.
    ASSERT_TRUE(QFile::link(outside.Path("Secret.html"), langues.Path("Link.html")));

    // An accepted page is loaded first, since a refusal must leave both the name and the text of
    // the page before it.
    scroll->setProperty("FileName", "Short.html");
    const QString shown = scroll->toPlainText();
    for (const QString& name : {QString("../Secret.html"), QString("sub/Page.html"), QString("sub\\Page.html"),
                                outside.Path("Secret.html"), QString(".."), QString("Link.html")}) {
        SCOPED_TRACE(name.toStdString());
        scroll->setProperty("FileName", name);
        EXPECT_EQ(scroll->FileName(), "Short.html");
        EXPECT_EQ(scroll->toPlainText(), shown);
    }
}

// Unlike a refused name, the name of a page that does not exist is taken over, and the notice ends
// with it.
TEST_F(HTMLScrollTest, AMissingPageShowsANoticeAndANewPageReplacesIt)
{
    scroll->SetFileName("Absent.html");
    EXPECT_EQ(scroll->FileName(), "Absent.html");
    EXPECT_TRUE(scroll->toPlainText().startsWith("Can't locate file: "));
    EXPECT_TRUE(scroll->toPlainText().endsWith("Absent.html"));
    scroll->SetActive(true); // reloading a missing page is no failure either
    scroll->SetFileName("Short.html");
    EXPECT_EQ(scroll->toPlainText(), "Ligne 0");
}

TEST(VersionTextTest, IsTheProjectVersionInFourNumbers)
{
    const QString cmake = QString::fromUtf8(ReadBytes(VIGNAR_TEST_DATA "/../../CMakeLists.txt"));
    const QRegularExpressionMatch match =
        QRegularExpression(R"(project\(Vignar\s+VERSION\s+([0-9.]+))").match(cmake);
    ASSERT_TRUE(match.hasMatch());
    QStringList numbers = match.captured(1).split('.');
    // The project may give fewer than four numbers: 1.2 is compared as 1.2.0.0.
    while (numbers.size() < 4)
        numbers << "0";
    EXPECT_EQ(VersionText(), numbers.join('.'));
}

TEST(ImageListTest, NineImagesAndTheWindowIconAreCompiledIn)
{
    for (int index = 0; index < ImageListCount; ++index) {
        SCOPED_TRACE(index);
        const QIcon icon = ImageListIcon(index);
        // QIcon does not enlarge a pixmap beyond what it holds, so getting the full 24 x 24 shows
        // that an image of at least that size is there.
        for (int size : {16, 24})
            EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size));
    }
    // The indexes just outside both ends give a null icon.
    EXPECT_TRUE(ImageListIcon(-1).isNull());
    EXPECT_TRUE(ImageListIcon(ImageListCount).isNull());
    EXPECT_EQ(WindowIcon().availableSizes().size(), 7);
    EXPECT_EQ(AboutPicture().size(), QSize(300, 100));
}

// The about box with its settings and pages in a temporary folder; the
// addresses it would open are collected instead.
class AboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSettingsFilePath(dir.Path("vignar.ini"));
        SetLanguagesFolder(dir.Path());
        WriteFile(dir.Path("About-fr.html"), Page(100).toUtf8());
    }
    void TearDown() override
    {
        SetSettingsFilePath({});
        SetLanguagesFolder({});
    }
    std::unique_ptr<TfrmAbout> MakeBox()
    {
        auto box = std::make_unique<TfrmAbout>();
        // The callback writes to the fixture's list, so a box must not outlive the fixture. True
        // stands for an address that was opened.
        box->OpenUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        return box;
    }

    TempDir dir;
    QList<QUrl> opened;
};

TEST_F(AboutBoxTest, LoadsThePageOfItsTextAndScrollsOnlyWhileShown)
{
    auto box = MakeBox();
    EXPECT_EQ(box->objectName(), "frmAbout");
    EXPECT_EQ(box->findChild<TVariables*>("Variables")->Text("HTML"), "About-fr.html");
    EXPECT_EQ(box->HTMLScroll->FileName(), "About-fr.html");
    EXPECT_TRUE(box->HTMLScroll->toPlainText().startsWith("Ligne 0"));
    EXPECT_FALSE(box->HTMLScroll->Active());

    box->show();
    EXPECT_EQ(box->Label2->text(), VersionText());
    EXPECT_TRUE(box->HTMLScroll->Active());
    // Away from the top, so that the 0 after the second showing proves the page started again.
    box->HTMLScroll->verticalScrollBar()->setValue(25);
    box->Button1->click();
    EXPECT_EQ(box->result(), QDialog::Accepted);
    EXPECT_FALSE(box->HTMLScroll->Active());
    box->show();
    EXPECT_EQ(box->HTMLScroll->verticalScrollBar()->value(), 0);
    box->hide();

    // A language file that names another page: shown from the next showing on.
    WriteFile(dir.Path("About-en.html"), Page(1).toUtf8());
    // Changed while the box is hidden; the scroller takes the new name at the show that follows.
    box->Variables->SetText("HTML", "About-en.html");
    box->show();
    EXPECT_EQ(box->HTMLScroll->FileName(), "About-en.html");
    EXPECT_EQ(box->HTMLScroll->toPlainText(), "Ligne 0");
}

TEST_F(AboutBoxTest, OpensOnlyWebAndMailLinksOfThePage)
{
    auto box = MakeBox();
    const struct {
        const char* link;
        bool opened;
    } cases[] = {
        {"http://example.org/a", true},   {"https://example.org/b?c=d", true},
        {"mailto:someone@example.org", true}, {"HTTPS://example.org/", true},
        {"file:///etc/passwd", false},   {"About-en.html", false},
        {"javascript:alert(1)", false},  {"ftp://example.org/f", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        opened.clear();
        box->HTMLScrollHotSpotClick(c.link);
        // An assertion that stops the case, because the next check reads the first element.
        ASSERT_EQ(opened.size(), c.opened ? 1 : 0);
        if (c.opened) {
            // QUrl lowers the case of a scheme, on both sides of this comparison, so the HTTPS row
            // matches too.
            EXPECT_EQ(opened[0], QUrl(c.link));
        }
    }
}

TEST_F(AboutBoxTest, TheMailLinkWritesToTheAddressOfTheSettingsWithTheSubjectVignar)
{
    const struct {
        const char* settings;
        const char* address;  // null: the authors' line is no link
    } cases[] = {
        {"", nullptr},
        {"[Links]\nAuthorMail=\n", nullptr},
        {"[Links]\nAuthorMail=someone@example.net\n", "someone@example.net"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        WriteFile(dir.Path("vignar.ini"), c.settings);
        opened.clear();
        // A new box for each case, made after its settings file is written, so that the label is
        // set up from those settings.
        auto box = MakeBox();
        EXPECT_EQ(box->JvLabel1->text(), "Les développeurs de Vignar");
        EXPECT_EQ(box->JvLabel1->Linked(), c.address != nullptr);
        // A release sent straight to the label stands for the click. The action is then triggered
        // as a second way to the same address, hence two equal entries below.
        QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(box->JvLabel1, &click);
        box->JvSendMail1->trigger();
        if (!c.address) {
            EXPECT_TRUE(opened.isEmpty());
            continue;
        }
        ASSERT_EQ(opened.size(), 2);
        EXPECT_EQ(opened[0], opened[1]);
        EXPECT_EQ(opened[0].scheme(), "mailto");
        EXPECT_EQ(opened[0].path(), c.address);
        EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue("subject"), "Vignar");
    }
}

// The README's table of libraries is the list: both thanks pages name every
// library in it, and no page gives an address that leads nowhere.
TEST(AboutPagesTest, NameEveryLibraryOfTheReadmeAndNoPlaceholderAddress)
{
    const QString readme = QString::fromUtf8(ReadBytes(VIGNAR_TEST_DATA "/../../README.md"));
    const qsizetype start = readme.indexOf("## Libraries and licences");
    ASSERT_GE(start, 0);
    // The section ends at the next heading of the same level; without one, end is -1 and the
    // section runs to the end of the file.
    const qsizetype end = readme.indexOf("\n## ", start + 1);
    QStringList names;
    for (const QString& line : readme.mid(start, end < 0 ? -1 : end - start).split('\n')) {
        // A row "| name (note) | ..." splits into an empty cell, then " name (note) ", so the name
        // is in cells[1]; it is cut before " (" and trimmed.
        const QStringList cells = line.split('|');
        if (cells.size() > 2 && !line.startsWith("|---") && cells[1].trimmed() != "library")
            names << cells[1].section(" (", 0, 0).trimmed();
    }
    // Keeps the test from passing on nothing: with no names read, the loops below would check no
    // library.
    EXPECT_GE(names.size(), 20);
    for (const char* page : {"About-en.html", "About-fr.html"}) {
        SCOPED_TRACE(page);
        const QString html = QString::fromUtf8(ReadBytes(QStringLiteral(VIGNAR_TEST_DATA "/../../data/langues/") + page));
        for (const QString& name : names)
            EXPECT_TRUE(html.contains(name)) << name.toStdString();
        EXPECT_FALSE(html.contains("example.")) << "placeholder address";
    }
}

} // namespace
