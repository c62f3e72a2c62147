// Names of a gallery's files and album folders: short slugs safe in any URL
// and on any file system, distinct within a folder, the same on every run.
#pragma once

#include "gallery/GalleryFormats.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Lower-case ASCII letters and digits joined by single '-': diacritics folded
// ("Été" gives "ete"), every other character a separator, at most 40
// characters. A text with nothing to keep ("東京", "...") gives "photo-"
// and six hex digits of its hash, so it is never empty and still its own.
QString Slug(const QString& text);
// The slug of a file name (no folder) without its extension ("Café.JPG" gives "cafe").
QString FileNameSlug(const QString& fileName);

// One slug per name (FileNameSlug for files, Slug for folders), distinct among
// the list: where names slug alike, the first in code-point order keeps the
// plain slug and the others get six hex digits of their own name's hash. The
// result depends only on the set of names, never on their order. Kept holds
// the slugs names were published under: each keeps it (when it is still one
// of that name's), so that a newcomer that slugs alike never takes an address
// that links and caches already know; the newcomer gets the hash instead.
QHash<QString, QString> DistinctFileSlugs(const QStringList& fileNames, const QHash<QString, QString>& kept = {});
QHash<QString, QString> DistinctFolderSlugs(const QStringList& folderNames, const QHash<QString, QString>& kept = {});

// The order a visitor reads names in, the same on every machine: letter case
// and diacritics aside, runs of digits by their value ("img9" before
// "img10", "é" beside "e"), then code points to part names still alike.
bool NameOrderLess(const QString& a, const QString& b);

// "cafe-960.avif": the width last, so names of distinct slugs never meet.
QString RenditionFileName(const QString& slug, int width, TGalleryFormat format);

// The two parts of a path inside the gallery, '/' between its folders: the
// folder before the last '/' ("" when none) and the name after it.
QString PathFolder(const QString& path);
QString PathName(const QString& path);

// What a gallery keeps beside its albums. A '_' inside makes them names no
// slug can take (slugs have letters, digits and '-'); none starts with '_',
// which some static site hosts leave out.
inline const QString kGalleryAssetsFolder = QStringLiteral("vg_assets");  // at the root only
inline const QString kGalleryPicturesFolder = QStringLiteral("vg_pics");  // per album
inline const QString kGalleryManifestFile = QStringLiteral("vg_manifest.json");  // per album
inline const QString kGalleryPageFile = QStringLiteral("index.html");  // per album
inline const QString kGalleryZipFile = QStringLiteral("vg_album.zip");  // per album, when asked
// What slice K of N of a run records in an album, until a run over all of
// them (--pages-only) takes it into the album's manifest.
QString GalleryShardManifestFile(int index, int count);
// Both kinds of manifest files.
inline const QString kGalleryManifestPattern = QStringLiteral("vg_manifest*.json");
