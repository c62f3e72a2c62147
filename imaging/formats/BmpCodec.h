// Windows bitmap files.
#pragma once

#include <QByteArray>
#include <QImage>

// Decodes a BMP file's bytes into Format_BGR888 or Format_RGB32. Pixels with
// alpha (bit masks with an alpha mask) are composed over white, unless
// KeepAlpha: a picture with some transparent pixel then comes out as
// Format_ARGB32. Raises EReadError on damaged or unsupported data.
QImage DecodeBmp(const QByteArray& data, bool keepAlpha = false);
// Encodes a Format_BGR888 image as a 24-bit BMP and a Format_RGB32 image as a
// 32-bit one; other formats are written as 24 bits, alpha composed over white.
QByteArray EncodeBmp(const QImage& image);
