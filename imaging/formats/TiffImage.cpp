/*
 * Hands the box to the TIFF decoder and refuses encoding with an exception.
 */
#include "imaging/formats/TiffImage.h"

#include "imaging/formats/TiffCodec.h"

TDecodedPicture TTiffImage::DecodeForBox(const QByteArray& data)
{
    return DecodeTiff(data, BoxWidth, BoxHeight);
}

QByteArray TTiffImage::Encode(QImage)
{
    throw EWriteError("TIFF pictures are read only");
}
