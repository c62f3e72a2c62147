/*
 * Works out how small a picture may be decoded for a given box, and flattens alpha by painting
 * over a white image.
 */
#include "imaging/core/DecodedPicture.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

bool Covers(QSize candidate, int boxWidth, int boxHeight)
{
    return candidate.width() >= boxWidth && candidate.height() >= boxHeight;
}

QSize CoveringSize(QSize full, int boxWidth, int boxHeight)
{
    if (boxWidth <= 0 || boxHeight <= 0 || full.isEmpty())
        return full;
    // The larger ratio makes both sides reach the box: 4000 x 2000 for 1000 x 1000 takes 0.5, not
    // 0.25, and gives 2000 x 1000.
    const double scale = std::max(double(boxWidth) / full.width(), double(boxHeight) / full.height());
    // Nothing is enlarged: one box side as long as the picture's is enough for the full size.
    if (scale >= 1.0)
        return full;
    // Rounding up keeps both sides at or above the box.
    return {std::clamp(int(std::ceil(full.width() * scale)), std::min(boxWidth, full.width()), full.width()),
            std::clamp(int(std::ceil(full.height() * scale)), std::min(boxHeight, full.height()), full.height())};
}

QImage OverWhite(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}
