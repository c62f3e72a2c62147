// GIF files over giflib, with libimagequant for the palette.
#pragma once

#include <QByteArray>
#include <QImage>

#include <QString>

// Decodes the first frame of a GIF file into a Format_RGB32 picture of the
// Decodes the first frame of a GIF file into a Format_RGB32 picture of the
// logical screen's size. With KeepAlpha, a frame with a transparent index that
// leaves some pixel transparent gives a Format_ARGB32 picture instead, whose
// screen outside the frame is transparent too. Raises EReadError on unreadable
// data and EDamagedPicture when the file ends before its first image is
// complete; given Damage, such a file gives what arrived instead, with the
// reason there.
QImage DecodeGif(const QByteArray& data, bool keepAlpha = false, QString* damage = nullptr);
// Encodes an image with an optimised palette of at most 256 colours, each pixel
// mapped to its nearest palette colour without dithering. A picture with alpha
// gets one transparent palette entry for its pixels of alpha below 128.
// Raises EWriteError.
QByteArray EncodeGif(const QImage& image);
