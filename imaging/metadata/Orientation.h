// The EXIF orientation: how the stored pixels turn to stand upright.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// The Orientation tag (1 to 8) of a TIFF-structured EXIF block (without the
// "Exif\0\0" prefix); 1 when there is none or it is out of range.
int ExifOrientation(const QByteArray& exif);
// Whether the orientation swaps width and height (5 to 8).
bool OrientationTurns(int orientation);
// Size as it shows once upright.
QSize UprightSize(QSize stored, int orientation);
// The image made upright: flipped, turned or transposed as the orientation
// says (any 3- or 4-byte-per-pixel format; other orientations return it as it is).
QImage ApplyOrientation(const QImage& image, int orientation);
