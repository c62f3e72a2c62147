// The batch dialog's web gallery mode: the title, the width ladder, the
// formats in order of preference and their encoder settings (the format
// options dialog's panels, kept in the mode's section), the sub-folders as
// albums and the albums' downloads. Its run is the gallery's run engine on
// the selected pictures, else on the folder's (and then its sub-folders'),
// into a destination outside that folder; at its end the user may open the
// page.
#pragma once

#include "batch/ui/BatchModePanel.h"
#include "gallery/GalleryRun.h"

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TfrmOptions;
class TVariables;
struct TGalleryChoices;

class TGalleryPanel final : public QGroupBox, public TBatchModePanel {
public:
    // Options: the dialog the quality buttons open; Texts: the batch dialog's
    // translatable texts, which take the panel's messages. Hidden until the
    // batch dialog shows it.
    TGalleryPanel(TfrmOptions* options, TVariables* texts, QWidget* parent);

    QString DataFolder;  // the page's template and files; empty: GalleryDataFolder()

    QLabel *labTitle = nullptr, *labWidths = nullptr, *labFormats = nullptr, *labQualities = nullptr;
    QLineEdit *editTitle = nullptr, *editWidths = nullptr, *editFormats = nullptr;
    QPushButton *btnAvif = nullptr, *btnWebp = nullptr, *btnJpeg = nullptr, *btnPng = nullptr;
    QCheckBox *chkAlbums = nullptr, *chkZip = nullptr;

    QWidget* Widget() override { return this; }
    QString Load(const QString& section, const QString& folder) override;
    QString Refusal(const QString& destination) const override;
    // The photos of a gallery already there that the chosen pictures leave out.
    QString PicturesText(int selectedCount) const override;
    // The selection, else the folder's pictures; with the albums box checked,
    // every picture of the sub-folders too.
    std::vector<TBatchItem> Items(const std::vector<TBatchItem>& selection) const override;
    std::unique_ptr<TRunEngine> Engine(const TBatchSettings& settings, TBatchUi& ui) const override;
    void Store(const QString& destination) const override;
    void Completed(const QString& destination, const QString& notWritten, TBatchPrompts& prompts) override;

private:
    void BuildRows();
    void BuildQualityButtons();
    void BuildAlbumBoxes();
    void EditQualities(int formatRow);
    QString Text(const char* key) const;
    // The title as the page shows it: the field, else the folder's name.
    QString Title() const;
    TGalleryRunSettings RunSettings(const QString& destination, bool autoRotate) const;
    TGalleryChoices Choices(const QString& destination) const;

    TfrmOptions* options_;
    TVariables* texts_;
    QString section_;
    QString folder_;
    // Some sub-folder could not be listed when Items walked them: the run
    // keeps the photos it may still hold.
    mutable bool unreadBelow_ = false;
};
