// HEIF files (HEIC, AVIF) through libheif: the primary picture in, or its
// stored thumbnail when that covers the box; AVIF out.
#pragma once

#include "imaging/core/DecodedPicture.h"
#include "imaging/core/PictureMetadata.h"
#include "imaging/formats/Av1Search.h"

#include <QByteArray>
#include <QImage>

struct TAvifOptions {
    int Quality = 60;  // 0 to 100
    int Speed = 6;     // 0 (slowest, smallest) to 9 (fastest)
    TAv1Search Search;
};

// The primary picture, with the file's rotation and mirroring applied, or its
// thumbnail when one covers BoxWidth x BoxHeight (0 x 0: the primary picture);
// for a box, an opaque picture comes box-averaged down to within twice the box.
// FullSize is the primary picture's upright size; Exif and Xmp are its first
// blocks of each. An nclx colour description
// with primaries other than sRGB's is handed back as an equivalent ICC profile.
// Raises EDamagedPicture for data that is not a complete HEIF picture and
// EReadError for a coding the installed libheif cannot decode.
TDecodedPicture DecodeHeif(const QByteArray& data, int boxWidth = 0, int boxHeight = 0);
// An AVIF file; alpha is written when Image has an alpha channel; the
// metadata's colour profile, EXIF and XMP blocks when present (IPTC has no
// place in HEIF). Raises EWriteError. Image is let go of once converted for
// the encoder: handed over (moved in), its pixels are freed before the AV1
// encoder takes its own memory.
QByteArray EncodeAvif(QImage image, const TAvifOptions& options, const TPictureMetadata& metadata = {});
