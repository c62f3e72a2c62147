// How a picture with transparency is shown on screen: over a light
// checkerboard, so that transparent areas read as such.
#pragma once

#include <QImage>

// Side of one square of the checkerboard, in pixels.
inline constexpr int CheckerSquare = 8;
// The two greys of the squares; the square at the picture's top left is the lighter.
inline constexpr QRgb CheckerLight = 0xFFFFFFFF;
inline constexpr QRgb CheckerDark = 0xFFD6D6D6;

// Image itself when it has no alpha; else an opaque Format_RGB32 copy, Image
// composed over the checkerboard.
QImage OverCheckerboard(const QImage& image);
