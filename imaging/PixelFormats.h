// Conversions between the family's two pixel layouts (24-bit blue-green-red
// and 32-bit blue-green-red-x), done row by row: Qt's general converter is
// several times slower for these two.
#pragma once

#include <QImage>

// Format_RGB32 copy of Image (the image itself when it already is).
QImage ToRGB32(const QImage& image);
// Format_BGR888 copy of Image (the image itself when it already is).
QImage ToBGR888(const QImage& image);
