// The whole thumbnail path of one 12-megapixel JPEG: read, reduced decoding,
// Lanczos3 into 128 x 96, JPEG encoding.
#include "Bitmap.h"
#include "DOzid.h"
#include "FoncForImages.h"

#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

// Smooth shapes with fine noise, which compresses about like a photograph.
QString PhotoLikeJpeg(int width, int height)
{
    const QString path = QDir::tempPath() + QStringLiteral("/vignar-bench-%1x%2.jpg").arg(width).arg(height);
    if (QFile::exists(path))
        return path;
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = x / 300.0, v = y / 200.0;
            const int n = int(noise.bounded(24));
            row[x] = qRgb(int(110 + 90 * std::sin(u) * std::cos(v)) + n, int(120 + 80 * std::sin(u + v)) + n / 2,
                          int(100 + 60 * std::cos(u * 0.7 - v)) + n);
        }
    }
    TBitmap bitmap;
    bitmap.SetImage(image);
    TIJpeg jpeg;
    jpeg.Assign(&bitmap);
    jpeg.Quality = 90;
    jpeg.SaveToFile(path);
    return path;
}

void ThumbnailOf12MegapixelJpeg(benchmark::State& state)
{
    const QString path = PhotoLikeJpeg(4000, 3000);
    for (auto _ : state) {
        TIJpeg source;
        source.LoadFromFile(path);
        source.SetScale(ChooseJpegScale(source.Width(), source.Height(), 128, 96));
        TIJpeg thumbnail;
        thumbnail.Quality = 100;
        ResizeToBox(source, thumbnail, 128, 96, ResizeQualities[7].Method);
        benchmark::DoNotOptimize(thumbnail.SaveToBytes());
    }
}
BENCHMARK(ThumbnailOf12MegapixelJpeg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
