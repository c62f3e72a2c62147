// Where a picture file keeps its EXIF and XMP blocks, found by walking its
// container (JPEG segments, PNG chunks, WebP chunks, HEIF and AVIF items, a
// TIFF's own structure): the blocks the program's decoders read.
#pragma once

#include <QtGlobal>
#include <cstdint>
#include <vector>

struct TByteSpan {
    qint64 Offset = 0;
    qint64 Size = 0;
};

struct TMetadataPlace {
    enum class TKind : std::uint8_t {
        Exif,      // a TIFF structure
        HeifExif,  // a HEIF item: the offset of its TIFF header, then the block
        Xmp,
        PngText,  // a PNG text chunk that cannot be edited in place (compressed XMP, a raw
                  // EXIF or XMP profile, a "GPS" property): the whole chunk goes if it holds one
        Sealed    // metadata where the walk cannot reach it in place
    };
    TKind Kind = TKind::Exif;
    std::vector<TByteSpan> Spans;  // in order; a HEIF item may be in several pieces
    qint64 PngChunk = -1;          // the chunk's start, when its CRC covers the block
};

// The places in a whole file's bytes; none for a format without any, or a
// container too broken to walk.
std::vector<TMetadataPlace> MetadataPlaces(const uchar* file, qint64 size);
