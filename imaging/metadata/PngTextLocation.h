// Whether a PNG text chunk that cannot be edited in place holds a location:
// compressed XMP, the profiles ImageMagick keeps as hexadecimal text (the EXIF
// block or the XMP packet again) and its one-property chunks
// ("exif:GPSLatitude"). Such a chunk goes whole only when it does, so that a
// title or a date without a location stays.
#pragma once

#include <QtGlobal>

// Chunk: the chunk's bytes from its length field. True also when its text
// cannot be read (a location may be in it).
bool PngTextHoldsLocation(const uchar* chunk);
