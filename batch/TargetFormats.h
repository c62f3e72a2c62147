// The formats a batch run writes, in the order the batch dialog lists them.
// That order (JPEG, GIF, PNG, BMP, then the later WebP and AVIF) is not the
// ImageKind order; stored Format values are rows of this table.
#pragma once

#include "imaging/formats/FormatDetect.h"

#include <array>
#include <memory>

class TPicture;
class TSaveOptions;

struct TTargetFormat {
    const char* ListText;
    const char* Extension;  // with its dot, lower case
    ImageKind Kind;         // handed to ConvertImage
    bool HoldsAlpha;        // transparency is written, not composed over white
};

inline constexpr std::array<TTargetFormat, 6> TargetFormats{{
    {"JPG - JPEG", ".jpg", ikJpeg, false},
    {"GIF - CompuServe GIF", ".gif", ikGif, true},
    {"PNG - Portable Network Graphics", ".png", ikPng, true},
    {"BMP - Windows Bitmap", ".bmp", ikBmp, false},
    {"WEBP - WebP", ".webp", ikWebp, true},
    {"AVIF - AV1 Image File Format", ".avif", ikAvif, true},
}};

// The row of Format; a value outside the table falls back to the first row
// (a settings file may hold anything).
const TTargetFormat& TargetFormat(int format);

// The picture a thumbnail or resize run writes for Format, with the encoder
// settings of Options: JPEG quality and progressive flag, PNG interlacing,
// WebP quality and lossless flag, AVIF quality and speed.
std::unique_ptr<TPicture> CreateTargetPicture(int format, const TSaveOptions& options);
