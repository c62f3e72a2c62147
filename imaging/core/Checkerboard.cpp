/*
 * Fills a new image with the board, then lets QPainter blend the picture over it.
 */
#include "imaging/core/Checkerboard.h"

#include "imaging/core/Picture.h"

#include <QPainter>

QImage OverCheckerboard(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage shown(image.size(), QImage::Format_RGB32);
    if (shown.isNull())
        throw EImageError(QStringLiteral("Not enough memory for a %1 x %2 picture").arg(image.width()).arg(image.height()));
    for (int y = 0; y < shown.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(shown.scanLine(y));
        // The parity of the square's column plus its row picks the grey: x 9, y 3 gives 1 + 0,
        // odd, so dark.
        for (int x = 0; x < shown.width(); ++x)
            row[x] = ((x / CheckerSquare + y / CheckerSquare) % 2 == 0) ? CheckerLight : CheckerDark;
    }
    QPainter canvas(&shown);
    canvas.drawImage(0, 0, image);
    return shown;
}
