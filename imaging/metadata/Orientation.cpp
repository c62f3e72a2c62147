/*
 * Reads the EXIF orientation and builds an upright copy of an image by walking the target's pixels
 * and fetching the stored pixel that belongs at each place. UprightSize and ApplyOrientation both
 * rely on OrientationTurns for which values swap the sides; it must agree with SourceMap's
 * formulas, or reads would fall outside the stored image.
 */
#include "imaging/metadata/Orientation.h"

#include "imaging/core/Picture.h"
#include "imaging/metadata/ExifBlock.h"


#include <cstring>

namespace {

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
        // A quarter turn clockwise. Stored 4 x 3 shows as 3 x 4: shown (0, 0) comes from stored
        // (0, 2), the bottom left, and shown (2, 3) from stored (3, 0), the top right.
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
    const TExifData data = LoadExifBlock(exif, TExifReading::Lenient);
    return data ? OrientationIn(data.get()) : 1;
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
    // QImage reports a failed allocation by being null, so this must be checked before the copy
    // writes into its rows.
    if (upright.isNull())
        throw EImageError(QStringLiteral("Not enough memory for a %1 x %2 picture").arg(size.width()).arg(size.height()));
    const SourceMap from{orientation, image.width(), image.height()};
    if (bytes == 3)
        CopyPixels<3>(image, upright, from);
    else
        CopyPixels<4>(image, upright, from);
    return upright;
}
