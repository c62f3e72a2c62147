/*
 * Converts between the 24-bit and 32-bit layouts by copying bytes row by row. ToBGR888 goes
 * through ToRGB32, which sends pictures with alpha to ComposeOverWhite and leaves other formats to
 * Qt's converter. Both return a null image, or one already in the wanted format, as it is. New
 * images made here come from Blank, which throws when memory runs out.
 */
#include "imaging/core/PixelFormats.h"

#include "imaging/core/Picture.h"

namespace {

QImage Blank(const QImage& like, QImage::Format format)
{
    QImage image(like.width(), like.height(), format);
    if (image.isNull())
        throw EImageError(QStringLiteral("Not enough memory for a %1 x %2 picture").arg(like.width()).arg(like.height()));
    return image;
}

int OverWhite(int c, int a)
{
    // Adding 127 makes the division round to nearest: c 0 at a 128 gives (0 + 32385 + 127) / 255 =
    // 127.
    return (c * a + 255 * (255 - a) + 127) / 255;
}

}  // namespace

bool FormatHasAlpha(const QImage& image)
{
    return image.hasAlphaChannel();
}

QImage ComposeOverWhite(const QImage& image)
{
    // The formula needs straight alpha, so premultiplied and other layouts are converted first.
    const QImage argb = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    QImage out = Blank(argb, QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = in[x];
            const int a = qAlpha(p);
            row[x] = qRgb(OverWhite(qRed(p), a), OverWhite(qGreen(p), a), OverWhite(qBlue(p), a));
        }
    }
    return out;
}

QImage KeepAlphaIfAny(const QImage& image)
{
    // Pixels are read as 32-bit values, so the image must be ARGB32. The first one that is not
    // fully opaque ends the search.
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return image;
    }
    QImage opaque = image;
    // Relabelling is enough, because each alpha byte is 255 here, the value RGB32 expects in that
    // place.
    opaque.reinterpretAsFormat(QImage::Format_RGB32);
    return opaque;
}

QImage ToRGB32(const QImage& image)
{
    if (image.format() == QImage::Format_RGB32 || image.isNull())
        return image;
    if (FormatHasAlpha(image))
        return ComposeOverWhite(image);
    if (image.format() != QImage::Format_BGR888)
        return image.convertToFormat(QImage::Format_RGB32);
    QImage out = Blank(image, QImage::Format_RGB32);
    const int width = image.width();
    // Row pointers are fetched anew for each row because rows are padded to 4 bytes: 3 pixels of
    // BGR888 take 12 bytes, not 9.
    for (int y = 0; y < image.height(); ++y) {
        const uchar* s = image.constScanLine(y);
        uchar* d = out.scanLine(y);
        for (int x = 0; x < width; ++x, s += 3, d += 4) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 0xFF;
        }
    }
    return out;
}

QImage ToBGR888(const QImage& image)
{
    if (image.format() == QImage::Format_BGR888 || image.isNull())
        return image;
    // For an RGB32 source this shares the image; other formats cost a temporary 32-bit copy.
    const QImage rgb32 = ToRGB32(image);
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
