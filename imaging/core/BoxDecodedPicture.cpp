/*
 * Runs a format's DecodeForBox, keeps what it reports about the file and returns the pixels, laid
 * over white unless KeepAlpha is set.
 */
#include "imaging/core/BoxDecodedPicture.h"

void TBoxDecodedPicture::Assign(TPicture* source)
{
    if (!AssignFromBitmap(source))
        TPicture::Assign(source);
}

QImage TBoxDecodedPicture::Decode(const QByteArray& data)
{
    TDecodedPicture decoded = DecodeForBox(data);
    fullSize_ = decoded.FullSize;
    // Tells of the file, even when the pixels returned are flattened.
    hasAlpha_ = decoded.HasAlpha;
    iccProfile_ = std::move(decoded.IccProfile);
    exif_ = std::move(decoded.Exif);
    return KeepAlpha ? decoded.Image : OverWhite(decoded.Image);
}
