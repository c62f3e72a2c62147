/*
 * Joins the WebP codec to the picture class: the options taken from the saved settings wait in
 * Options until Encode uses them.
 */
#include "imaging/formats/WebpImage.h"

#include "imaging/formats/SaveOptions.h"

#include <algorithm>

TWebpOptions WebpOptionsOf(const TSaveOptions& options)
{
    // A stored quality of 150 becomes 100, and -5 becomes 0.
    return {std::clamp(options.WebpQuality, 0, 100), options.WebpLossless};
}

void TWebPImage::TakeSaveOptions(const TSaveOptions& options)
{
    Options = WebpOptionsOf(options);
}

TDecodedPicture TWebPImage::DecodeForBox(const QByteArray& data)
{
    return DecodeWebp(data, BoxWidth, BoxHeight);
}

QByteArray TWebPImage::Encode(QImage image)
{
    return EncodeWebp(image, Options, Metadata);
}
