// The filtered resampler on decoded pixels: a 12-megapixel photo to 800 x 600 and
// to a 128 x 96 thumbnail. Set VIGNAR_RESAMPLE_PICTURE to a picture file to time
// that picture instead of the synthetic one (bench/resample_vs_pillow.sh does, so
// that Pillow and Vignar work on the same pixels).
#include "bench/BenchUtil.h"
#include "imaging/core/Bitmap.h"
#include "imaging/resample/Resample.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

const QImage& Photo()
{
    static const QImage photo = [] {
        const char* path = std::getenv("VIGNAR_RESAMPLE_PICTURE");
        QImage image = path && *path ? QImage(QString::fromLocal8Bit(path)) : PhotoLike(4000, 3000);
        if (image.isNull()) {
            std::fprintf(stderr, "ResampleBench: cannot read %s\n", path);
            std::exit(2);
        }
        return image.convertToFormat(QImage::Format_RGB32);
    }();
    return photo;
}

// The whole Resample call on a bitmap, as the resize operations make it.
void ResampleBitmap(benchmark::State& state, FilterKernel kernel, int width, int height, TPixelFormat format)
{
    TBitmap source;
    source.SetImage(format == TPixelFormat::pf32bit ? Photo() : Photo().convertToFormat(QImage::Format_BGR888));
    for (auto _ : state) {
        TBitmap target;
        Resample(unsigned(width), unsigned(height), kernel, KernelRadius[kernel], source, target);
        benchmark::DoNotOptimize(target.Image().constBits());
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(source.Width()).arg(source.Height()).toStdString());
}

// The plain C++ loops, to weigh what the vector ones bring.
void PortablePath(benchmark::State& state, FilterKernel kernel, int width, int height)
{
    const QImage& photo = Photo();  // made before the clock starts
    for (auto _ : state)
        benchmark::DoNotOptimize(ResampleImage(photo, width, height, kernel, 0.0f, ResamplePath::Portable));
}

// A gallery's ladder from a 12-megapixel photo, decoded whole in 24 bits as the
// loader hands it over (the smallest JPEG reduction covering 2400 px is none),
// scaled as the gallery scales: pixel centres on the source's, levels rounded.
void GalleryLadder(benchmark::State& state, ResamplePath path)
{
    const QImage decoded = Photo().convertToFormat(QImage::Format_BGR888);
    for (auto _ : state)
        for (const int width : {2400, 1600, 1024, 640, 400, 320})
            benchmark::DoNotOptimize(ResampleImage(decoded, width, width * 3 / 4, fkLanczos3, 0.0f, path,
                                                   ResampleGeometry::Centres, ResampleRounding::Nearest));
}

constexpr auto pf32 = TPixelFormat::pf32bit;
constexpr auto pf24 = TPixelFormat::pf24bit;

BENCHMARK_CAPTURE(ResampleBitmap, Lanczos3_to_800x600, fkLanczos3, 800, 600, pf32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ResampleBitmap, Lanczos3_to_128x96, fkLanczos3, 128, 96, pf32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ResampleBitmap, Box_to_800x600, fkBox, 800, 600, pf32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ResampleBitmap, Mitchell_to_800x600, fkMitchell, 800, 600, pf32)->Unit(benchmark::kMillisecond);
// A decoded JPEG is 24 bits per pixel: this adds the conversion to 32 bits.
BENCHMARK_CAPTURE(ResampleBitmap, Lanczos3_to_800x600_from_24bit, fkLanczos3, 800, 600, pf24)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PortablePath, Lanczos3_to_800x600, fkLanczos3, 800, 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GalleryLadder, Fast, ResamplePath::Fast)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GalleryLadder, Sse2, ResamplePath::Sse2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
