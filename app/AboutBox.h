// The about box: the program's version, the authors (a link that starts a mail
// to them when the settings give an address), a thanks page that scrolls while
// the box is shown, and an OK button.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>
#include <functional>

class QAction;
class QLabel;
class QPushButton;
class THTMLScroll;
class TLinkLabel;
class TVariables;

class TfrmAbout : public QDialog {
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    // Hands an address to the desktop (browser, mail program); tests replace it.
    std::function<bool(const QUrl&)> OpenUrl;

    QLabel* Image2 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label2 = nullptr;
    TLinkLabel* JvLabel1 = nullptr;
    QLabel* Label4 = nullptr;
    THTMLScroll* HTMLScroll = nullptr;
    QPushButton* Button1 = nullptr;
    QAction* JvSendMail1 = nullptr;
    QAction* JvWebAction = nullptr;
    TVariables* Variables = nullptr;

    // The authors' mail address: setting "AuthorMail" of section "Links"; none by default.
    QString AuthorMail() const { return authorMail_; }

    void FormCreate();
    void FormShow();
    void FormClose();
    // A link of the page was clicked: web and mail addresses are opened,
    // anything else (files, programs, relative links) is ignored.
    void HTMLScrollHotSpotClick(const QString& source);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CreateControls();
    void CreateActions();
    void SendMailExecute();
    void WebActionExecute();
    void ShowPageOfText();

    QString authorMail_;
    QString pageOfText_; // the text "HTML" the shown page was taken from
};
