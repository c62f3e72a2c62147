/*
 * Shrinks a decoder's planes into a small RGB picture one output row at a time. For each row the
 * planes are averaged over the same picture area, and only those means are converted to colour, so
 * the working memory is one row of sums and counts per plane. YCbCrMatrixOf supplies the matrix
 * and leaves it untouched when it returns false.
 */
#include "imaging/resample/YCbCrShrink.h"

#include "imaging/core/Picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

bool YCbCrMatrixOf(int matrixCoefficients, bool fullRange, TYCbCrMatrix& matrix)
{
    switch (matrixCoefficients) {
    case 1:  // BT.709
        matrix.Kr = 0.2126, matrix.Kb = 0.0722;
        break;
    case 2:  // unspecified
    case 5:  // BT.470 B/G, the same as BT.601
    case 6:  // BT.601
        matrix.Kr = 0.299, matrix.Kb = 0.114;
        break;
    case 9:  // BT.2020, non-constant luminance
        matrix.Kr = 0.2627, matrix.Kb = 0.0593;
        break;
    default:
        return false;
    }
    matrix.FullRange = fullRange;
    return true;
}

namespace {

// The averages of one plane's blocks, BlockX x BlockY samples per output
// pixel (fewer at the right and bottom edges), along one output row.
struct TBand {
    std::vector<uint32_t> Sums;
    std::vector<uint32_t> Counts;

    void Average(const uint8_t* plane, int stride, QSize size, QSize block, int y, int outWidth)
    {
        // The rows of a block add up here, so a reused band starts each output row from 0.
        Sums.assign(std::size_t(outWidth), 0);
        Counts.resize(std::size_t(outWidth));
        const int first = y * block.height(), rows = std::min(block.height(), size.height() - first);
        for (int row = first; row < first + rows; ++row) {
            const uint8_t* line = plane + std::size_t(row) * std::size_t(stride);
            for (int out = 0, x = 0; out < outWidth; ++out) {
                uint32_t sum = 0;
                for (const int end = std::min(x + block.width(), size.width()); x < end; ++x)
                    sum += line[x];
                Sums[std::size_t(out)] += sum;
            }
        }
        // The divisor is the block's true size: in a plane 10 samples wide with blocks of 4, the
        // third has min(4, 10 - 8) = 2 per row.
        for (int x = 0; x < outWidth; ++x)
            Counts[std::size_t(x)] = uint32_t(rows * std::min(block.width(), size.width() - x * block.width()));
    }
    double Mean(int x) const { return double(Sums[std::size_t(x)]) / Counts[std::size_t(x)]; }
};

int ToByte(double value)
{
    return std::clamp(int(std::lround(value * 255.0)), 0, 255);
}

}  // namespace

QImage ShrunkYCbCr(const TYCbCrPlanes& p, const TYCbCrMatrix& m, int factor)
{
    const int width = (p.Width + factor - 1) / factor, height = (p.Height + factor - 1) / factor;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        throw EReadError(QStringLiteral("Not enough memory for a %1 x %2 picture").arg(width).arg(height));
    const bool colour = p.Cb && p.Cr;
    const QSize lumaSize(p.Width, p.Height), lumaBlock(factor, factor);
    // Rounded up, since an odd luma side still has a chroma sample for its last column or row: 5
    // wide at shift 1 gives (5 + 1) >> 1 = 3.
    const QSize chromaSize((p.Width + (1 << p.ShiftX) - 1) >> p.ShiftX, (p.Height + (1 << p.ShiftY) - 1) >> p.ShiftY);
    // With factor 4 and shift 1, 2 chroma samples span 4 luma ones. A factor of 1 would make this
    // side 0 and the mean a division by 0.
    const QSize chromaBlock(factor >> p.ShiftX, factor >> p.ShiftY);
    // Luma and chroma normalised to 0-1 and -0.5-0.5.
    const double yScale = m.FullRange ? 1 / 255.0 : 1 / 219.0, yOffset = m.FullRange ? 0 : 16;
    const double cScale = m.FullRange ? 1 / 255.0 : 1 / 224.0;
    const double kg = 1 - m.Kr - m.Kb;
    TBand luma, cb, cr;
    for (int y = 0; y < height; ++y) {
        luma.Average(p.Y, p.YStride, lumaSize, lumaBlock, y, width);
        if (colour) {  // the same area on the subsampled grid
            cb.Average(p.Cb, p.CStride, chromaSize, chromaBlock, y, width);
            cr.Average(p.Cr, p.CStride, chromaSize, chromaBlock, y, width);
        }
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double l = (luma.Mean(x) - yOffset) * yScale;
            const double u = colour ? (cb.Mean(x) - 128) * cScale : 0, v = colour ? (cr.Mean(x) - 128) * cScale : 0;
            // Green comes from solving l = Kr r + kg g + Kb b. Red and blue stay unclamped until
            // ToByte, so that clipping one does not shift green.
            const double r = l + 2 * (1 - m.Kr) * v, b = l + 2 * (1 - m.Kb) * u;
            out[x] = qRgb(ToByte(r), ToByte((l - m.Kr * r - m.Kb * b) / kg), ToByte(b));
        }
    }
    return image;
}
