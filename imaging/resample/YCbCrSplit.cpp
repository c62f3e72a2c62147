#include "imaging/resample/YCbCrSplit.h"

#include <algorithm>

namespace {

// BT.601 in 16-bit fixed point; each row of weights sums to 65536 (luma) or 0.
constexpr int LumaR = 19595, LumaG = 38470, LumaB = 7471;
constexpr int CbR = -11059, CbG = -21709, CbB = 32768;
constexpr int CrR = 32768, CrG = -27439, CrB = -5329;

uint8_t Luma(QRgb pixel)
{
    return uint8_t((LumaR * qRed(pixel) + LumaG * qGreen(pixel) + LumaB * qBlue(pixel) + 32768) >> 16);
}

// Sums of four pixels: the weights then carry 2 more bits, and the offset of
// 128 keeps the total positive for the shift.
uint8_t Chroma(int wr, int wg, int wb, int sumR, int sumG, int sumB)
{
    const int value = (wr * sumR + wg * sumG + wb * sumB + (128 << 18) + (1 << 17)) >> 18;
    return uint8_t(std::min(value, 255));
}

void SplitRowPair(const QRgb* top, const QRgb* bottom, int width, uint8_t* yTop, uint8_t* yBottom, uint8_t* cb,
                  uint8_t* cr)
{
    for (int x = 0; x < width; x += 2) {
        // An odd last column counts its own pixels twice, like an odd last row.
        const int next = std::min(x + 1, width - 1);
        const QRgb block[4] = {top[x], top[next], bottom[x], bottom[next]};
        int r = 0, g = 0, b = 0;
        for (const QRgb pixel : block)
            r += qRed(pixel), g += qGreen(pixel), b += qBlue(pixel);
        yTop[x] = Luma(top[x]);
        yBottom[x] = Luma(bottom[x]);
        if (next != x) {
            yTop[next] = Luma(top[next]);
            yBottom[next] = Luma(bottom[next]);
        }
        cb[x / 2] = Chroma(CbR, CbG, CbB, r, g, b);
        cr[x / 2] = Chroma(CrR, CrG, CrB, r, g, b);
    }
}

}  // namespace

void SplitYCbCr420(const QImage& image, const TYCbCrTarget& target)
{
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; y += 2) {
        const int next = std::min(y + 1, height - 1);
        const auto* top = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto* bottom = reinterpret_cast<const QRgb*>(image.constScanLine(next));
        // An odd last row writes its luma twice to the same row.
        SplitRowPair(top, bottom, width, target.Y + std::ptrdiff_t(y) * target.YStride,
                     target.Y + std::ptrdiff_t(next) * target.YStride, target.Cb + std::ptrdiff_t(y / 2) * target.CbStride,
                     target.Cr + std::ptrdiff_t(y / 2) * target.CrStride);
    }
}
