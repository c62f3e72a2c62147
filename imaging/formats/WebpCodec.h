// WebP files through libwebp: still and animated pictures in (the first
// frame), still and animated pictures out.
#pragma once

#include "imaging/core/DecodedPicture.h"
#include "imaging/core/PictureMetadata.h"

#include <QByteArray>
#include <QImage>
#include <functional>

struct TWebpOptions {
    int Quality = 80;  // 0 to 100; for lossless files, the effort spent
    bool Lossless = false;
};

struct TAnimationFrame {
    QImage Image;  // the whole canvas at this frame
    int DelayMs = 100;
};

// The picture at the cheapest scale that covers BoxWidth x BoxHeight (0 x 0:
// full size); an animation gives its first frame, whole. Raises EDamagedPicture
// for data that is not a complete WebP picture.
TDecodedPicture DecodeWebp(const QByteArray& data, int boxWidth = 0, int boxHeight = 0);
// Alpha is written when Image has an alpha channel; the metadata's colour
// profile, EXIF and XMP blocks when present (IPTC has no place in WebP).
// Raises EWriteError.
QByteArray EncodeWebp(const QImage& image, const TWebpOptions& options, const TPictureMetadata& metadata = {});
// Hands out the next frame, or false after the last one.
using TFrameSource = std::function<bool(TAnimationFrame& frame)>;
// An animated WebP of Canvas' size, looping forever, its frames taken one at
// a time from Next (a frame of another size is cut or padded to the canvas).
QByteArray EncodeAnimatedWebp(QSize canvas, const TFrameSource& next, const TWebpOptions& options);
