// The picture operations the rest of the program calls: fit a picture into a
// box, bring it to a size, write a file again in another format.
#pragma once

#include "imaging/formats/FormatDetect.h"
#include "imaging/load/PictureForBox.h"
#include "imaging/resample/BoxFit.h"

#include <QSize>
#include <QString>
#include <array>

class TPicture;
class TSaveOptions;

// A resize quality as the options offer it: the name shown and the method the
// resize operations take (0 plain stretch, 1 to 7 filter kernel Method - 1).
struct TResizeQuality {
    const char* Name;
    int Method;
};
inline constexpr std::array<TResizeQuality, 8> ResizeQualities{{
    {"Normal", 0},
    {"Box", 1},
    {"B-Spline", 5},
    {"Bell", 4},
    {"Triangle", 2},
    {"Hermite", 3},
    {"Mitchell", 7},
    {"Lanczos3", 6},
}};

// Dest holds Source reduced to fit MaxWidth x MaxHeight (a picture that fits
// keeps its size). Raises EImageError for a source without size, a box below
// 1 x 1 or an unknown method.
void ResizeToBox(TPicture& source, TPicture& dest, int maxWidth, int maxHeight, int method);
// Dest holds Source at exactly Width x Height, or fitted into it (enlarging
// too) with KeepAspect.
void ResizeToSize(TPicture& source, TPicture& dest, int width, int height, int method, bool keepAspect);

// Writes the picture of SourceFile, read whole through LoadPictureForBox with
// Load, into DestFile in the format Kind (0 JPEG, 1 BMP, 2 GIF, 3 PNG, 5 WebP,
// 6 AVIF), replacing DestFile; an animated GIF written as WebP keeps its
// frames and their timing. Options may be null.
void ConvertImage(const QString& sourceFile, const QString& destFile, ImageKind kind, const TSaveOptions* options,
                  const TLoadOptions& load = {});

// A JPEG picture takes the quality (clamped to 0-100) and the progressive
// flag, a PNG picture the interlace flag, a WebP picture its quality and
// lossless flag, an AVIF picture its quality and speed; other pictures are
// left as they are.
void ApplySaveOptions(TPicture& dest, const TSaveOptions& options);

