// Windows bitmap files.
#pragma once

#include <QByteArray>
#include <QImage>

// Decodes a BMP file's bytes into Format_BGR888 or Format_RGB32.
// Raises EReadError on damaged or unsupported data.
QImage DecodeBmp(const QByteArray& data);
// Encodes a Format_BGR888 image as a 24-bit BMP and a Format_RGB32 image as a
// 32-bit one; other formats are written as 24 bits.
QByteArray EncodeBmp(const QImage& image);
