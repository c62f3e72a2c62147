/*
 * Ties the picture class to the PNG codec: encoding passes on the interlace flag, which the save
 * options can set, and the object's metadata.
 */
#include "imaging/formats/PngImage.h"

#include "imaging/formats/PngCodec.h"
#include "imaging/formats/SaveOptions.h"

void TPNGImage::Assign(TPicture* source)
{
    if (!AssignFromBitmap(source))
        TPicture::Assign(source);
}

QImage TPNGImage::Decode(const QByteArray& data)
{
    return DecodePng(data);
}

QByteArray TPNGImage::Encode(QImage image)
{
    return EncodePng(image, Interlaced, &Metadata);
}

void TPNGImage::TakeSaveOptions(const TSaveOptions& options)
{
    Interlaced = options.PNGEntrlaced;
}
