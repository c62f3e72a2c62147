#include "app/ScrollingPage.h"

#include "widgets/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTimer>

namespace {

// The path of Name inside Folder, or empty when Name is not a plain file name
// of that folder: a language file must not make the box read files elsewhere.
QString PathInsideFolder(const QString& folder, const QString& name)
{
    if (name.contains('/') || name.contains('\\') || name.contains("..") || name == ".")
        return {};
    const QString path = QDir(folder).filePath(name);
    const QFileInfo file(path);
    if (!file.exists())
        return path; // Nothing to follow; the missing page is reported when loaded.
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QString realFile = file.canonicalFilePath();
    if (realFolder.isEmpty() || !realFile.startsWith(realFolder + '/'))
        return {};
    return path;
}

// The page's text, in the encoding its bytes or its meta tag declare
// (UTF-8 when they declare none).
QString DecodeHtml(const QByteArray& bytes)
{
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

QString MissingPageNotice(const QString& path)
{
    return "<p>" + QString("Can't locate file: %1").arg(path).toHtmlEscaped() + "</p>";
}

} // namespace

THTMLScroll::THTMLScroll(QWidget* parent) : QTextBrowser(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setOpenLinks(false);
    setFocusPolicy(Qt::NoFocus);
    QPalette skyBlue = palette();
    skyBlue.setColor(QPalette::Base, QColor(166, 202, 240));
    setPalette(skyBlue);
    timer_ = new QTimer(this);
    timer_->setInterval(interval_);
    connect(timer_, &QTimer::timeout, this, &THTMLScroll::ScrollStep);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { emit HotSpotClick(link.toString()); });
    connect(this, qOverload<const QUrl&>(&QTextBrowser::highlighted), this,
            [this](const QUrl& link) { emit HotSpotCovered(link.toString()); });
    UpdateSearchPaths();
}

void THTMLScroll::SetActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    if (!fileName_.isEmpty())
        LoadPage();
    if (active_)
        timer_->start();
    else
        timer_->stop();
}

void THTMLScroll::SetFileName(const QString& name)
{
    if (!name.isEmpty() && PathInsideFolder(LanguagesFolder(), name).isEmpty())
        return;
    fileName_ = name;
    LoadPage();
}

void THTMLScroll::SetInterval(int milliseconds)
{
    interval_ = milliseconds;
    // A running QTimer restarts with the new interval, so the tick under way is
    // simply the first at the new pace.
    timer_->setInterval(milliseconds);
}

void THTMLScroll::SetViewImages(bool view)
{
    viewImages_ = view;
    LoadPage();
}

void THTMLScroll::SetServerRoot(const QString& folder)
{
    serverRoot_ = folder;
    UpdateSearchPaths();
    LoadPage();
}

void THTMLScroll::ScrollStep()
{
    QScrollBar* bar = verticalScrollBar();
    const int last = bar->value();
    bar->setValue(last + increaseStep_);
    if (bar->value() == last)
        bar->setValue(0);
}

QVariant THTMLScroll::loadResource(int type, const QUrl& name)
{
    if (type == QTextDocument::ImageResource && !viewImages_)
        return {};
    return QTextBrowser::loadResource(type, name);
}

void THTMLScroll::LoadPage()
{
    if (fileName_.isEmpty()) {
        clear();
        return;
    }
    const QString path = PathInsideFolder(LanguagesFolder(), fileName_);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        setHtml(MissingPageNotice(path.isEmpty() ? fileName_ : path));
        return;
    }
    UpdateSearchPaths();
    setHtml(DecodeHtml(file.readAll()));
    verticalScrollBar()->setValue(0);
}

void THTMLScroll::UpdateSearchPaths()
{
    QStringList folders{LanguagesFolder()};
    if (!serverRoot_.isEmpty())
        folders << serverRoot_;
    setSearchPaths(folders);
}
