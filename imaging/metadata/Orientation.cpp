#include "imaging/metadata/Orientation.h"

#include "imaging/core/Picture.h"

#include <libexif/exif-data.h>

#include <cstring>
#include <memory>

namespace {

struct ExifDataUnref {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

// Where the pixel shown at (X, Y) comes from in the stored picture of Width x Height.
struct SourceMap {
    int orientation, width, height;
    QPoint operator()(int x, int y) const
    {
        switch (orientation) {
        case 2: return {width - 1 - x, y};
        case 3: return {width - 1 - x, height - 1 - y};
        case 4: return {x, height - 1 - y};
        case 5: return {y, x};
        case 6: return {y, height - 1 - x};
        case 7: return {width - 1 - y, height - 1 - x};
        case 8: return {width - 1 - y, x};
        default: return {x, y};
        }
    }
};

// A fixed pixel size lets the copy compile to plain moves.
template <int Bytes>
void CopyPixels(const QImage& image, QImage& upright, const SourceMap& from)
{
    for (int y = 0; y < upright.height(); ++y) {
        uchar* out = upright.scanLine(y);
        for (int x = 0; x < upright.width(); ++x) {
            const QPoint p = from(x, y);
            std::memcpy(out + x * Bytes, image.constScanLine(p.y()) + p.x() * Bytes, Bytes);
        }
    }
}

}  // namespace

int ExifOrientation(const QByteArray& exif)
{
    if (exif.isEmpty())
        return 1;
    // libexif reads a block that starts with the JPEG marker's prefix.
    const QByteArray block = QByteArray("Exif\0\0", 6) + exif;
    std::unique_ptr<ExifData, ExifDataUnref> data(exif_data_new());
    if (!data)
        return 1;
    // The maker notes are never needed here, and are where broken files break.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char*>(block.constData()),
                        static_cast<unsigned>(block.size()));
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || !entry->data)
        return 1;
    const int value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
    return value >= 1 && value <= 8 ? value : 1;
}

bool OrientationTurns(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

QSize UprightSize(QSize stored, int orientation)
{
    return OrientationTurns(orientation) ? stored.transposed() : stored;
}

QImage ApplyOrientation(const QImage& image, int orientation)
{
    const int bytes = image.depth() / 8;
    if (orientation < 2 || orientation > 8 || image.isNull() || (bytes != 3 && bytes != 4))
        return image;
    const QSize size = UprightSize(image.size(), orientation);
    QImage upright(size, image.format());
    if (upright.isNull())
        throw EImageError(QStringLiteral("Not enough memory for a %1 x %2 picture").arg(size.width()).arg(size.height()));
    const SourceMap from{orientation, image.width(), image.height()};
    if (bytes == 3)
        CopyPixels<3>(image, upright, from);
    else
        CopyPixels<4>(image, upright, from);
    return upright;
}
