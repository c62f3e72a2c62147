// EXIF blocks (TIFF structure, without the "Exif\0\0" prefix) trimmed for a
// written picture, and their texts read, through libexif. Each trimming
// returns an empty block when nothing is left or the block cannot be read.
#pragma once

#include <QByteArray>
#include <QString>

// Only the Artist and Copyright of Exif.
QByteArray ExifCopyrightOnly(const QByteArray& exif);
// Exif with its Orientation set to 1 (the pixels are written upright), its
// thumbnail dropped (it would show the old picture) and, unless KeepLocation,
// its GPS data removed.
QByteArray ExifForCopy(const QByteArray& exif, bool keepLocation);

// The text of an ASCII tag of IFD 0 or the Exif IFD (ImageDescription 0x010E,
// DateTimeOriginal 0x9003), as stored: up to its first NUL, UTF-8 when it is
// valid UTF-8, else Latin-1. Empty when absent or unreadable.
QString ExifAsciiTag(const QByteArray& exif, int tag);
