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

using KernelFunction = float (*)(float);
extern const KernelFunction KernelFunctions[FilterKernelCount];
extern const float KernelRadius[FilterKernelCount];

// One weight (kernel value x 256, rounded half to even) and the source index it applies to.
struct TContributor {
    std::int32_t Weight;
    std::int32_t Pixel;
};
struct TContributorEntry {
    std::vector<TContributor> Contributors;  // only non-zero weights
};
using TContributorList = std::vector<TContributorEntry>;

// The weights of one axis: source length n, output length m, scale s.
TContributorList BuildContributors(int n, int m, float s, FilterKernel kernel, float radius);

// Target becomes a 32-bit NewWidth x NewHeight bitmap holding Source resampled.
// A Radius of 0 stands for the kernel's own. An empty Source leaves Target as it was.
void Resample(unsigned newWidth, unsigned newHeight, FilterKernel kernel, float radius, TPicture& source,
              TBitmap& target);

// The same on pixels: Source in Format_RGB32, result in Format_RGB32.
QImage ResampleImage(const QImage& source, int newWidth, int newHeight, FilterKernel kernel, float radius);
