/*
 * Passes the inherited box to DecodeWebp for reading, and Options to EncodeWebp.
 */
#include "WebpImage.h"

TDecodedPicture TWebPImage::DecodeForBox(const QByteArray& data)
{
    return DecodeWebp(data, BoxWidth, BoxHeight);
}

QByteArray TWebPImage::Encode(const QImage& image)
{
    return EncodeWebp(image, Options);
}
