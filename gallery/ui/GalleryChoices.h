// The gallery mode's choices in its section of the settings file: the widths
// and formats of the last completed run for every folder, its title,
// destination, albums and downloads for the folder it was made from only,
// since another folder's gallery in that destination would take the place of
// the first (and the same gallery made without its albums would lose them).
#pragma once

#include "imaging/formats/SaveOptions.h"

#include <QString>

struct TGalleryChoices {
    QString Title;
    QString Widths;   // "320,640,1280"
    QString Formats;  // "avif,webp,jpg"
    QString Folder;   // the destination
    bool Albums = false;  // the sub-folders' pictures, an album page each
    bool Zip = false;     // each album's originals as one download
};

// For a run on Source: the stored widths and formats, else the tool's
// defaults; the stored title and destination when the last run was made from
// Source, else Source's name and the folder beside it that SiblingName names
// ("%1" is Source's name).
TGalleryChoices ReadGalleryChoices(const QString& iniFileName, const QString& section, const QString& source,
                                   const QString& siblingName);
// Title, Widths, Formats, Folder, Albums, Zip, and Source: the folder the run
// was made from.
void StoreGalleryChoices(const QString& iniFileName, const QString& section, const QString& source,
                         const TGalleryChoices& choices);

// The section's encoder settings; a JPEG or WebP quality or an AVIF speed
// never set is the gallery's own.
TSaveOptions GallerySaveOptions(const QString& iniFileName, const QString& section);
// Writes the gallery's own JPEG and WebP qualities and AVIF speed into a
// section that has none of them, so that the format options dialog shows what
// the run will use (and its Ok, changing nothing, changes no file).
void SeedGalleryQualities(const QString& iniFileName, const QString& section);
