/*
 * Builds a TBatchPrompts whose functions open modal Qt boxes over one parent widget, so a caller
 * asks through the struct and gets back plain values. The two replace questions go through
 * AskWarning, which fixes what Escape answers, and then turn the pressed button into a
 * TOverwriteAnswer, with No for whatever no case names. The functions keep the bare parent
 * pointer, so they must not be called once that widget is gone.
 */
#include "batch/ui/BatchPrompts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// A warning whose Escape and close box mean No: the file is kept.
QMessageBox::StandardButton AskWarning(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::Warning, QString(), text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // With both No and No to All on show Qt finds no single escape button by itself and would
    // ignore Escape, so No must be among the buttons passed.
    box.setEscapeButton(QMessageBox::No);
    return QMessageBox::StandardButton(box.exec());
}

TOverwriteAnswer AskOverwriteBox(QWidget* parent, const QString& text, bool offerAll)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (offerAll)
        buttons |= QMessageBox::YesToAll | QMessageBox::NoToAll;
    // Enter answers Yes here, unlike in the AskReplaceSource box, which passes No as its default.
    switch (AskWarning(parent, text, buttons, QMessageBox::Yes)) {
    case QMessageBox::Yes: return TOverwriteAnswer::Yes;
    case QMessageBox::YesToAll: return TOverwriteAnswer::All;
    case QMessageBox::NoToAll: return TOverwriteAnswer::NoToAll;
    default: return TOverwriteAnswer::No;
    }
}

// The empty text needs its own test: QDir takes it for the current directory, which exists.
QString Browse(QWidget* parent, const QString& title, const QString& startFolder)
{
    // A start folder that does not exist gives no preselection.
    const QString start = QDir(startFolder).exists() && !startFolder.isEmpty() ? startFolder : QString();
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}

}  // namespace

TBatchPrompts DesktopPrompts(QWidget* parent)
{
    TBatchPrompts prompts;
    prompts.AskOkCancel = [parent](const QString& text) {
        // Escape counts as Cancel in this box, so it gives false.
        return QMessageBox::warning(parent, QString(), text, QMessageBox::Ok | QMessageBox::Cancel) ==
               QMessageBox::Ok;
    };
    prompts.AskOverwrite = [parent](const QString& text, bool offerAll) {
        return AskOverwriteBox(parent, text, offerAll);
    };
    prompts.AskReplaceSource = [parent](const QString& text) {
        switch (AskWarning(parent, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll, QMessageBox::No)) {
        case QMessageBox::Yes: return TOverwriteAnswer::Yes;
        case QMessageBox::NoToAll: return TOverwriteAnswer::NoToAll;
        default: return TOverwriteAnswer::No;
        }
    };
    prompts.AskYesNo = [parent](const QString& text) {
        return QMessageBox::question(parent, QString(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    prompts.Inform = [parent](const QString& text) { QMessageBox::information(parent, QString(), text); };
    prompts.ShowError = [parent](const QString& text) { QMessageBox::critical(parent, QString(), text); };
    prompts.BrowseFolder = [parent](const QString& title, const QString& startFolder) {
        return Browse(parent, title, startFolder);
    };
    prompts.OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return prompts;
}
