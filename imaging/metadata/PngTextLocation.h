// Whether a PNG text chunk that cannot be edited in place holds a location:
// compressed XMP, the profiles ImageMagick keeps as hexadecimal text (the EXIF
// block or the XMP packet again) and its one-property chunks
// ("exif:GPSLatitude"). Such a chunk goes whole only when it does, so that a
// title or a date without a location stays.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

// A text chunk's parts (tEXt, zTXt, iTXt), within its data.
struct TPngText {
    QByteArrayView Keyword;
    bool Compressed = false;
    QByteArrayView Text;  // as stored: compressed when Compressed
};
// Empty for another type, or data without a keyword's end.
std::optional<TPngText> PngTextOf(QByteArrayView type, QByteArrayView data);

// The chunks whose text may hold a location: XMP, the raw profiles and any
// keyword with "GPS" in it.
bool PngTextMayHoldLocation(QByteArrayView keyword);

// Chunk: the chunk's bytes from its length field. True also when its text
// cannot be read (a location may be in it).
bool PngTextHoldsLocation(const uchar* chunk);
