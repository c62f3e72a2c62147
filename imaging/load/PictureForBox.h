// The one way in for every consumer (grid loader, preview, batch core): a
// picture for a box. Detection by content, the cheapest decoding that still
// covers the box, then orientation, then colour, then alpha.
#pragma once

#include "imaging/core/Bitmap.h"
#include "imaging/formats/FormatDetect.h"
#include "imaging/core/PictureMetadata.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <memory>

struct TLoadOptions {
    // The box the picture is for; 0 x 0 asks for the full size.
    int BoxWidth = 0;
    int BoxHeight = 0;
    bool AutoRotate = true;
    // false keeps the source's pixels in the source's colour space (the caller
    // embeds Metadata.IccProfile instead).
    bool ConvertToSrgb = true;
    // false composes transparent pixels over white.
    bool KeepAlpha = false;
    bool ReadMetadata = false;
    // true gives what could be decoded of a JPEG or GIF whose data ends early
    // or is corrupt, with the reason in Damage, instead of EDamagedPicture.
    bool AcceptDamaged = false;
};

struct TLoadedPicture {
    // Decoded, upright pixels: 24 bits, or 32 bits with alpha when HasAlpha.
    std::unique_ptr<TBitmap> Picture;
    QSize FullSize;  // the upright size of the whole picture
    ImageKind Kind = ikUnknown;
    int Orientation = 1;  // the EXIF orientation found (1 to 8), already applied when AutoRotate
    bool HasAlpha = false;
    TPictureMetadata Metadata;  // filled when ReadMetadata
    int JpegScale = 0;          // the JPEG reduction used (3 = 1/8, 2 = 1/4, 1 = 1/2, 0 = none or not a JPEG)
    QByteArray JpegComment;     // a JPEG's first comment
    QString Damage;             // with AcceptDamaged: why the picture is incomplete, else empty
};

// Raises EFOpenError when the file cannot be opened, EReadError("Unsupported
// format") for an unknown kind, EReadError for an unreadable picture and
// EDamagedPicture when its data proves damaged (unless AcceptDamaged allows
// what could be decoded of it). A FIFO, socket or device is never opened:
// EFOpenError ("Not a regular file").
TLoadedPicture LoadPictureForBox(const QString& fileName, const TLoadOptions& options);
