// Conversions between the family's two pixel layouts (24-bit blue-green-red
// and 32-bit blue-green-red-x), done row by row: Qt's general converter is
// several times slower for these two.
#pragma once

#include <QImage>

// Format_RGB32 copy of Image (the image itself when it already is). A picture
// with alpha is composed over white.
QImage ToRGB32(const QImage& image);
// Format_BGR888 copy of Image (the image itself when it already is). A picture
// with alpha is composed over white.
QImage ToBGR888(const QImage& image);

// Whether Image's format carries alpha. Such pictures are held as
// Format_ARGB32 (straight, not premultiplied alpha).
bool FormatHasAlpha(const QImage& image);
// Format_RGB32 copy of a picture with alpha, composed over white.
QImage ComposeOverWhite(const QImage& image);
// A Format_ARGB32 picture as it is when some pixel is transparent; the same
// pixels as Format_RGB32 when none is, so that it takes the opaque path.
QImage KeepAlphaIfAny(const QImage& image);
