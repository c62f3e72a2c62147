/*
 * Forwards HEIF loading and AVIF saving to the codec with the picture's own settings.
 */
#include "imaging/formats/HeifImage.h"

#include "imaging/formats/SaveOptions.h"

#include <algorithm>
#include <utility>

void THeifImage::TakeSaveOptions(const TSaveOptions& options)
{
    // Clamping keeps out-of-range settings valid: quality 150 becomes 100, speed -1 becomes 0.
    Options = {std::clamp(options.AvifQuality, 0, 100), std::clamp(options.AvifSpeed, 0, 9), options.AvifSearch};
}

TDecodedPicture THeifImage::DecodeForBox(const QByteArray& data)
{
    return DecodeHeif(data, BoxWidth, BoxHeight);
}

QByteArray THeifImage::Encode(QImage image)
{
    return EncodeAvif(std::move(image), Options, Metadata);
}
