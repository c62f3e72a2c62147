/*
 * Lets the user set up a web gallery run inside the batch dialog, checks the entries and turns
 * them into the settings of a TGalleryRun. Load fills the fields for one settings section and
 * source folder and remembers both; the later calls work from these two and from the fields'
 * current text, while the destination comes in as an argument. Refusal belongs before Engine and
 * Store, which parse the widths and formats without catching errors. Items belongs before Engine,
 * because it notes whether a sub-folder went unread and the run settings carry that on.
 */
#include "gallery/ui/GalleryPanel.h"

#include "base/Errors.h"
#include "batch/ui/BatchPrompts.h"
#include "batch/ui/FormatOptionsDialog.h"
#include "gallery/GalleryFolders.h"
#include "gallery/GalleryNames.h"
#include "gallery/GalleryRun.h"
#include "gallery/ui/GalleryChoices.h"
#include "widgets/AppPaths.h"
#include "widgets/Controls.h"
#include "widgets/UiLanguage.h"
#include "widgets/Variables.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The fields end at 72 + 169 = 241, which leaves the same 8 pixels at the right edge of 249 as the
// labels have at the left.
constexpr int PanelWidth = 249, PanelHeight = 182;
constexpr int FieldLeft = 72, FieldWidth = 169, RowHeight = 22;

// PicturesText also asks for "InSelection", which is not in this table: that lookup relies on the
// shared texts having it from elsewhere.
const TVariableText Texts[] = {
    // The proposed destination beside the source folder; %1: the folder's name.
    {"GalleryFolder", "%1-galerie"},
    {"GalleryNoFolder", "Choisissez le dossier de la galerie."},
    // %1 the destination, %2 the source folder.
    {"GalleryInside", "Le dossier de la galerie « %1 » est dans le dossier source « %2 » : choisissez-en un en dehors."},
    // %1 the destination.
    {"GalleryForeignPage",
     "Le dossier « %1 » contient déjà une page index.html qui n'est pas celle d'une galerie : choisissez-en un autre."},
    {"GalleryWidths", "Largeurs : des nombres de 1 à 16384 séparés par des virgules, par exemple 480,960,1600."},
    {"GalleryFormats",
     "Formats : avif, webp, jpg ou png séparés par des virgules, chacun une fois, le dernier jpg ou png (par exemple "
     "avif,webp,jpg)."},
    // After the number of pictures a run without a selection takes.
    {"InFolder", " dans le dossier"},
    // After that, with the sub-folders as albums; %1 how many pictures they hold.
    {"InSubFolders", ", %1 dans les sous-dossiers"},
    // %1 how many photos, %2 the destination.
    {"GalleryRemoves",
     "%1 photo(s) de la galerie « %2 » ne sont pas parmi les images choisies : elles en seront retirées, avec leurs "
     "fichiers. Continuer ?"},
    {"GalleryDone", "Galerie web terminée :)"},
    {"OpenGallery", "Ouvrir la galerie dans le navigateur ?"},
};

// The quality buttons and the rows of the batch format list whose options
// panel each opens.
struct TQualityButton {
    const char* Name;
    const char* Caption;
    int FormatRow;
    QPushButton* TGalleryPanel::*Member;
};
// The member pointer lets one loop fill the panel's four button fields. The rows are positions in
// another dialog's list, so a change of order there has to be followed here.
const TQualityButton QualityButtons[] = {
    {"btnAvif", "AVIF", 5, &TGalleryPanel::btnAvif},
    {"btnWebp", "WebP", 4, &TGalleryPanel::btnWebp},
    {"btnJpeg", "JPEG", 0, &TGalleryPanel::btnJpeg},
    {"btnPng", "PNG", 2, &TGalleryPanel::btnPng},
};

QLabel* NewRowLabel(QWidget* parent, const char* name, const QString& text, int top)
{
    auto* label = Named(new QLabel(text, parent), name);
    label->setGeometry(8, top, FieldLeft - 8, RowHeight);
    return label;
}

QLineEdit* NewField(QWidget* parent, const char* name, int top)
{
    auto* field = Named(new QLineEdit(parent), name);
    field->setGeometry(FieldLeft, top, FieldWidth, RowHeight);
    return field;
}

template <class TParse>
bool Parses(TParse parse, const QString& text)
{
    // The parsed value is thrown away; what counts is whether the parser throws. An exception of
    // another type is no verdict on the text and passes through to the caller.
    try {
        parse(text);
        return true;
    } catch (const EInvalidOperation&) {
        return false;
    }
}

}  // namespace

TGalleryPanel::TGalleryPanel(TfrmOptions* options, TVariables* texts, QWidget* parent)
    : QGroupBox(QStringLiteral(" Galerie web "), parent), options_(options), texts_(texts)
{
    setObjectName(QStringLiteral("grpGallery"));
    setFixedSize(PanelWidth, PanelHeight);
    // Registered before anything can call Text, which looks its keys up in these shared texts.
    texts_->Register(Texts);
    BuildRows();
    BuildQualityButtons();
    BuildAlbumBoxes();
    hide();
}

void TGalleryPanel::BuildRows()
{
    labTitle = NewRowLabel(this, "labTitle", QStringLiteral("Titre :"), 20);
    editTitle = NewField(this, "editTitle", 20);
    labWidths = NewRowLabel(this, "labWidths", QStringLiteral("Largeurs :"), 48);
    editWidths = NewField(this, "editWidths", 48);
    editWidths->setToolTip(QStringLiteral("Largeurs des images en pixels, séparées par des virgules"));
    labFormats = NewRowLabel(this, "labFormats", QStringLiteral("Formats :"), 76);
    editFormats = NewField(this, "editFormats", 76);
    editFormats->setToolTip(QStringLiteral("Par ordre de préférence ; le dernier, jpg ou png, pour tous les navigateurs"));
    labQualities = NewRowLabel(this, "labQualities", QStringLiteral("Qualité :"), 106);
}

void TGalleryPanel::BuildQualityButtons()
{
    int left = FieldLeft;
    for (const TQualityButton& button : QualityButtons) {
        auto* pushButton = Named(new QPushButton(QString::fromLatin1(button.Caption), this), button.Name);
        // Buttons of 41 pixels at a step of 43 start at 72, 115, 158 and 201.
        pushButton->setGeometry(left, 105, 41, 24);
        // Inside a dialog a push button is auto-default, so Enter in one of the fields could press
        // it and open the quality options.
        pushButton->setAutoDefault(false);
        connect(pushButton, &QPushButton::clicked, this, [this, row = button.FormatRow] { EditQualities(row); });
        this->*button.Member = pushButton;
        left += 43;
    }
}

void TGalleryPanel::BuildAlbumBoxes()
{
    chkAlbums = Named(new QCheckBox(QStringLiteral("Sous-dossiers en albums"), this), "chkAlbums");
    chkAlbums->setGeometry(8, 136, PanelWidth - 16, 17);
    chkAlbums->setToolTip(QStringLiteral("Les images des sous-dossiers, une page par dossier"));
    // The signal also comes when Load changes the box, not just on a click. The callback may be
    // unset, hence the test.
    connect(chkAlbums, &QCheckBox::toggled, this, [this] {
        if (PicturesChanged)
            PicturesChanged();
    });
    chkZip = Named(new QCheckBox(QStringLiteral("Chaque album à télécharger (ZIP)"), this), "chkZip");
    chkZip->setGeometry(8, 158, PanelWidth - 16, 17);
    chkZip->setToolTip(QStringLiteral("Les originaux de chaque album en un fichier ZIP, sans leur position GPS"));
}

void TGalleryPanel::EditQualities(int formatRow)
{
    if (!options_)
        return;
    // The seeding comes first, so that the dialog opens on a section already prepared. RunSettings
    // reads the save options back from the same section, so the two must not drift apart.
    SeedGalleryQualities(SettingsFilePath(), section_);
    options_->ExecFor(formatRow, section_);
}

QString TGalleryPanel::Text(const char* key) const { return texts_->Text(QString::fromLatin1(key)); }

QString TGalleryPanel::Load(const QString& section, const QString& folder)
{
    // Both are set before the boxes below: setChecked can fire PicturesChanged, and a handler that
    // asks for PicturesText has to get the count of the new folder.
    section_ = section;
    folder_ = folder;
    const TGalleryChoices choices = ReadGalleryChoices(SettingsFilePath(), section, folder, Text("GalleryFolder"));
    editTitle->setText(choices.Title);
    editWidths->setText(choices.Widths);
    editFormats->setText(choices.Formats);
    chkAlbums->setChecked(choices.Albums);
    chkZip->setChecked(choices.Zip);
    // The proposed destination is handed back and not kept; the dialog passes the final one to
    // Refusal, Store and Completed.
    return choices.Folder;
}

// Gives the message of the first check that fails, or an empty string when the run may start. The
// two parse checks at the end are what allow RunSettings and Choices to call the same parsers
// unguarded.
QString TGalleryPanel::Refusal(const QString& destination) const
{
    if (destination.trimmed().isEmpty())
        return Text("GalleryNoFolder");
    // The two-argument form of arg fills both places in one pass, so a folder name that itself
    // contains "%2" is left as it is.
    if (const QString holder = FolderHolding(destination, {folder_}); !holder.isEmpty())
        return Text("GalleryInside").arg(destination, holder);
    if (HoldsForeignPage(destination))
        return Text("GalleryForeignPage").arg(destination);
    if (!Parses(ParseGalleryWidths, editWidths->text()))
        return Text("GalleryWidths");
    if (!Parses(ParseGalleryFormats, editFormats->text()))
        return Text("GalleryFormats");
    return {};
}

QString TGalleryPanel::PicturesText(int selectedCount) const
{
    // With nothing selected, 30 pictures in the folder and 12 below it, the text reads "30 dans le
    // dossier, 12 dans les sous-dossiers". The folder is listed anew on each call.
    QString text = selectedCount > 0 ? QString::number(selectedCount) + Text("InSelection")
                                     : QString::number(FolderPictures(folder_).size()) + Text("InFolder");
    if (chkAlbums->isChecked()) {
        // Dropped on purpose: this is a count for display, and unreadBelow_ has to keep describing
        // the last call of Items.
        bool unread = false;
        text += Text("InSubFolders").arg(SubFolderPictures(folder_, unread).size());
    }
    return text;
}

std::vector<TBatchItem> TGalleryPanel::Items(const std::vector<TBatchItem>& selection) const
{
    std::vector<TBatchItem> items = selection.empty() ? FolderPictures(folder_) : selection;
    // Reset even when the box is off, or the flag of an earlier walk would still reach the next
    // run as KeepUnlisted.
    unreadBelow_ = false;
    if (chkAlbums->isChecked()) {
        std::vector<TBatchItem> below = SubFolderPictures(folder_, unreadBelow_);
        items.insert(items.end(), std::make_move_iterator(below.begin()), std::make_move_iterator(below.end()));
    }
    return items;
}

QString TGalleryPanel::Title() const
{
    const QString title = editTitle->text().trimmed();
    // cleanPath removes a trailing separator; without that, fileName() of "/photos/mer/" would be
    // empty instead of "mer".
    return title.isEmpty() ? QFileInfo(QDir::cleanPath(folder_)).fileName() : title;
}

TGalleryRunSettings TGalleryPanel::RunSettings(const QString& destination, bool autoRotate) const
{
    TGalleryRunSettings gallery;
    gallery.Folder = destination;
    // Throws EInvalidOperation on malformed text, as the formats do below, so the fields must have
    // passed Refusal unchanged.
    gallery.Picture.Renditions.Widths = ParseGalleryWidths(editWidths->text());
    gallery.Picture.Renditions.Formats = ParseGalleryFormats(editFormats->text());
    gallery.Picture.Save = GallerySaveOptions(SettingsFilePath(), section_);
    gallery.Picture.AutoRotate = autoRotate;
    gallery.Pages.Title = Title();
    // The pages speak the windows' language where they can, else English.
    gallery.Pages.Texts = PageTextsFor(UiLocale()).value_or(TPageTexts{});
    gallery.DataFolder = DataFolder;
    gallery.Zip = chkZip->isChecked();
    gallery.KeepUnlisted = unreadBelow_;
    // A gallery made of a few selected pictures takes the others' files away:
    // asked first, so that choosing a selection never empties a gallery unseen.
    gallery.RemovalQuestion = [question = Text("GalleryRemoves"), destination](qsizetype removed) {
        // The number goes in first because digits cannot form a place marker; the destination may
        // contain "%" and so comes last. The lambda holds copies of both strings and does not
        // reach back into the panel.
        return question.arg(removed).arg(destination);
    };
    return gallery;
}

std::unique_ptr<TRunEngine> TGalleryPanel::Engine(const TBatchSettings& settings, TBatchUi& ui) const
{
    return std::make_unique<TGalleryRun>(RunSettings(settings.Folder, settings.AutoRotate), ui);
}

// Widths and formats are parsed and written out again, so the stored text is the normal form and
// not what was typed. The title is the bare field: the folder name that Title() falls back on is
// not stored.
TGalleryChoices TGalleryPanel::Choices(const QString& destination) const
{
    // Kept as the run read them, so that the next showing proposes the same files.
    return {editTitle->text().trimmed(), GalleryWidthsText(ParseGalleryWidths(editWidths->text())),
            GalleryFormatsText(ParseGalleryFormats(editFormats->text())), destination, chkAlbums->isChecked(),
            chkZip->isChecked()};
}

void TGalleryPanel::Store(const QString& destination) const
{
    StoreGalleryChoices(SettingsFilePath(), section_, folder_, Choices(destination));
}

void TGalleryPanel::Completed(const QString& destination, const QString& notWritten, TBatchPrompts& prompts)
{
    const QString text = Text("GalleryDone") + notWritten;
    const QFileInfo page(QDir(destination).filePath(kGalleryPageFile));
    // A run can end without a page in the destination, so the offer to open it depends on the file
    // being there.
    if (!page.isFile()) {
        prompts.Inform(text);
        return;
    }
    // The path is made absolute since a file URL built from a relative one would not lead the
    // browser to the page.
    if (prompts.AskYesNo(text + QStringLiteral("\n\n") + Text("OpenGallery")))
        prompts.OpenUrl(QUrl::fromLocalFile(page.absoluteFilePath()));
}
