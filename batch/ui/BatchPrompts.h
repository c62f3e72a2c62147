// The batch dialog's questions, reports and platform calls in one replaceable
// place: message boxes, the folder browser and the web browser by default,
// scripted answers in tests.
#pragma once

#include "batch/BatchUi.h"

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

struct TBatchPrompts {
    // Warning box with OK and Cancel: true for OK.
    std::function<bool(const QString& text)> AskOkCancel;
    // Warning box with Yes and No, and Yes to All and No to All when OfferAll
    // is set; Escape and the close box answer No.
    std::function<TOverwriteAnswer(const QString& text, bool offerAll)> AskOverwrite;
    // Warning box with Yes, No and No to All about replacing a picture the
    // run reads (never Yes to All): No is the default button, so that Enter
    // never replaces an original; Escape and the close box answer No. Unset:
    // AskOverwrite without the All answers.
    std::function<TOverwriteAnswer(const QString& text)> AskReplaceSource;
    // Question box with Yes and No: true for Yes.
    std::function<bool(const QString& text)> AskYesNo;
    // Plain message with one OK button.
    std::function<void(const QString& text)> Inform;
    // Error box with one OK button.
    std::function<void(const QString& text)> ShowError;
    // Folder browser: the chosen folder, or an empty text on cancel.
    std::function<QString(const QString& title, const QString& startFolder)> BrowseFolder;
    std::function<void(const QUrl& url)> OpenUrl;
};

// Message boxes over Parent, QFileDialog::getExistingDirectory and
// QDesktopServices::openUrl.
TBatchPrompts DesktopPrompts(QWidget* parent);
