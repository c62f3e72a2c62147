// The pixels of the usual photo PNG (8-bit RGB or RGBA, not interlaced) with
// one whole-buffer inflate and unfiltering in place: about twice libpng's
// speed, which inflates and unfilters row by row. Anything else, and anything
// wrong, is left to libpng.
#pragma once

#include <QByteArray>
#include <QImage>

// File: the whole PNG file; its IDAT chunks' data are moved together while
// this works, and put back (a shared array is copied first). FirstIdat: the offset of the first IDAT chunk (its
// length field), where libpng stops reading the header. Width and Height as in
// IHDR, already checked; Alpha for colour type 6.
// Gives Format_BGR888 pixels, or Format_ARGB32 with Alpha, exactly as libpng
// gives them. Gives a null image when anything but IDAT, tEXt, zTXt, tIME and
// IEND follows the header, or when anything about the pixel data is wrong: the
// caller then reads the file with libpng, which says what is wrong.
QImage DecodePngPixels(QByteArray& file, qsizetype firstIdat, int width, int height, bool alpha);
