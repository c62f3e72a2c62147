/*
 * Passes the inherited box to DecodeHeif for reading, and Options to EncodeAvif.
 */
#include "HeifImage.h"

TDecodedPicture THeifImage::DecodeForBox(const QByteArray& data)
{
    return DecodeHeif(data, BoxWidth, BoxHeight);
}

QByteArray THeifImage::Encode(const QImage& image)
{
    return EncodeAvif(image, Options);
}
