// PNG files over libpng.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

struct TPictureMetadata;

// Decodes a PNG file's bytes into Format_BGR888 (Format_RGB32 is also allowed).
// Transparent pixels are composed over white. Raises EReadError on any damage,
// a bad checksum in any chunk included.
QImage DecodePng(const QByteArray& data);
// The same, keeping transparency when KeepAlpha: a picture with some
// transparent pixel (alpha channel or tRNS) then comes out as Format_ARGB32
// (one whose alpha is all 255 stays opaque). Fills Metadata (eXIf, the XMP
// iTXt, iCCP) when given.
// Data is taken by value: the pixel data of a file held once is worked on in place.
QImage DecodePng(QByteArray data, bool keepAlpha, TPictureMetadata* metadata);
// Encodes an image as 8-bit RGB PNG, or RGBA for a picture with alpha,
// Adam7-interlaced when asked. Metadata, when given, goes into eXIf (EXIF),
// iTXt "XML:com.adobe.xmp" (XMP) and iCCP (the colour profile) chunks; PNG has
// no standard place for IPTC. Raises EWriteError on failure.
QByteArray EncodePng(const QImage& image, bool interlaced, const TPictureMetadata* metadata = nullptr);

// How a PNG is written beyond that.
struct TPngWriteOptions {
    bool Interlaced = false;
    // For small pictures written while the user waits (thumbnail cache
    // entries): one filter (Sub) and run-length deflate at level 1, half the
    // time of libpng's defaults for photos, and files no larger.
    bool Quick = false;
    // Text chunks: tEXt, or iTXt for a value beyond Latin-1.
    QList<QPair<QString, QString>> Texts;
};
QByteArray EncodePng(const QImage& image, const TPngWriteOptions& options, const TPictureMetadata* metadata = nullptr);
