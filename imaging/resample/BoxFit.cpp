/*
 * Fits a picture's sides into a box with whole-number arithmetic, rounding down; the source's
 * sides must be above 0, because scaling divides by them.
 */
#include "imaging/resample/BoxFit.h"

#include <QtGlobal>
#include <algorithm>

namespace {

// Both sides at least 1 pixel: a very thin picture still gives a picture.
QSize AtLeastOnePixel(QSize size)
{
    return {std::max(1, size.width()), std::max(1, size.height())};
}

QSize AspectFit(int width, int height, int maxWidth, int maxHeight)
{
    // 64-bit products cannot overflow here. For 4000 x 3000 into 200 x 100, nh is 150, too high,
    // so the width becomes 100 * 4000 / 3000 = 133.
    const qint64 nh = qint64(maxWidth) * height / width;
    if (nh > maxHeight)
        return AtLeastOnePixel({int(qint64(maxHeight) * width / height), maxHeight});
    return AtLeastOnePixel({maxWidth, int(nh)});
}

}  // namespace

QSize FitIntoBox(int width, int height, int maxWidth, int maxHeight)
{
    if (width <= maxWidth && height <= maxHeight)
        return {width, height};
    return AspectFit(width, height, maxWidth, maxHeight);
}

QSize FitKeepingAspect(int width, int height, int maxWidth, int maxHeight)
{
    return AspectFit(width, height, maxWidth, maxHeight);
}
