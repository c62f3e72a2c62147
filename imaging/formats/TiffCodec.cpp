#include "imaging/formats/TiffCodec.h"

#include "imaging/core/CDeleter.h"
#include "imaging/metadata/Orientation.h"
#include "imaging/core/Picture.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The file's bytes as libtiff's read-only client stream.
struct Source {
    const QByteArray* Data;
    toff_t Position = 0;
    std::string Error;  // libtiff's first complaint
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* s = static_cast<Source*>(handle);
    const auto available = toff_t(s->Data->size());
    if (s->Position >= available || size <= 0)
        return 0;
    const auto count = std::min<toff_t>(toff_t(size), available - s->Position);
    std::memcpy(buffer, s->Data->constData() + s->Position, count);
    s->Position += count;
    return tmsize_t(count);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* s = static_cast<Source*>(handle);
    const toff_t base = whence == SEEK_CUR ? s->Position : whence == SEEK_END ? toff_t(s->Data->size()) : 0;
    s->Position = base + offset;
    return s->Position;
}

int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t handle) { return toff_t(static_cast<Source*>(handle)->Data->size()); }

int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

int KeepError(TIFF*, void* user, const char*, const char* format, va_list args)
{
    auto* s = static_cast<Source*>(user);
    if (s->Error.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        s->Error = text;
    }
    return 1;
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

using TiffDeleter = CDeleter<TIFFClose>;
using Tiff = std::unique_ptr<TIFF, TiffDeleter>;

Tiff Open(Source& source)
{
    std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(TIFFOpenOptionsAlloc(),
                                                                              TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, nullptr);
    // No single allocation beyond the largest picture accepted.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(MaxPicturePixels * 4));
    Tiff tiff(TIFFClientOpenExt("memory", "rm", &source, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                MapProc, UnmapProc, options.get()));
    if (!tiff)
        throw EDamagedPicture("Error reading TIFF: " + (source.Error.empty() ? "bad header" : source.Error));
    return tiff;
}

QSize DirectorySize(TIFF* tiff)
{
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    return {int(std::min<uint32_t>(width, INT32_MAX)), int(std::min<uint32_t>(height, INT32_MAX))};
}

bool IsReduced(TIFF* tiff)
{
    uint32_t type = 0;
    return TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &type) && (type & FILETYPE_REDUCEDIMAGE);
}

// The stored orientation (1 to 8, numbered as EXIF's), 1 when absent or out of range.
int OrientationOf(TIFF* tiff)
{
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation);
    return orientation >= ORIENTATION_TOPLEFT && orientation <= ORIENTATION_LEFTBOT ? orientation : 1;
}

// The directory to decode: the first page, or the smallest reduced version
// of it (the directories after it marked as reduced) covering the box, which
// turns with the picture.
tdir_t ChooseDirectory(TIFF* tiff, QSize full, int orientation, int boxWidth, int boxHeight)
{
    tdir_t chosen = 0;
    QSize chosenSize = full;
    if (boxWidth <= 0 || boxHeight <= 0)
        return chosen;
    const QSize box = UprightSize(QSize(boxWidth, boxHeight), orientation);
    for (tdir_t dir = 1; TIFFSetDirectory(tiff, dir) && IsReduced(tiff); ++dir) {
        const QSize size = DirectorySize(tiff);
        if (Covers(size, box.width(), box.height()) && size.width() < chosenSize.width()) {
            chosen = dir;
            chosenSize = size;
        }
    }
    return chosen;
}

// The most a byte of data can give back under the compressions whose bound
// is known; 0 for the others, which are not checked.
qint64 MostBytesPerDataByte(TIFF* tiff)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;  // two bytes repeat one 128 times
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1032;
    case COMPRESSION_LZW: return 4096;  // one 9-bit code for at most a table's longest string
    default: return 0;
    }
}

// A header may declare a picture its data cannot hold: libtiff would still
// take memory for all of it. The pixels the data can paint at most, against
// the declared ones, decide as for the other readers.
void CheckDataCoversPicture(TIFF* tiff, QSize size, qint64 fileSize)
{
    const qint64 ratio = MostBytesPerDataByte(tiff);
    uint16_t samples = 1, bits = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    const qint64 rowBytes = (qint64(size.width()) * std::max<int>(samples, 1) * std::max<int>(bits, 1) + 7) / 8;
    if (ratio == 0 || rowBytes == 0)
        return;
    qint64 dataBytes = 0;
    const uint32_t striles = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    for (uint32_t i = 0; i < striles && dataBytes < fileSize; ++i)
        dataBytes += qint64(std::min<uint64_t>(TIFFGetStrileByteCount(tiff, i), uint64_t(fileSize)));
    const qint64 rows = std::min<qint64>(std::min(dataBytes, fileSize) * ratio / rowBytes, size.height());
    CheckDataPaintsPicture(size.width(), size.height(), rows * size.width());
}

// The pixels as stored: asking libtiff for the file's own orientation keeps
// it from flipping them (it cannot transpose), so that all eight
// orientations are applied in one place, later.
QImage ReadRgba(TIFF* tiff, int orientation, Source& source, bool& alpha)
{
    char message[1024] = "";
    if (!TIFFRGBAImageOK(tiff, message))
        throw EReadError(std::string("Error reading TIFF: ") + message);
    const QSize size = DirectorySize(tiff);
    CheckPictureSize(size.width(), size.height());
    CheckDataCoversPicture(tiff, size, qint64(source.Data->size()));
    uint16_t extra = 0;
    uint16_t* types = nullptr;
    alpha = TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extra, &types) && extra > 0;
    QImage image(size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        throw EReadError(QStringLiteral("Not enough memory for a %1 x %2 picture").arg(size.width()).arg(size.height()));
    // libtiff's ABGR words (red in the low byte) become QImage's ARGB in place.
    auto* raster = reinterpret_cast<uint32_t*>(image.bits());
    static_assert(sizeof(QRgb) == sizeof(uint32_t));
    if (image.bytesPerLine() != qsizetype(size.width()) * 4
        || !TIFFReadRGBAImageOriented(tiff, uint32_t(size.width()), uint32_t(size.height()), raster,
                                      orientation, 1))
        throw EDamagedPicture("Error reading TIFF: "
                              + (source.Error.empty() ? std::string("the picture data is corrupt") : source.Error));
    const qsizetype count = qsizetype(size.width()) * size.height();
    for (qsizetype i = 0; i < count; ++i) {
        const uint32_t p = raster[i];
        raster[i] = qRgba(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p)), alpha ? int(TIFFGetA(p)) : 255);
    }
    if (alpha)  // libtiff hands alpha back premultiplied
        image = image.convertToFormat(QImage::Format_ARGB32);
    return image;
}

// Plain 8-bit CMYK in strips, the kind print workflows write: read as it
// is stored, for its profile to convert (libtiff's RGBA reader ignores the
// profile and mixes the inks by a plain formula).
bool IsPlainCmyk(TIFF* tiff)
{
    uint16_t photometric = 0, samples = 1, bits = 1, planar = PLANARCONFIG_CONTIG, inks = INKSET_CMYK, extra = 0;
    uint16_t* types = nullptr;
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inks);
    TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extra, &types);
    return photometric == PHOTOMETRIC_SEPARATED && samples == 4 && bits == 8 && planar == PLANARCONFIG_CONTIG &&
           inks == INKSET_CMYK && extra == 0 && !TIFFIsTiled(tiff);
}

QImage ReadRawCmyk(TIFF* tiff, Source& source)
{
    const QSize size = DirectorySize(tiff);
    CheckPictureSize(size.width(), size.height());
    CheckDataCoversPicture(tiff, size, qint64(source.Data->size()));
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        throw EReadError(QStringLiteral("Not enough memory for a %1 x %2 picture").arg(size.width()).arg(size.height()));
    if (TIFFScanlineSize64(tiff) != uint64_t(size.width()) * 4)
        throw EDamagedPicture("Error reading TIFF: the picture data is corrupt");
    for (int y = 0; y < size.height(); ++y)
        if (TIFFReadScanline(tiff, image.scanLine(y), uint32_t(y), 0) < 0)
            throw EDamagedPicture("Error reading TIFF: "
                                  + (source.Error.empty() ? std::string("the picture data is corrupt") : source.Error));
    return image;
}

QByteArray IccProfileOf(TIFF* tiff)
{
    uint32_t size = 0;
    void* data = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &data) && data && size > 0)
        return QByteArray(static_cast<const char*>(data), qsizetype(size));
    return {};
}

}  // namespace

TDecodedPicture DecodeTiff(const QByteArray& data, int boxWidth, int boxHeight)
{
    Source source{&data, 0, {}};
    const Tiff tiff = Open(source);
    TDecodedPicture result;
    result.FullSize = DirectorySize(tiff.get());
    result.IccProfile = IccProfileOf(tiff.get());
    const tdir_t dir = ChooseDirectory(tiff.get(), result.FullSize, OrientationOf(tiff.get()), boxWidth, boxHeight);
    if (!TIFFSetDirectory(tiff.get(), dir))
        throw EDamagedPicture("Error reading TIFF: " + source.Error);
    result.Orientation = OrientationOf(tiff.get());
    result.RawCmyk = !result.IccProfile.isEmpty() && IsPlainCmyk(tiff.get());
    result.Image = result.RawCmyk ? ReadRawCmyk(tiff.get(), source)
                                  : ReadRgba(tiff.get(), result.Orientation, source, result.HasAlpha);
    return result;
}
