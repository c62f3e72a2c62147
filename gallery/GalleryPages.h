// The page model of every album, from the album tree and the manifest
// records alone: pages can be written without reading a picture.
#pragma once

#include "gallery/AlbumTree.h"
#include "gallery/GalleryManifest.h"
#include "gallery/GalleryPage.h"

#include <map>

struct TGalleryPagesSettings {
    QString Title;  // of the root album
    bool SortByDate = true;  // by the date taken (else the file's time), else by name
    TRenditionOptions Renditions;
    TPageTexts Texts;
    TGridLayout Layout;
};

// By album, for the albums with a picture recorded in them or below. Records
// are by source, as the manifests hold them; sources without a record (not
// made, or failed) are left out of the pages.
std::map<QString, TGalleryPageModel> BuildPageModels(const TAlbumTree& tree,
                                                     const std::map<QString, TManifestPicture>& records,
                                                     const TGalleryPagesSettings& settings);
