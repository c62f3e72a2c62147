// GIF files over giflib, with libimagequant for the palette.
#pragma once

#include <QByteArray>
#include <QImage>

// Decodes the first frame of a GIF file into a Format_RGB32 picture of the
// logical screen's size. With KeepAlpha, a frame with a transparent index that
// leaves some pixel transparent gives a Format_ARGB32 picture instead, whose
// screen outside the frame is transparent too. Raises EReadError on damaged data.
QImage DecodeGif(const QByteArray& data, bool keepAlpha = false);
// Encodes an image with an optimised palette of at most 256 colours, each pixel
// mapped to its nearest palette colour without dithering. A picture with alpha
// gets one transparent palette entry for its pixels of alpha below 128.
// Raises EWriteError.
QByteArray EncodeGif(const QImage& image);
