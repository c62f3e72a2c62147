// PNG files over libpng.
#pragma once

#include <QByteArray>
#include <QImage>

struct TPictureMetadata;

// Decodes a PNG file's bytes into Format_BGR888 (Format_RGB32 is also allowed).
// Transparent pixels are composed over white. Raises EReadError on any damage,
// a bad checksum in any chunk included.
QImage DecodePng(const QByteArray& data);
// The same, keeping transparency (Format_ARGB32) when KeepAlpha and the file
// has any, and filling Metadata (eXIf, the XMP iTXt, iCCP) when given.
QImage DecodePng(const QByteArray& data, bool keepAlpha, TPictureMetadata* metadata);
// Encodes an image as 8-bit RGB PNG, Adam7-interlaced when asked, with an
// iCCP profile when IccProfile is not empty. Raises EWriteError on failure.
QByteArray EncodePng(const QImage& image, bool interlaced, const QByteArray& iccProfile = {});
