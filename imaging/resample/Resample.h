// The quality resizer: separable resampling with seven kernels and integer
// weights scaled by 256, exact to the integer.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

class TPicture;
class TBitmap;

enum FilterKernel : std::uint8_t {
    fkBox = 0,
    fkTriangle = 1,
    fkHermite = 2,
    fkBell = 3,
    fkBSpline = 4,
    fkLanczos3 = 5,
    fkMitchell = 6,
};
constexpr int FilterKernelCount = 7;

// Single-precision kernels; each is 0 beyond its KernelRadius and never above 1 in magnitude.
using KernelFunction = float (*)(float);
extern const KernelFunction KernelFunctions[FilterKernelCount];
extern const float KernelRadius[FilterKernelCount];

// One weight (kernel value x 256, rounded half to even) and the source index it applies to.
struct TContributor {
    std::int32_t Weight;
    std::int32_t Pixel;
};
struct TContributorEntry {
    std::vector<TContributor> Contributors;  // only non-zero weights, never empty
};
using TContributorList = std::vector<TContributorEntry>;

// Scale of one axis, in single precision: (m - 1) / (n - 1), the first and last
// pixels of both lines coinciding. A line of one pixel on either side has no such
// corners: the scale is then m / n.
float AxisScale(int sourceLength, int targetLength);

// The weights of one axis: source length n, output length m, scale s (as AxisScale
// gives it). Output pixel i sits at source position i / s; a single output pixel
// (m = 1) sits at the middle of the line, (n - 1) / 2, so that it stands for the
// whole line. An output pixel whose every weight rounds to 0 (a shrink by 512 or
// more) takes the source pixel nearest its position instead of coming out black.
// Where output pixels sit: Corners is the mapping above, the program's own since
// its start (thumbnails, resizes); Centres puts output pixel i at source position
// (i + 0.5) n / m - 0.5, the pixel centres of both lines coinciding, as image
// tools and browsers scale, so that a picture made for the web neither shifts
// nor stretches by a fraction of a pixel.
enum class ResampleGeometry : std::uint8_t { Corners, Centres };

TContributorList BuildContributors(int n, int m, float s, FilterKernel kernel, float radius,
                                   ResampleGeometry geometry = ResampleGeometry::Corners);

// Target becomes a 32-bit NewWidth x NewHeight bitmap holding Source resampled.
// A Radius of 0 stands for the kernel's own. An empty Source leaves Target as it was;
// a side of 0 gives an empty 32-bit Target. Raises EImageError when the pictures
// would be too large to hold.
void Resample(unsigned newWidth, unsigned newHeight, FilterKernel kernel, float radius, TPicture& source,
              TBitmap& target);

// Fast uses the widest vector loops the machine has (AVX2, else SSE2), Sse2 no
// wider ones, Portable plain C++. All give the same pixels.
enum class ResamplePath { Fast, Sse2, Portable };

// How an output channel's weighted sum becomes a byte: TowardZero, the program's
// own since its start, leaves a smooth area up to one level darker after each of
// the two passes; Nearest does not, and scores higher in SSIM against an exact
// resampling, which a picture made for the web is measured by.
enum class ResampleRounding : std::uint8_t { TowardZero, Nearest };

// The same on pixels: Source in any format (read as Format_RGB32, the fourth byte
// ignored), result in Format_RGB32; a null image when a side is 0 or Source is null.
// A Source with alpha is resampled premultiplied and comes out as Format_ARGB32.
QImage ResampleImage(const QImage& source, int newWidth, int newHeight, FilterKernel kernel, float radius,
                     ResamplePath path = ResamplePath::Fast, ResampleGeometry geometry = ResampleGeometry::Corners,
                     ResampleRounding rounding = ResampleRounding::TowardZero);
