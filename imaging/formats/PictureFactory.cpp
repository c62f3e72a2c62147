/*
 * Turns an image kind, or the kind a file name's extension stands for, into a new picture object
 * that the caller owns. Both functions share one switch, so a kind added there serves both.
 */
#include "imaging/formats/PictureFactory.h"

#include "imaging/core/Bitmap.h"
#include "imaging/formats/GifImage.h"
#include "imaging/formats/HeifImage.h"
#include "imaging/formats/JpegImage.h"
#include "imaging/formats/PngImage.h"
#include "imaging/formats/TiffImage.h"
#include "imaging/formats/WebpImage.h"

std::unique_ptr<TPicture> CreatePicture(ImageKind kind)
{
    switch (kind) {
    case ikJpeg:
        return std::make_unique<TIJpeg>();
    case ikBmp:
        return std::make_unique<TBitmap>();
    case ikGif: {
        auto gif = std::make_unique<TGIFImage>();
        gif->Animate = false;
        return gif;
    }
    case ikPng:
        return std::make_unique<TPNGImage>();
    case ikWebp:
        return std::make_unique<TWebPImage>();
    // Both kinds share one picture class.
    case ikAvif:
    case ikHeif:
        return std::make_unique<THeifImage>();
    case ikTiff:
        return std::make_unique<TTiffImage>();
    default:
        return nullptr;
    }
}

std::unique_ptr<TPicture> CreatePictureForFile(const QString& fileName)
{
    // An unrecognised extension comes back as a null pointer, so test the result before using it.
    return CreatePicture(KindOfExtension(fileName));
}
