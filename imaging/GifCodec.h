// GIF files over giflib, with libimagequant for the palette.
#pragma once

#include <QByteArray>
#include <QImage>

#include <QString>

// Decodes the first frame of a GIF file into a Format_RGB32 picture of the
// logical screen's size. Raises EReadError on unreadable data and
// EDamagedPicture when the file ends before its first image is complete;
// given Damage, such a file gives what arrived instead, with the reason there.
QImage DecodeGif(const QByteArray& data, QString* damage = nullptr);
// Encodes an image with an optimised palette of at most 256 colours, each pixel
// mapped to its nearest palette colour without dithering. Raises EWriteError.
QByteArray EncodeGif(const QImage& image);
