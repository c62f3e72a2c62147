// HEIF files (HEIC, AVIF) through libheif: the primary picture in, or its
// stored thumbnail when that covers the box; AVIF out.
#pragma once

#include "imaging/core/DecodedPicture.h"
#include "imaging/core/PictureMetadata.h"

#include <QByteArray>
#include <QImage>

struct TAvifOptions {
    int Quality = 60;  // 0 to 100
    int Speed = 6;     // 0 (slowest, smallest) to 9 (fastest)
    // Intra block copy and palettes, tools for screenshots. On a photo they
    // save nothing, and block copy can take 200 MB and ten times the time
    // for a 1600 px picture with large flat areas.
    bool ScreenTools = true;
    // A shorter partition search (square blocks of 8 px and more, no separate
    // transform size search): at speed 6 on photos, 30% less time for an SSIM
    // lower by about 0.0005, where speed 7 loses 0.004 for the same time.
    bool QuickPartitions = false;
    // The encoder's threads, 0 for its default (four). Runs that keep every
    // core busy with pictures of their own want 2: more threads than cores
    // spend a tenth more processor time, and 2 writes the same files as 4.
    int Threads = 0;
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
