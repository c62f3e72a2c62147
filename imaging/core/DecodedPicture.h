// What the readers of today's formats hand back, and the choice of the
// cheapest decoding that still covers a box.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

struct TDecodedPicture {
    // Format_RGB32 or Format_BGR888 for opaque pictures, Format_ARGB32 (not
    // premultiplied) when the file carries alpha.
    QImage Image;
    QSize FullSize;         // the whole picture's size (upright where the format says how)
    QByteArray IccProfile;  // the embedded colour profile, if any
    QByteArray Exif;        // TIFF-structured EXIF block, if any
    QByteArray Xmp;         // XMP packet, if any
    int Orientation = 1;    // how Image still turns to stand upright (1 to 8, EXIF's numbering)
    bool HasAlpha = false;
    // Image (Format_RGB32) holds the file's C, M, Y and K bytes, to go
    // through IccProfile: a CMYK picture's colours come from its profile.
    bool RawCmyk = false;
};

// The smallest size of a Width x Height picture, aspect kept, whose sides
// both reach BoxWidth x BoxHeight; the full size when that is not smaller or
// the box is empty (0 x 0 asks for the whole picture).
QSize CoveringSize(QSize full, int boxWidth, int boxHeight);
// Whether a Candidate-sized version of the picture still covers the box.
bool Covers(QSize candidate, int boxWidth, int boxHeight);
// Opaque copy of an ARGB32 picture laid over white (RGB32); other pictures as they are.
QImage OverWhite(const QImage& image);
