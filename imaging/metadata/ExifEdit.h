// EXIF blocks (TIFF structure, without the "Exif\0\0" prefix) trimmed for a
// written picture, through libexif. Each returns an empty block when nothing
// is left or the block cannot be read.
#pragma once

#include <QByteArray>

// Only the Artist and Copyright of Exif.
QByteArray ExifCopyrightOnly(const QByteArray& exif);
// Exif with its Orientation set to 1 (the pixels are written upright), its
// thumbnail dropped (it would show the old picture) and, unless KeepLocation,
// its GPS data removed.
QByteArray ExifForCopy(const QByteArray& exif, bool keepLocation);
