// Pictures for the benchmarks.
#pragma once

#include "imaging/core/Bitmap.h"
#include "imaging/formats/JpegImage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <cmath>

// Smooth shapes with fine noise, which compresses about like a photograph.
inline QImage PhotoLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator noise(11);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = x / 300.0, v = y / 200.0;
            const int n = int(noise.bounded(24));
            row[x] = qRgb(int(110 + 90 * std::sin(u) * std::cos(v)) + n, int(120 + 80 * std::sin(u + v)) + n / 2,
                          int(100 + 60 * std::cos(u * 0.7 - v)) + n);
        }
    }
    return image;
}

// A PhotoLike JPEG of quality 90 in the temporary folder, made once.
inline QString PhotoLikeJpeg(int width, int height)
{
    const QString path = QDir::tempPath() + QStringLiteral("/vignar-bench-%1x%2.jpg").arg(width).arg(height);
    if (QFile::exists(path))
        return path;
    TBitmap bitmap;
    bitmap.SetImage(PhotoLike(width, height));
    TIJpeg jpeg;
    jpeg.Assign(&bitmap);
    jpeg.Quality = 90;
    jpeg.SaveToFile(path);
    return path;
}
