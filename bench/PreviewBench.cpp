// Selecting a cell: the preview of a 24-megapixel JPEG in a pane of the
// default size, with the display qualities "Normal" and "Lanczos3".
#include "bench/BenchUtil.h"
#include "imaging/ops/PictureOps.h"
#include "app/PreviewPicture.h"

#include <benchmark/benchmark.h>

namespace {

void PreviewOf24MegapixelJpeg(benchmark::State& state)
{
    const QString path = PhotoLikeJpeg(6000, 4000);
    const int quality = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TPreviewPicture preview;
        preview.Load(path, {319, 215});
        TBitmap shown;
        ResizeToBox(*preview.Picture(), shown, 319, 215, ResizeQualities[static_cast<std::size_t>(quality)].Method);
        benchmark::DoNotOptimize(shown.Image().constBits());
    }
}
BENCHMARK(PreviewOf24MegapixelJpeg)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
