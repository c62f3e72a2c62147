// PNG files over libpng.
#pragma once

#include <QByteArray>
#include <QImage>

// Decodes a PNG file's bytes into Format_BGR888 (Format_RGB32 is also allowed).
// Transparent pixels are composed over white. Raises EReadError on any damage,
// a bad checksum in any chunk included.
QImage DecodePng(const QByteArray& data);
// Encodes an image as 8-bit RGB PNG, Adam7-interlaced when asked.
// Raises EWriteError on failure.
QByteArray EncodePng(const QImage& image, bool interlaced);
