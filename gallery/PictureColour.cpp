/*
 * Reduces a picture to one colour by sampling a coarse grid and averaging the heaviest of 64
 * colour bins, and converts such colours to and from their "#rrggbb" text.
 */
#include "gallery/PictureColour.h"

#include <algorithm>
#include <array>

namespace {
// Enough samples for a colour, few enough to cost nothing beside an encode.
constexpr int kSamplesPerSide = 64;
constexpr quint32 kMidGrey = 0x808080;

struct TBin {
    double Weight = 0;
    double R = 0, G = 0, B = 0;
};

// The top two bits of each channel form a 6-bit index: red 224, green 128, blue 32 give 3, 2, 0,
// so bin 3 * 16 + 2 * 4 + 0 = 56.
int BinOf(QRgb pixel) { return (qRed(pixel) >> 6) << 4 | (qGreen(pixel) >> 6) << 2 | (qBlue(pixel) >> 6); }
}  // namespace

quint32 DominantColour(const QImage& picture)
{
    if (picture.isNull())
        return kMidGrey;
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    // A side of 1000 pixels gives a step of 15 and 67 samples; a side under 64 would give 0 and
    // loop forever without the max.
    const int stepX = std::max(1, argb.width() / kSamplesPerSide);
    const int stepY = std::max(1, argb.height() / kSamplesPerSide);
    std::array<TBin, 64> bins{};
    for (int y = stepY / 2; y < argb.height(); y += stepY) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = stepX / 2; x < argb.width(); x += stepX) {
            const QRgb pixel = row[x];
            const double weight = qAlpha(pixel) / 255.0;
            TBin& bin = bins[std::size_t(BinOf(pixel))];
            bin.Weight += weight;
            bin.R += weight * qRed(pixel);
            bin.G += weight * qGreen(pixel);
            bin.B += weight * qBlue(pixel);
        }
    }
    const TBin& top = *std::max_element(bins.begin(), bins.end(), [](const TBin& a, const TBin& b) { return a.Weight < b.Weight; });
    // No weight means that every sample was transparent; the division below needs a weight above
    // zero.
    if (top.Weight <= 0)
        return kMidGrey;
    const auto channel = [&](double sum) { return quint32(std::clamp(int(sum / top.Weight + 0.5), 0, 255)); };
    return channel(top.R) << 16 | channel(top.G) << 8 | channel(top.B);
}

QString ColourText(quint32 colour) { return QStringLiteral("#%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

std::optional<quint32> ParseColourText(const QString& text)
{
    bool ok = false;
    const quint32 colour = text.mid(1).toUInt(&ok, 16);
    // The length is checked because toUInt alone would also take shorter numbers such as "#fff".
    if (text.size() != 7 || !text.startsWith(QLatin1Char('#')) || !ok)
        return std::nullopt;
    return colour;
}
