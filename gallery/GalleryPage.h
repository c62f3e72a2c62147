// One album's static index.html, from a small model and the page template.
#pragma once

#include "gallery/Captions.h"
#include "gallery/GalleryLayout.h"
#include "gallery/PageTexts.h"
#include "gallery/RenditionPlan.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

struct TPagePhoto {
    QString Id;  // unique in the page, URL-safe: the fragment that opens it in the viewer
    QString FolderUrl;  // where its renditions are, relative to the page, ending in '/'
    TRenditionPlan Plan;
    TCaption Caption;
    QString Taken;  // ISO 8601 date and time, empty when unknown
    std::optional<quint32> Colour;  // 0xRRGGBB, shown in its cell until the picture arrives
};

struct TPageAlbum {
    QString Title;
    QString Folder;  // relative to the page, no trailing '/'
    int Count = 0;  // pictures in it and below
    std::optional<TPagePhoto> Cover;
};

struct TCrumb {
    QString Title;
    QString PageUrl;  // relative to the page
};

struct TGalleryPageModel {
    QString Title;
    std::vector<TCrumb> Crumbs;  // the albums above, the top first
    std::vector<TPageAlbum> Albums;
    std::vector<TPagePhoto> Photos;
    QString ZipFile;  // relative to the page; none when empty
    qint64 ZipBytes = 0;
    QString AssetsUrl;  // the script and icon, relative to the page, ending in '/'
    TPageTexts Texts;
    TGridLayout Layout;
};

// The page: Template's {{name}} fields filled in one pass (a field's value is
// never read for fields again), {{style}} with Style as it is. Raises
// EInvalidOperation for a field the template names but the writer does not know.
QByteArray RenderGalleryPage(const TGalleryPageModel& model, const QString& pageTemplate, const QString& style);
// The page's <title>: the album's name, then the gallery's below the top page.
QString PageTitle(const TGalleryPageModel& model);
// The alt text of a photo: its caption's, else its place and date.
QString PhotoAlt(const TGalleryPageModel& model, size_t index);
