// TIFF files through libtiff: the first page in, or a reduced version of it
// stored in the file when that covers the box.
#pragma once

#include "imaging/core/DecodedPicture.h"

#include <QByteArray>

// The first page (of any sample layout libtiff reads as RGBA), or the
// smallest reduced-resolution sub-file that covers BoxWidth x BoxHeight
// (0 x 0: the first page). Raises EDamagedPicture for data that is not a
// complete TIFF picture and EReadError for a layout libtiff cannot read.
TDecodedPicture DecodeTiff(const QByteArray& data, int boxWidth = 0, int boxHeight = 0);
