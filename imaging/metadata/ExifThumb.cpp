#include "imaging/metadata/ExifThumb.h"

#include "imaging/metadata/Orientation.h"
#include "imaging/resample/BoxFit.h"

#include <QFile>
#include <QImageReader>
#include <cstdlib>
#include <libexif/exif-data.h>
#include <memory>

namespace {

// The EXIF block lives in the first APP1 segment, which cannot pass 64 KiB.
constexpr qint64 HeadBytes = 70 * 1024;

struct ExifFree {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

int OrientationOf(ExifData* data)
{
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1)
        return 1;
    const int value = exif_get_short(entry->data, exif_data_get_byte_order(data));
    return value >= 1 && value <= 8 ? value : 1;
}

// Same proportions when fitting one into the other's box loses at most a pixel.
bool SameProportions(QSize a, QSize b)
{
    const QSize fitted = FitKeepingAspect(b.width(), b.height(), a.width(), a.height());
    return std::abs(fitted.width() - a.width()) <= 1 && std::abs(fitted.height() - a.height()) <= 1;
}

}  // namespace

QImage ExifStandIn(const QString& fileName, QSize box, QSize& fullSize) noexcept
{
    try {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray head = file.read(HeadBytes);
        const std::unique_ptr<ExifData, ExifFree> data(
            exif_data_new_from_data(reinterpret_cast<const unsigned char*>(head.constData()), unsigned(head.size())));
        if (!data || !data->data || data->size == 0)
            return {};
        const int orientation = OrientationOf(data.get());
        const QImage thumb = ApplyOrientation(
            QImage::fromData(reinterpret_cast<const uchar*>(data->data), int(data->size), "JPEG"), orientation);
        const QSize size = UprightSize(QImageReader(fileName, "JPEG").size(), orientation);
        if (thumb.isNull() || size.isEmpty())
            return {};
        const QSize cell = FitIntoBox(size.width(), size.height(), box.width(), box.height());
        if (thumb.width() < cell.width() || thumb.height() < cell.height() || !SameProportions(thumb.size(), size))
            return {};
        fullSize = size;
        return thumb;
    } catch (...) {
        return {};
    }
}
