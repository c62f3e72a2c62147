/*
 * Builds small test pictures, encodes them as JPEG, PNG or TIFF, and measures the colours that
 * come back after loading. EXIF blocks are made on their own and spliced into the finished JPEG or
 * PNG bytes, while a TIFF page carries its orientation as a tag. The file writers never turn
 * pixels: a caller passes the same orientation number to StoredForOrientation and to the writer,
 * or tag and pixels disagree. QuadrantColour and ColourDistance then compare a loaded picture with
 * the colours Quadrants painted.
 */
#include "tests/PhotoFixtures.h"

#include "imaging/formats/JpegCodec.h"
#include "imaging/formats/PngCodec.h"
#include "tests/TestUtil.h"

#include <QList>
#include <QTransform>
#include <libexif/exif-data.h>
#include <lcms2.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

QImage Quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The lower half adds 2 to the index and the right half adds 1. With an odd size the middle
    // row or column falls to the lower or right half: at width 5, columns 2 to 4 are right.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QuadrantColours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)]);
    return image;
}

QImage StoredForOrientation(const QImage& upright, int orientation)
{
    // Qt's rotate(90) turns clockwise on screen.
    auto turned = [&](qreal degrees) { return upright.transformed(QTransform().rotate(degrees)); };
    // Each case is the inverse of what a viewer does. Orientation 6 is shown by a quarter turn
    // clockwise, so the pixels are stored turned 270: 64 x 32 upright becomes 32 x 64. Cases 5 and
    // 7 mirror along a diagonal and are their own inverses.
    switch (orientation) {
    case 2: return upright.mirrored(true, false);
    case 3: return turned(180);
    case 4: return upright.mirrored(false, true);
    case 5: return turned(90).mirrored(true, false);
    case 6: return turned(270);
    case 7: return turned(270).mirrored(true, false);
    case 8: return turned(90);
    default: return upright;
    }
}

namespace {

ExifEntry* AddEntry(ExifData* data, ExifIfd ifd, ExifTag tag)
{
    ExifEntry* entry = exif_entry_new();
    // The entry must be in its directory before it is initialized, because libexif takes the byte
    // order from the data it belongs to.
    exif_content_add_entry(data->ifd[ifd], entry);
    exif_entry_initialize(entry, tag);
    exif_entry_unref(entry);  // the directory holds it
    return entry;
}

// libexif writes the JPEG segment's "Exif\0\0" prefix first.
QByteArray Saved(ExifData* data)
{
    // Takes over the caller's reference to data and releases it. The QByteArray copies the bytes,
    // so libexif's buffer can be freed at once. Skipping 6 bytes leaves the bare block that a PNG
    // chunk needs; the JPEG path puts the prefix back.
    unsigned char* bytes = nullptr;
    unsigned int length = 0;
    exif_data_save_data(data, &bytes, &length);
    exif_data_unref(data);
    QByteArray block(reinterpret_cast<const char*>(bytes) + 6, static_cast<qsizetype>(length) - 6);
    std::free(bytes);
    return block;
}

ExifData* WithOrientation(int orientation)
{
    ExifData* data = exif_data_new();
    // Set before the entry is made, so that the saved header and the value's bytes agree:
    // orientation 6 is stored as 00 06.
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_MOTOROLA);
    exif_set_short(AddEntry(data, EXIF_IFD_0, EXIF_TAG_ORIENTATION)->data, EXIF_BYTE_ORDER_MOTOROLA,
                   static_cast<ExifShort>(orientation));
    return data;
}

}  // namespace

QByteArray ExifWithOrientation(int orientation)
{
    return Saved(WithOrientation(orientation));
}

QByteArray ExifWithLocation()
{
    ExifData* data = WithOrientation(1);
    // GPS tags have no defaults in libexif: each entry gets its own value.
    const auto add = [&](ExifTag tag, ExifFormat format, const QByteArray& value) {
        ExifEntry* entry = exif_entry_new();
        entry->tag = tag;
        entry->format = format;
        // A rational is two 32-bit numbers, so 8 bytes count as one component; text counts each
        // byte, its closing zero included.
        entry->components = format == EXIF_FORMAT_RATIONAL ? unsigned(value.size() / 8) : unsigned(value.size());
        entry->size = unsigned(value.size());
        // The entry owns this memory and libexif frees it, so it has to come from malloc.
        entry->data = static_cast<unsigned char*>(std::malloc(size_t(value.size())));
        std::memcpy(entry->data, value.constData(), size_t(value.size()));
        exif_content_add_entry(data->ifd[EXIF_IFD_GPS], entry);
        exif_entry_unref(entry);
    };
    add(ExifTag(EXIF_TAG_GPS_LATITUDE_REF), EXIF_FORMAT_ASCII, QByteArray("N", 2));
    // 48/1 in the big-endian order WithOrientation chose. The explicit length is needed because
    // the value starts with zero bytes.
    add(ExifTag(EXIF_TAG_GPS_LATITUDE), EXIF_FORMAT_RATIONAL, QByteArray("\0\0\0\x30\0\0\0\x01", 8));
    return Saved(data);
}

QByteArray SwappedPrimariesProfile()
{
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    // Little CMS expects red, green, blue; the first two are exchanged here.
    const cmsCIExyYTRIPLE swapped{{0.30, 0.60, 1.0}, {0.64, 0.33, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &swapped, curves);
    cmsUInt32Number size = 0;
    // Without a buffer the call only reports the size needed; the second call writes the bytes.
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    // One curve serves all three channels, so it is freed once.
    cmsFreeToneCurve(gamma);
    return bytes;
}

QByteArray WithJpegSegment(const QByteArray& jpeg, int marker, const QByteArray& payload)
{
    // The length field counts its own two bytes but not the marker: a payload of 300 gives 302,
    // written 01 2E. A payload may hold at most 65533 bytes.
    const qsizetype length = payload.size() + 2;
    QByteArray segment;
    segment.append(char(0xFF)).append(char(marker)).append(char(length >> 8)).append(char(length & 0xFF));
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

QByteArray ExifBehindTheFrame(const QByteArray& jpeg)
{
    QList<QByteArray> segments;
    qsizetype at = 2;
    // Stops at the start of scan, since the compressed data behind it is not divided into segments
    // with lengths.
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF && uchar(jpeg[at + 1]) != 0xDA) {
        const qsizetype length = ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3])) + 2;
        segments << jpeg.mid(at, length);
        at += length;
    }
    const auto isExif = [](const QByteArray& segment) { return uchar(segment[1]) == 0xE1; };
    const auto exif = std::find_if(segments.begin(), segments.end(), isExif);
    EXPECT_NE(exif, segments.end());
    // Copied out before the erase removes it from the list.
    const QByteArray block = *exif;
    segments.erase(exif);
    const auto frame = std::find_if(segments.begin(), segments.end(), [](const QByteArray& segment) {
        return uchar(segment[1]) == 0xC0;
    });
    EXPECT_NE(frame, segments.end());
    segments.insert(frame + 1, block);
    // Only the order of the segments changed, so at still marks the start of scan in the original
    // bytes.
    return jpeg.left(2) + segments.join() + jpeg.mid(at);
}

namespace {

quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        // The subtraction gives a mask of all ones when the low bit is set and zero otherwise,
        // which applies the polynomial without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}  // namespace

QByteArray BigEndian32(quint32 value)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
    return bytes;
}

QByteArray PngChunk(const QByteArray& type, const QByteArray& data)
{
    // The checksum covers type and data, the length only the data: a 13-byte IHDR makes a chunk of
    // 25 bytes.
    const QByteArray body = type + data;
    return BigEndian32(quint32(data.size())) + body + BigEndian32(Crc32(body));
}

QByteArray WithPngChunk(const QByteArray& png, const char* type, const QByteArray& data)
{
    // The type follows a 4-byte length, so the chunk starts 4 bytes earlier. No chunk before the
    // pixels may contain the text IDAT.
    const qsizetype idat = png.indexOf("IDAT") - 4;
    return png.left(idat) + PngChunk(type, data) + png.mid(idat);
}

QString PhotoJpeg(const QString& path, const QImage& image, int orientation, const QByteArray& profile)
{
    JpegEncodeOptions options;
    options.Quality = 95;
    options.Metadata.IccProfile = profile;
    QByteArray bytes = JpegEncode(image, options);
    if (orientation > 0)
        bytes = WithJpegSegment(bytes, 0xE1, QByteArray("Exif\0\0", 6) + ExifWithOrientation(orientation));
    return WriteFile(path, bytes);
}

QString PhotoPng(const QString& path, const QImage& image, int orientation, const QByteArray& profile)
{
    TPictureMetadata metadata;
    metadata.IccProfile = profile;
    QByteArray bytes = EncodePng(image, false, &metadata);
    if (orientation > 0)
        bytes = WithPngChunk(bytes, "eXIf", ExifWithOrientation(orientation));
    return WriteFile(path, bytes);
}

namespace {

void WriteTiffPage(TIFF* tiff, const QImage& image, bool reduced, int orientation)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, reduced ? FILETYPE_REDUCEDIMAGE : 0);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, rgb.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, rgb.height());
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8);
    if (orientation > 0)
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
    // Rows go in order, as LZW strips need, and after the tags are set. Writing row by row leaves
    // out the padding QImage adds to its lines.
    for (int y = 0; y < rgb.height(); ++y)
        TIFFWriteScanline(tiff, const_cast<uchar*>(rgb.constScanLine(y)), uint32_t(y), 0);
    // Ends this page, so that the next tags set belong to a new one.
    TIFFWriteDirectory(tiff);
}

}  // namespace

QString PhotoTiff(const QString& path, const QImage& image, int orientation, const std::vector<QSize>& reduced)
{
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tiff)
        return {};
    WriteTiffPage(tiff, image, false, orientation);
    // Sizes are those of the stored pixels: {100, 75} with orientation 6 is shown as 75 x 100.
    for (const QSize size : reduced)
        WriteTiffPage(tiff, image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), true, orientation);
    TIFFClose(tiff);
    return path;
}

QColor QuadrantColour(const QImage& image, int quadrant)
{
    const int w = image.width() / 2, h = image.height() / 2;
    // Keeps clear of the borders, where compression and scaling mix colours. In a 64 x 32 image,
    // quadrant 3 is measured over x 40 to 55 and y 20 to 27.
    const int left = (quadrant % 2) * w + w / 4, top = (quadrant / 2) * h + h / 4;
    long sum[3] = {};
    int count = 0;
    for (int y = top; y < top + h / 2; ++y)
        for (int x = left; x < left + w / 2; ++x, ++count) {
            const QColor c = image.pixelColor(x, y);
            sum[0] += c.red();
            sum[1] += c.green();
            sum[2] += c.blue();
        }
    // A side under 4 pixels leaves nothing to sum; the result is then black instead of a division
    // by zero.
    count = std::max(count, 1);
    return QColor(int(sum[0] / count), int(sum[1] / count), int(sum[2] / count));
}

// Any two of the quadrant colours lie at least 190 apart, so a swapped quadrant stands out far
// beyond JPEG's loss.
int ColourDistance(QColor a, QColor b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}
