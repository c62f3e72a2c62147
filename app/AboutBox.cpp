/*
 * Builds a small fixed-size dialog and drives its links and its scrolling page. The constructor
 * makes the controls, then the actions, then reads the settings and the page, because each step
 * uses objects made by an earlier one. Clicks on the label or in the page go through a QAction,
 * whose handler checks the address and passes it to the replaceable OpenUrl function. Showing the
 * box refreshes its texts and starts the scroller; hiding it stops the scroller.
 */
#include "app/AboutBox.h"

#include "widgets/AppPaths.h"
#include "app/Version.h"
#include "app/ScrollingPage.h"
#include "app/AppIcons.h"
#include "base/IniFile.h"
#include "app/LinkLabel.h"
#include "widgets/Variables.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QHideEvent>
#include <QUrlQuery>

namespace {

// Left and right of the texts.
constexpr int Margin = 8;

// Where the casual face is missing, a plain sans-serif rather than whatever
// script face the system would substitute.
QFont ComicBold(int pixelHeight)
{
    QFont font;
    font.setFamilies({"Comic Sans MS", "Comic Neue", "Nimbus Sans", "Liberation Sans", "DejaVu Sans Condensed"});
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    // Pixels rather than points keep the text at one height whatever the screen's logical DPI; the
    // fixed coordinates in CreateControls count on that.
    font.setPixelSize(pixelHeight);
    return font;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int pixelHeight)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(ComicBold(pixelHeight));
    label->move(x, y);
    // No layout manages these labels, so each is fitted to its text here. Code that changes the
    // text later has to call adjustSize again, as FormShow does for Label2.
    label->adjustSize();
    return label;
}

// No address unless the settings give one; an unreadable settings file gives
// none either, like a missing key.
QString ReadAuthorMail()
{
    try {
        // Trimming makes a value of nothing but blanks count as no address, so the link stays off.
        return TMemIniFile(SettingsFilePath()).ReadString("Links", "AuthorMail", QString()).trimmed();
    } catch (const std::exception&) {
        return {};
    }
}

// A relative link such as "page.html" has an empty scheme, so it is refused just like "file:".
bool IsOpenedScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

} // namespace

// CustomizeWindowHint drops the default title bar buttons, leaving those listed here. OpenUrl gets
// its default before the body runs, so it is never empty after construction unless a caller clears
// it.
TfrmAbout::TfrmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      OpenUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    setObjectName("frmAbout");
    setWindowTitle("A Propos");
    // Comes before CreateControls, which reads width() for the link line: 401 - 2 * 8 gives 385
    // pixels.
    setFixedSize(401, 261);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(166, 166, 166));
    setPalette(grey);
    setAutoFillBackground(true);
    CreateControls();
    CreateActions();
    FormCreate();
}

void TfrmAbout::CreateControls()
{
    Image2 = new QLabel(this);
    Image2->setObjectName("Image2");
    Image2->setPixmap(AboutPicture());
    Image2->setGeometry(50, 0, 300, 100);
    Label7 = MakeLabel(this, "Label7", "Beta", 280, 41, 16);
    // A placeholder until FormShow puts in the real version.
    Label2 = MakeLabel(this, "Label2", "0.0.0.0", 321, 41, 16);
    JvLabel1 = new TLinkLabel(QColor(0, 128, 0), QColor(0, 128, 128), this);
    JvLabel1->setObjectName("JvLabel1");
    JvLabel1->setFont(ComicBold(16));
    // Right-aligned under the picture, wide enough for any language's text.
    JvLabel1->setGeometry(Margin, 78, width() - 2 * Margin, 21);
    JvLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label4 = MakeLabel(this, "Label4", "Remerciements :", Margin, 99, 21);
    HTMLScroll = new THTMLScroll(this);
    HTMLScroll->setObjectName("HTMLScroll");
    HTMLScroll->setGeometry(0, 128, 401, 89);
    Button1 = new QPushButton("&Ok", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(163, 232, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(HTMLScroll, &THTMLScroll::HotSpotClick, this, [this](const QString& source) {
        HTMLScrollHotSpotClick(source);
    });
}

void TfrmAbout::CreateActions()
{
    // Owns both actions, so they are deleted with the dialog and can be found by name beneath it.
    auto* ActionList1 = new QObject(this);
    ActionList1->setObjectName("ActionList1");
    // The mail action's caption is what the link label shows.
    JvSendMail1 = new QAction("Les développeurs de Vignar", ActionList1);
    JvSendMail1->setObjectName("JvSendMail1");
    JvWebAction = new QAction(ActionList1);
    JvWebAction->setObjectName("JvWebAction");
    connect(JvSendMail1, &QAction::triggered, this, [this] { SendMailExecute(); });
    connect(JvWebAction, &QAction::triggered, this, [this] { WebActionExecute(); });
    connect(JvLabel1, &TLinkLabel::Clicked, JvSendMail1, &QAction::trigger);
    JvLabel1->setText(JvSendMail1->text());
}

// Runs after CreateControls and CreateActions, whose label and scroller it uses. The address is
// read just once, so a change in the settings takes effect with the next dialog object.
void TfrmAbout::FormCreate()
{
    Variables = new TVariables(this);
    Variables->Register("HTML", "About-fr.html");
    authorMail_ = ReadAuthorMail();
    // Without an address the line only names the authors.
    JvLabel1->SetLinked(!authorMail_.isEmpty());
    JvLabel1->setToolTip(authorMail_);
    ShowPageOfText();
}

// Remembers which page name it used, so that FormShow can tell whether the variable has changed
// since.
void TfrmAbout::ShowPageOfText()
{
    pageOfText_ = Variables->Text("HTML");
    HTMLScroll->SetFileName(pageOfText_);
}

void TfrmAbout::FormShow()
{
    Label2->setText(VersionText());
    Label2->adjustSize();
    // A language file applied since may have named another page; one that set
    // the scroller's FileName directly keeps its page.
    if (Variables->Text("HTML") != pageOfText_)
        ShowPageOfText();
    // Comes last, so the scroller starts on the page chosen above.
    HTMLScroll->SetActive(true);
}

void TfrmAbout::FormClose() { HTMLScroll->SetActive(false); }

// The address travels in the action's data. It has to be set before trigger, which runs
// WebActionExecute at once.
void TfrmAbout::HTMLScrollHotSpotClick(const QString& source)
{
    JvWebAction->setData(source);
    JvWebAction->trigger();
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. They must not move the box back to the centre or restart the page.
    if (!event->spontaneous()) {
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
        FormShow();
    }
}

void TfrmAbout::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        FormClose();
}

void TfrmAbout::SendMailExecute()
{
    // The action can be triggered without the label, so the missing address is tested here as
    // well.
    if (authorMail_.isEmpty())
        return;
    QUrl mail;
    mail.setScheme("mailto");
    mail.setPath(authorMail_);
    QUrlQuery query;
    query.addQueryItem("subject", "Vignar");
    mail.setQuery(query);
    OpenUrl(mail);
}

// Reads back what HTMLScrollHotSpotClick stored. An empty address makes an invalid QUrl and is
// dropped before the scheme is looked at.
void TfrmAbout::WebActionExecute()
{
    const QUrl url(JvWebAction->data().toString());
    if (url.isValid() && IsOpenedScheme(url))
        OpenUrl(url);
}
