/*
 * Works out a picture's kind from its first bytes or from its name, and makes the matching picture
 * object. The two routes are independent: CreatePictureForFile never opens the file, so PNG data
 * named a.jpg gets a TIJpeg although DetectImageKind returns ikPng for it.
 */
#include "ImageType.h"

#include "Bitmap.h"
#include "DOzid.h"
#include "GifImage.h"
#include "PngImage.h"
#include "SafeWrite.h"

#include <QFile>
#include <QFileInfo>

ImageKind DetectImageKindOfBytes(const char* bytes, qsizetype count)
{
    // Past the end this gives -1, which equals no signature byte, so short data needs no length
    // checks. The unsigned cast makes 0xFF compare as 255 instead of a negative char.
    auto byte = [&](int i) { return i < count ? static_cast<unsigned char>(bytes[i]) : -1; };
    if (byte(0) == 0xFF && byte(1) == 0xD8)
        return ikJpeg;
    if (byte(0) == 'B' && byte(1) == 'M')
        return ikBmp;
    if (byte(0) == 'G' && byte(1) == 'I' && byte(2) == 'F')
        return ikGif;
    if (byte(0) == 0x89 && byte(1) == 'P' && byte(2) == 'N')
        return ikPng;
    return ikUnknown;
}

ImageKind DetectImageKind(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(FileOpenErrorText(fileName, file.errorString()));
    char bytes[3];
    const qint64 count = file.read(bytes, sizeof bytes);
    // A failed read returns -1; as a count of 0 it ends in ikUnknown.
    return DetectImageKindOfBytes(bytes, std::max<qint64>(count, 0));
}

std::unique_ptr<TPicture> CreatePicture(int kind)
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
    default:
        return nullptr;
    }
}

ImageKind KindOfExtension(const QString& fileName)
{
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return ikJpeg;
    if (extension == QLatin1String("bmp"))
        return ikBmp;
    if (extension == QLatin1String("gif"))
        return ikGif;
    if (extension == QLatin1String("png"))
        return ikPng;
    return ikUnknown;
}

std::unique_ptr<TPicture> CreatePictureForFile(const QString& fileName)
{
    return CreatePicture(KindOfExtension(fileName));
}
