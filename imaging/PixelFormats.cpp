/*
 * Converts pictures between the two layouts by copying bytes, since both keep blue, green and red
 * in the same order in memory. Other formats first pass through Qt's own conversion to
 * Format_RGB32.
 */
#include "PixelFormats.h"

#include "Picture.h"

namespace {

QImage Blank(const QImage& like, QImage::Format format)
{
    QImage image(like.width(), like.height(), format);
    // QImage reports a failed allocation by being null, so it is turned into an exception before a
    // row is touched.
    if (image.isNull())
        throw EImageError(QStringLiteral("Not enough memory for a %1 x %2 picture").arg(like.width()).arg(like.height()));
    return image;
}

}  // namespace

QImage ToRGB32(const QImage& image)
{
    if (image.format() == QImage::Format_RGB32 || image.isNull())
        return image;
    if (image.format() != QImage::Format_BGR888)
        return image.convertToFormat(QImage::Format_RGB32);
    QImage out = Blank(image, QImage::Format_RGB32);
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        // Row starts are asked for each time because QImage pads rows to four bytes: three BGR888
        // pixels fill 9 bytes of a 12-byte row.
        const uchar* s = image.constScanLine(y);
        uchar* d = out.scanLine(y);
        for (int x = 0; x < width; ++x, s += 3, d += 4) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            // Qt expects the unused byte of Format_RGB32 to be 0xFF.
            d[3] = 0xFF;
        }
    }
    return out;
}

QImage ToBGR888(const QImage& image)
{
    if (image.format() == QImage::Format_BGR888 || image.isNull())
        return image;
    const QImage rgb32 = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    QImage out = Blank(rgb32, QImage::Format_BGR888);
    const int width = rgb32.width();
    for (int y = 0; y < rgb32.height(); ++y) {
        const uchar* s = rgb32.constScanLine(y);
        uchar* d = out.scanLine(y);
        for (int x = 0; x < width; ++x, s += 4, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
    return out;
}
