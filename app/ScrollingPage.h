// A page that scrolls slowly upwards and starts over from its top once its
// end has come into view. The page is a file of the folder "langues"; links
// are not followed but reported through HotSpotClick.
#pragma once

#include <QString>
#include <QTextBrowser>
#include <QUrl>

class QTimer;

class THTMLScroll : public QTextBrowser {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(int IncreaseStep READ IncreaseStep WRITE SetIncreaseStep)
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval)
    Q_PROPERTY(bool ViewImages READ ViewImages WRITE SetViewImages)
    Q_PROPERTY(QString ServerRoot READ ServerRoot WRITE SetServerRoot)

public:
    explicit THTMLScroll(QWidget* parent = nullptr);

    bool Active() const { return active_; }
    // Every change reloads the page, so that it is shown from its top.
    void SetActive(bool active);

    QString FileName() const { return fileName_; }
    // A file name inside the folder "langues", loaded at once. A name with a
    // folder part, "..", or one that resolves outside the folder is refused
    // and changes nothing. An empty name empties the page.
    void SetFileName(const QString& name);

    int IncreaseStep() const { return increaseStep_; }
    void SetIncreaseStep(int pixels) { increaseStep_ = pixels; }

    int Interval() const { return interval_; }
    // Milliseconds between ticks; used from the next tick on.
    void SetInterval(int milliseconds);

    bool ViewImages() const { return viewImages_; }
    void SetViewImages(bool view);

    // A second folder in which the page's relative images are looked up.
    QString ServerRoot() const { return serverRoot_; }
    void SetServerRoot(const QString& folder);

    // One tick: the page moves up by IncreaseStep pixels, or back to its top
    // when it could not move.
    void ScrollStep();

signals:
    void HotSpotClick(const QString& source);
    void HotSpotCovered(const QString& source);

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void LoadPage();
    void UpdateSearchPaths();

    QTimer* timer_ = nullptr;
    bool active_ = false;
    QString fileName_;
    int increaseStep_ = 1;
    int interval_ = 50;
    bool viewImages_ = true;
    QString serverRoot_;
};
