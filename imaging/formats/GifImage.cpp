/*
 * Ties the GIF picture to the codec's two functions and takes over other pictures' pixels through
 * a bitmap.
 */
#include "imaging/formats/GifImage.h"

#include "imaging/core/Bitmap.h"
#include "imaging/formats/GifCodec.h"

void TGIFImage::Assign(TPicture* source)
{
    // Runs before the null test below, so it must accept a null source.
    if (AssignFromBitmap(source))
        return;
    if (!source) {
        image_ = QImage();
        return;
    }
    // Any other picture comes through a bitmap.
    TBitmap bitmap;
    bitmap.Assign(source);
    AssignFromBitmap(&bitmap);
}

QImage TGIFImage::Decode(const QByteArray& data)
{
    return DecodeGif(data);
}

QByteArray TGIFImage::Encode(QImage image)
{
    return EncodeGif(image);
}
