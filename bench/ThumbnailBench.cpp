// The whole thumbnail path of one 12-megapixel JPEG: read, reduced decoding,
// Lanczos3 into 128 x 96, JPEG encoding.
#include "bench/BenchUtil.h"
#include "imaging/core/Bitmap.h"
#include "imaging/formats/JpegImage.h"
#include "imaging/ops/PictureOps.h"

#include <benchmark/benchmark.h>

namespace {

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
