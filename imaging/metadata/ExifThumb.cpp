#include "imaging/metadata/ExifThumb.h"

#include "imaging/metadata/ExifBlock.h"
#include "imaging/metadata/Orientation.h"
#include "imaging/resample/BoxFit.h"

#include <QFile>
#include <QImageReader>
#include <cstdlib>

namespace {

const QByteArray ExifPrefix("Exif\0\0", 6);

// What a JPEG's head says before its first scan: the EXIF block (without its
// "Exif\0\0" prefix) and the stored size.
struct TJpegHead {
    QByteArray Exif;
    QSize Stored;
};

bool IsFrameMarker(unsigned char marker)
{
    // SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the segments of File up to the frame header, reading only the EXIF
// segment and the frame header and seeking past the rest (colour profiles,
// XMP packets), so that a folder of many thousand photos is read quickly.
// Comments and other applications' segments may come before the EXIF one
// (editors write them there).
TJpegHead ReadHead(QFile& file)
{
    TJpegHead found;
    const QByteArray start = file.read(2);
    if (start != QByteArray("\xFF\xD8", 2))
        return found;
    // On to the first scan: an EXIF block may come after the frame header,
    // where libjpeg still reads it.
    while (found.Stored.isEmpty() || found.Exif.isEmpty()) {
        const QByteArray marker = file.read(4);
        if (marker.size() < 4 || uchar(marker[0]) != 0xFF)
            break;
        const uchar kind = uchar(marker[1]);
        if (kind == 0xFF) {
            // A fill byte before the marker: read again one byte on.
            if (!file.seek(file.pos() - 3))
                break;
            continue;
        }
        if (kind == 0xDA || kind == 0xD9)
            break;
        const qint64 length = (uchar(marker[2]) << 8 | uchar(marker[3])) - 2;
        if (length < 0)
            break;
        const qint64 body = file.pos();
        if (kind == 0xE1 && found.Exif.isEmpty()) {
            const QByteArray segment = file.read(length);
            if (segment.startsWith(ExifPrefix))
                found.Exif = segment.mid(ExifPrefix.size());
        } else if (IsFrameMarker(kind) && length >= 5) {
            const QByteArray frame = file.read(5);
            const auto byte = [&](int at) { return uchar(frame[at]); };
            if (frame.size() == 5)
                found.Stored = QSize(byte(3) << 8 | byte(4), byte(1) << 8 | byte(2));
        }
        if (!file.seek(body + length))
            break;
    }
    return found;
}

// Same proportions when fitting one into the other's box loses at most a pixel.
bool SameProportions(QSize a, QSize b)
{
    const QSize fitted = FitKeepingAspect(b.width(), b.height(), a.width(), a.height());
    return std::abs(fitted.width() - a.width()) <= 1 && std::abs(fitted.height() - a.height()) <= 1;
}

TJpegHead ReadHead(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? ReadHead(file) : TJpegHead{};
}

}  // namespace

QSize JpegUprightSize(const QString& fileName) noexcept
{
    try {
        const TJpegHead head = ReadHead(fileName);
        return UprightSize(head.Stored, ExifOrientation(head.Exif));
    } catch (...) {
        return {};
    }
}

QImage ExifStandIn(const QString& fileName, QSize box, QSize& fullSize) noexcept
{
    try {
        const TJpegHead head = ReadHead(fileName);
        const TExifData data = LoadExifBlock(head.Exif, TExifReading::Lenient);
        if (!data || !data->data || data->size == 0)
            return {};
        const int orientation = OrientationIn(data.get());
        const QImage thumb = ApplyOrientation(
            QImage::fromData(reinterpret_cast<const uchar*>(data->data), int(data->size), "JPEG"), orientation);
        const QSize stored = head.Stored.isEmpty() ? QImageReader(fileName, "JPEG").size() : head.Stored;
        const QSize size = UprightSize(stored, orientation);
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
