/*
 * Recognises a picture's format by comparing its leading bytes with fixed signatures.
 * DetectImageKind reads the start of a file and passes it to DetectImageKindOfBytes, which tries
 * the short signatures itself and leaves the rest to LaterKind and then HeifKind. Bytes beyond the
 * given count match nothing, so short or empty input ends as ikUnknown. The two functions at the
 * end work from names alone and never look at contents.
 */
#include "imaging/formats/FormatDetect.h"

#include "base/SafeWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

constexpr qint64 DetectionBytes = 64;

bool FourCCAt(const char* bytes, qsizetype count, qsizetype at, const char* fourcc)
{
    // memcmp rather than a string comparison, because the TIFF signatures contain a zero byte that
    // has to match too.
    return at + 4 <= count && std::memcmp(bytes + at, fourcc, 4) == 0;
}

bool OneOf(const char* bytes, qsizetype count, qsizetype at, std::initializer_list<const char*> brands)
{
    return std::any_of(brands.begin(), brands.end(),
                       [&](const char* brand) { return FourCCAt(bytes, count, at, brand); });
}

// An ISO base media file whose "ftyp" box names a HEIF brand: AV1 pictures
// when the main brand or, for the generic brands, a compatible brand says so.
ImageKind HeifKind(const char* bytes, qsizetype count)
{
    if (!FourCCAt(bytes, count, 4, "ftyp"))
        return ikUnknown;
    if (OneOf(bytes, count, 8, {"avif", "avis"}))
        return ikAvif;
    if (OneOf(bytes, count, 8, {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs"}))
        return ikHeif;
    if (!OneOf(bytes, count, 8, {"mif1", "msf1"}))
        return ikUnknown;
    // The brand matched at offset 8 proves that at least 12 bytes are there, so reading the size
    // is within bounds.
    const auto boxSize = qsizetype(qFromBigEndian<quint32>(bytes));
    // Compatible brands follow the size, "ftyp", the main brand and a four-byte version, hence 16.
    // A box of 28 bytes has them at 16, 20 and 24; a longer box is searched only as far as the
    // bytes given.
    for (qsizetype at = 16; at + 4 <= std::min(boxSize, count); at += 4)
        if (OneOf(bytes, count, at, {"avif", "avis"}))
            return ikAvif;
    return ikHeif;
}

ImageKind LaterKind(const char* bytes, qsizetype count)
{
    // RIFF is a container for other content as well, so the tag at offset 8 must agree.
    if (FourCCAt(bytes, count, 0, "RIFF") && FourCCAt(bytes, count, 8, "WEBP"))
        return ikWebp;
    if (FourCCAt(bytes, count, 0, "II*\0") || FourCCAt(bytes, count, 0, "MM\0*")
        || FourCCAt(bytes, count, 0, "II+\0") || FourCCAt(bytes, count, 0, "MM\0+"))
        return ikTiff;
    return HeifKind(bytes, count);
}

}  // namespace

ImageKind DetectImageKindOfBytes(const char* bytes, qsizetype count)
{
    // The cast keeps 0xFF at 255; as a signed char it would be -1, the mark for a missing byte.
    auto byte = [&](int i) { return i < count ? static_cast<unsigned char>(bytes[i]) : -1; };
    if (byte(0) == 0xFF && byte(1) == 0xD8)
        return ikJpeg;
    if (byte(0) == 'B' && byte(1) == 'M')
        return ikBmp;
    if (byte(0) == 'G' && byte(1) == 'I' && byte(2) == 'F')
        return ikGif;
    if (byte(0) == 0x89 && byte(1) == 'P' && byte(2) == 'N')
        return ikPng;
    return LaterKind(bytes, count);
}

ImageKind DetectImageKind(const QString& fileName)
{
    QFile file(fileName);
    OpenRegularFile(file);
    char bytes[DetectionBytes];
    const qint64 count = file.read(bytes, sizeof bytes);
    // A failed read returns -1, which becomes 0 bytes and so ikUnknown.
    return DetectImageKindOfBytes(bytes, std::max<qint64>(count, 0));
}

ImageKind KindOfExtension(const QString& fileName)
{
    // Only the part after the last dot counts: "a.b.PNG" gives "png".
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return ikJpeg;
    if (extension == QLatin1String("bmp"))
        return ikBmp;
    if (extension == QLatin1String("gif"))
        return ikGif;
    if (extension == QLatin1String("png"))
        return ikPng;
    if (extension == QLatin1String("webp"))
        return ikWebp;
    if (extension == QLatin1String("avif"))
        return ikAvif;
    if (extension == QLatin1String("heic") || extension == QLatin1String("heif"))
        return ikHeif;
    if (extension == QLatin1String("tif") || extension == QLatin1String("tiff"))
        return ikTiff;
    return ikUnknown;
}

QStringList PictureNamePatterns()
{
    // These are the same extensions that KindOfExtension knows; a new one belongs in both places.
    return {QStringLiteral("*.jpg"),  QStringLiteral("*.png"),  QStringLiteral("*.bmp"),  QStringLiteral("*.gif"),
            QStringLiteral("*.jpeg"), QStringLiteral("*.webp"), QStringLiteral("*.avif"), QStringLiteral("*.heic"),
            QStringLiteral("*.heif"), QStringLiteral("*.tif"),  QStringLiteral("*.tiff")};
}
