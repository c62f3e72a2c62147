// The readers of today's formats behind one call: each decodes the cheapest
// version of the picture that still covers a box.
#pragma once

#include "imaging/core/DecodedPicture.h"
#include "imaging/formats/FormatDetect.h"

// Whether Kind has such a reader (WebP, AVIF, HEIF, TIFF).
bool DecodesForBox(ImageKind kind);
// The picture of Data, a file of Kind, covering BoxWidth x BoxHeight (0 x 0:
// full size). Raises EDamagedPicture or EReadError like the reader behind it,
// EReadError("Unsupported format") for another kind.
TDecodedPicture DecodeForBox(ImageKind kind, const QByteArray& data, int boxWidth, int boxHeight);
