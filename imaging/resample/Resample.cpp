#include "imaging/resample/Resample.h"

#include "imaging/core/Bitmap.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#define VIGNAR_RESAMPLE_SSE2 1
#else
#define VIGNAR_RESAMPLE_SSE2 0
#endif

// AVX2 is chosen at run time, so that the program still runs on any x86-64.
#if VIGNAR_RESAMPLE_SSE2 && defined(__GNUC__)
#include <immintrin.h>
#define VIGNAR_RESAMPLE_AVX2 1
#define VIGNAR_AVX2 __attribute__((target("avx2")))
#else
#define VIGNAR_RESAMPLE_AVX2 0
#endif

// Two separable passes: rows first (source height x target width), then columns.
// Weights are integers (kernel x 256) computed once per axis; every output channel
// is the weighted sum divided by the sum of the weights, truncated toward zero (or
// rounded to the nearest when asked), and clamped to a byte. The fast paths
// reorganise the arithmetic but keep those exact integers: duplicate source
// indices (mirrored edges) are merged into one weight, windows are padded with
// zero weights, and the division uses a reciprocal that is exact for every
// dividend the sums can reach.

// Format_RGB32 pixels are read as the bytes blue, green, red, fourth byte.
static_assert(std::endian::native == std::endian::little, "the pixel loops expect a little-endian machine");

namespace {

constexpr double Pi = 3.14159265358979323846;

// Each kernel works in double and hands back a float: arguments and results are
// single precision, the constants are not.
float Sinc(float x)
{
    if (x == 0.0f)
        return 1.0f;
    const double a = Pi * double(x);
    return float(std::sin(a) / a);
}

float BoxKernel(float x)
{
    return x > -0.5f && x <= 0.5f ? 1.0f : 0.0f;
}

float TriangleKernel(float x)
{
    const double t = std::fabs(x);
    return t < 1.0 ? float(1.0 - t) : 0.0f;
}

float HermiteKernel(float x)
{
    const double t = std::fabs(x);
    return t < 1.0 ? float((2.0 * t - 3.0) * t * t + 1.0) : 0.0f;
}

float BellKernel(float x)
{
    const double t = std::fabs(x);
    if (t < 0.5)
        return float(0.75 - t * t);
    if (t < 1.5)
        return float(0.5 * (t - 1.5) * (t - 1.5));
    return 0.0f;
}

float BSplineKernel(float x)
{
    const double t = std::fabs(x);
    if (t < 1.0)
        return float(0.5 * t * t * t - t * t + 2.0 / 3.0);
    if (t < 2.0)
        return float((2.0 - t) * (2.0 - t) * (2.0 - t) / 6.0);
    return 0.0f;
}

float Lanczos3Kernel(float x)
{
    const float t = std::fabs(x);
    if (t < 3.0f)
        return float(double(Sinc(t)) * double(Sinc(float(double(t) / 3.0))));
    return 0.0f;
}

// Mitchell-Netravali with B = C = 1/3.
float MitchellKernel(float x)
{
    const double t = std::fabs(x);
    if (t < 1.0)
        return float((7.0 * t * t * t - 12.0 * t * t + 16.0 / 3.0) / 6.0);
    if (t < 2.0)
        return float((-(7.0 / 3.0) * t * t * t + 12.0 * t * t - 20.0 * t + 32.0 / 3.0) / 6.0);
    return 0.0f;
}

}  // namespace

const KernelFunction KernelFunctions[FilterKernelCount] = {
    BoxKernel, TriangleKernel, HermiteKernel, BellKernel, BSplineKernel, Lanczos3Kernel, MitchellKernel,
};
const float KernelRadius[FilterKernelCount] = {0.5f, 1.0f, 1.0f, 1.5f, 2.0f, 3.0f, 2.0f};

namespace {

// Mirrors once at each end; a line shorter than the kernel's reach can still send
// the index outside, and it is then held at the nearest end.
std::int32_t MirrorIndex(std::int64_t j, std::int64_t n)
{
    if (j < 0)
        j = -j;
    else if (j >= n)
        j = 2 * n - j - 1;
    return std::int32_t(std::clamp<std::int64_t>(j, 0, n - 1));
}

std::int32_t NearestIndex(float centre, int n)
{
    return std::int32_t(std::clamp<double>(std::nearbyint(double(centre)), 0.0, double(n - 1)));
}

// Kernels are 0 beyond their own radius, so a larger radius only adds candidates
// whose weight is 0: holding it there keeps the tables small without changing them.
float EffectiveRadius(FilterKernel kernel, float radius)
{
    if (!(radius > 0.0f))
        return KernelRadius[kernel];
    return std::min(radius, KernelRadius[kernel]);
}

float CentreOf(int i, int n, int m, float s, ResampleGeometry geometry)
{
    if (m == 1)
        return float((n - 1) / 2.0);
    if (geometry == ResampleGeometry::Centres)
        return float((i + 0.5) * double(n) / double(m) - 0.5);
    return float(i / double(s));
}

TContributorEntry BuildEntry(int i, int n, int m, float s, KernelFunction kernel, float radius,
                             ResampleGeometry geometry)
{
    TContributorEntry entry;
    const float centre = CentreOf(i, n, m, s, geometry);
    const bool shrinking = s < 1.0f;
    // No kernel exceeds 1 in magnitude: once s * 256 <= 0.5 every weight rounds to 0.
    if (!shrinking || double(s) * 256.0 > 0.5) {
        const float width = shrinking ? float(radius / double(s)) : radius;
        const auto left = std::int64_t(std::floor(double(centre) - double(width)));
        const auto right = std::int64_t(std::ceil(double(centre) + double(width)));
        entry.Contributors.reserve(std::size_t(right - left + 1));
        for (auto j = left; j <= right; ++j) {
            const double distance = double(centre) - double(j);
            const double value = shrinking ? double(kernel(float(distance * double(s)))) * double(s) * 256.0
                                           : double(kernel(float(distance))) * 256.0;
            const auto weight = std::int32_t(std::nearbyint(value));  // ties to even
            if (weight != 0)
                entry.Contributors.push_back({weight, MirrorIndex(j, n)});
        }
    }
    // Nothing left (a shrink by 512 or more): the nearest pixel rather than black.
    if (entry.Contributors.empty())
        entry.Contributors.push_back({256, NearestIndex(centre, n)});
    return entry;
}

}  // namespace

float AxisScale(int sourceLength, int targetLength)
{
    if (sourceLength <= 1 || targetLength <= 1)
        return float(double(targetLength) / double(std::max(1, sourceLength)));
    return float(double(targetLength - 1) / double(sourceLength - 1));
}

TContributorList BuildContributors(int n, int m, float s, FilterKernel kernel, float radius, ResampleGeometry geometry)
{
    if (kernel >= FilterKernelCount)
        throw EImageError(QStringLiteral("Unknown filter kernel %1").arg(int(kernel)));
    TContributorList list;
    if (n <= 0 || m <= 0)
        return list;
    if (!(s > 0.0f) || !std::isfinite(s))
        s = geometry == ResampleGeometry::Centres ? float(double(m) / double(n)) : AxisScale(n, m);
    const float r = EffectiveRadius(kernel, radius);
    list.reserve(std::size_t(m));
    for (int i = 0; i < m; ++i)
        list.push_back(BuildEntry(i, n, m, s, KernelFunctions[kernel], r, geometry));
    return list;
}

namespace {

std::uint8_t ClampToByte(std::int64_t value)
{
    return std::uint8_t(std::clamp<std::int64_t>(value, 0, 255));
}

// Truncating division by one output pixel's weight sum, then ClampToByte.
// Magic = ceil(2^Shift / |Sum|) with Shift = N + ceil(log2 |Sum|), where every
// dividend is below 2^N: then (a * Magic) >> Shift == a / |Sum| for all such a
// (the error term stays below 1 / |Sum|). A negative quotient clamps to 0 anyway.
// Rounding to the nearest adds half the divisor to the dividend first (Bias).
struct Divisor {
    std::int32_t Sum = 0;
    std::int32_t Flip = 0;  // -1 when Sum < 0: negating the dividend makes the divisor positive
    std::int32_t Bias = 0;
    std::uint32_t Magic = 0;
    std::uint32_t Shift = 0;
};

// absWeights (the sum of |weight|) bounds every channel sum by 255 * absWeights.
Divisor MakeDivisor(std::int32_t sum, std::int64_t absWeights, ResampleRounding rounding)
{
    Divisor d;
    d.Sum = sum;
    if (sum == 0)
        return d;
    d.Flip = sum < 0 ? -1 : 0;
    const auto divisor = std::uint64_t(std::abs(std::int64_t(sum)));
    d.Bias = rounding == ResampleRounding::Nearest ? std::int32_t(divisor / 2) : 0;
    const int dividendBits = std::bit_width(std::uint64_t(255 * absWeights + d.Bias));
    d.Shift = std::uint32_t(dividendBits + std::bit_width(divisor - 1));
    d.Magic = std::uint32_t(((std::uint64_t(1) << d.Shift) + divisor - 1) / divisor);
    return d;
}

std::uint8_t Divide(std::int32_t total, const Divisor& d)
{
    // Weights that cancel: the channel sum read as unsigned and scaled down by 256.
    if (d.Sum == 0)
        return ClampToByte(std::uint32_t(total) >> 8);
    const std::int32_t a = (total ^ d.Flip) - d.Flip + d.Bias;
    if (a <= 0)
        return 0;
    return ClampToByte(std::int64_t((std::uint64_t(a) * d.Magic) >> d.Shift));
}

// One axis laid out for the passes: per output pixel a window of consecutive
// source indices with one 16-bit weight each (mirrored duplicates merged, holes
// and padding 0), and its divisor. The sums, and so the pixels, are those of the
// contributor list.
struct AxisPlan {
    std::vector<std::int32_t> First;  // first source index of the window
    std::vector<std::int32_t> Begin;  // where its weights start in Weights
    std::vector<std::int32_t> Taps;   // window length
    std::vector<std::int16_t> Weights;
    std::vector<Divisor> Divisors;
    bool Grouped = false;  // every window a multiple of the group wide, inside the line
    int Outputs() const { return int(First.size()); }
};

// The sum of |weight| of any entry stays far below 2^15 (no kernel exceeds 1, at
// most 6 / s + 2 weights are non-zero, each at most s * 256 + 0.5): the merged
// weights fit 16 bits and no 32-bit sum can overflow.
constexpr std::int64_t MaxAbsWeights = 32767;

struct Span {
    std::int32_t Low = INT32_MAX;
    std::int32_t High = INT32_MIN;
};

Span SpanOf(const TContributorEntry& entry)
{
    Span span;
    for (const TContributor& c : entry.Contributors) {
        span.Low = std::min(span.Low, c.Pixel);
        span.High = std::max(span.High, c.Pixel);
    }
    return span;
}

int RoundUp(int value, int group)
{
    return (value + group - 1) / group * group;
}

bool WindowsFit(const TContributorList& list, int n, int group)
{
    return std::all_of(list.begin(), list.end(), [&](const TContributorEntry& entry) {
        const Span span = SpanOf(entry);
        return RoundUp(span.High - span.Low + 1, group) <= n;
    });
}

void AddWindow(AxisPlan& plan, const TContributorEntry& entry, int n, int group, ResampleRounding rounding)
{
    const Span span = SpanOf(entry);
    const int taps = RoundUp(span.High - span.Low + 1, group);
    const std::int32_t first = std::min(span.Low, std::int32_t(n - taps));
    const auto begin = std::int32_t(plan.Weights.size());
    std::int64_t sum = 0;
    std::int64_t absWeights = 0;
    for (const TContributor& c : entry.Contributors) {
        sum += c.Weight;
        absWeights += std::abs(std::int64_t(c.Weight));
    }
    if (absWeights > MaxAbsWeights)
        throw std::logic_error("resampling weights out of range");
    plan.Weights.resize(plan.Weights.size() + std::size_t(taps), 0);
    for (const TContributor& c : entry.Contributors) {
        std::int16_t& slot = plan.Weights[std::size_t(begin + c.Pixel - first)];
        slot = std::int16_t(slot + c.Weight);
    }
    plan.First.push_back(first);
    plan.Begin.push_back(begin);
    plan.Taps.push_back(taps);
    plan.Divisors.push_back(MakeDivisor(std::int32_t(sum), absWeights, rounding));
}

// Group: the number of taps the fast loop takes at once. A line too short for it
// gets windows of any width (Grouped false) and the portable loop.
AxisPlan MakePlan(const TContributorList& list, int n, int group, ResampleRounding rounding)
{
    AxisPlan plan;
    plan.Grouped = WindowsFit(list, n, group);
    if (!plan.Grouped)
        group = 1;
    for (const TContributorEntry& entry : list)
        AddWindow(plan, entry, n, group, rounding);
    return plan;
}

// The plans of the last few axes asked for. A batch of photos from one camera
// asks for the same ones over and over (a gallery six widths of each photo),
// and the weights of a large shrink cost a few sin() per tap.
class PlanCache {
public:
    std::shared_ptr<const AxisPlan> Get(int n, int m, FilterKernel kernel, float radius, ResampleGeometry geometry,
                                        int group, ResampleRounding rounding)
    {
        const Key key{n, m, kernel, radius, geometry, group, rounding};
        {
            const std::lock_guard lock(mutex_);
            for (const auto& [k, plan] : plans_)
                if (k == key)
                    return plan;
        }
        auto plan = std::make_shared<const AxisPlan>(
            MakePlan(BuildContributors(n, m, 0.0f, kernel, radius, geometry), n, group, rounding));
        const std::lock_guard lock(mutex_);
        if (plans_.size() == Capacity)
            plans_.erase(plans_.begin());
        plans_.emplace_back(key, plan);
        return plan;
    }

private:
    using Key = std::tuple<int, int, FilterKernel, float, ResampleGeometry, int, ResampleRounding>;
    static constexpr std::size_t Capacity = 32;
    std::mutex mutex_;
    std::vector<std::pair<Key, std::shared_ptr<const AxisPlan>>> plans_;
};

std::shared_ptr<const AxisPlan> PlanFor(int n, int m, FilterKernel kernel, float radius, ResampleGeometry geometry,
                                        int group, ResampleRounding rounding)
{
    static PlanCache cache;
    return cache.Get(n, m, kernel, radius, geometry, group, rounding);
}

// Rows of the intermediate picture (4 bytes per pixel, rows padded to 16 bytes,
// padding 0) that the vertical pass is reading: the horizontal pass runs just
// ahead of it, so that a few dozen rows are held instead of the whole height.
// Rows are numbered as in the source, and those held are consecutive in memory.
class PixelRows {
public:
    PixelRows(int width, int capacity)
        : rowBytes_(std::ptrdiff_t(width) * 4), stride_((rowBytes_ + 15) / 16 * 16), capacity_(capacity)
    {
        try {
            data_ = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(stride_) * std::size_t(capacity));
        } catch (const std::bad_alloc&) {
            throw EImageError(QStringLiteral("Not enough memory to resample into %1 x %2").arg(width).arg(capacity));
        }
        for (int y = 0; y < capacity; ++y)
            std::memset(data_.get() + stride_ * y + rowBytes_, 0, std::size_t(stride_ - rowBytes_));
    }
    std::uint8_t* Row(int y) { return data_.get() + stride_ * (y - origin_); }
    const std::uint8_t* Row(int y) const { return data_.get() + stride_ * (y - origin_); }
    std::ptrdiff_t RowBytes() const { return rowBytes_; }
    std::ptrdiff_t Stride() const { return stride_; }

    // Makes rows First to End - 1 present, MakeRow(y, row) filling each one
    // missing. Windows must not move backwards (see RowsHeld).
    template <class MakeRow>
    void Hold(int first, int end, MakeRow&& makeRow)
    {
        if (end - origin_ > capacity_) {
            const int kept = std::max(0, filled_ - first);
            if (kept > 0)
                std::memmove(data_.get(), Row(first), std::size_t(stride_) * std::size_t(kept));
            origin_ = first;
            filled_ = first + kept;
        }
        for (; filled_ < end; ++filled_)
            makeRow(filled_, Row(filled_));
    }

private:
    std::ptrdiff_t rowBytes_;
    std::ptrdiff_t stride_;
    int capacity_;
    int origin_ = 0;  // the row at the start of the memory
    int filled_ = 0;  // rows origin_ to filled_ - 1 are made
    std::unique_ptr<std::uint8_t[]> data_;
};

// How many rows the window needs: twice the widest window when windows only
// move forwards (each row then made once, and moved at most once), else all.
int RowsHeld(const AxisPlan& down, int height)
{
    int widest = 1;
    for (int y = 0; y < down.Outputs(); ++y) {
        widest = std::max(widest, down.Taps[y]);
        if (y > 0 && (down.First[y] < down.First[y - 1] ||
                      down.First[y] + down.Taps[y] < down.First[y - 1] + down.Taps[y - 1]))
            return height;
    }
    return std::min(height, std::max(2 * widest, 32));
}

void StorePixel(std::uint8_t* dst, std::uint8_t blue, std::uint8_t green, std::uint8_t red)
{
    dst[0] = blue;
    dst[1] = green;
    dst[2] = red;
    dst[3] = 0xFF;  // what Format_RGB32 expects
}

void HorizontalRowPortable(const std::uint8_t* src, std::uint8_t* dst, const AxisPlan& plan)
{
    for (int x = 0; x < plan.Outputs(); ++x) {
        const std::uint8_t* p = src + 4 * std::ptrdiff_t(plan.First[x]);
        const std::int16_t* w = plan.Weights.data() + plan.Begin[x];
        std::int32_t blue = 0, green = 0, red = 0;
        for (int k = 0; k < plan.Taps[x]; ++k) {
            blue += w[k] * p[4 * k];
            green += w[k] * p[4 * k + 1];
            red += w[k] * p[4 * k + 2];
        }
        const Divisor& d = plan.Divisors[x];
        StorePixel(dst + 4 * x, Divide(blue, d), Divide(green, d), Divide(red, d));
    }
}

// Accumulates whole rows: the same sums as column by column, in row order.
void VerticalRowPortable(const PixelRows& rows, const AxisPlan& plan, int y, std::vector<std::int32_t>& totals,
                         std::uint8_t* dst)
{
    const std::ptrdiff_t bytes = rows.RowBytes();
    std::fill(totals.begin(), totals.end(), 0);
    const std::int16_t* w = plan.Weights.data() + plan.Begin[y];
    for (int k = 0; k < plan.Taps[y]; ++k) {
        if (w[k] == 0)
            continue;
        const std::int32_t weight = w[k];
        const std::uint8_t* row = rows.Row(plan.First[y] + k);
        std::int32_t* total = totals.data();
        for (std::ptrdiff_t b = 0; b < bytes; ++b)
            total[b] += weight * row[b];
    }
    const Divisor& d = plan.Divisors[y];
    for (std::ptrdiff_t b = 0; b < bytes; b += 4)
        StorePixel(dst + b, Divide(totals[b], d), Divide(totals[b + 1], d), Divide(totals[b + 2], d));
}

#if VIGNAR_RESAMPLE_SSE2

// Divide on four 32-bit lanes at once.
class LaneDivisor {
public:
    explicit LaneDivisor(const Divisor& d)
        : divisor_(d), flip_(_mm_set1_epi32(d.Flip)), bias_(_mm_set1_epi32(d.Bias)),
          magic_(_mm_set1_epi32(std::int32_t(d.Magic))),
          shift_(_mm_cvtsi32_si128(std::int32_t(d.Shift)))
    {
    }

    // Quotients in 0 .. 2^23; the byte packing that follows saturates them to 255.
    __m128i operator()(__m128i totals) const
    {
        if (divisor_.Sum == 0)
            return Scalar(totals);
        __m128i a = _mm_add_epi32(_mm_sub_epi32(_mm_xor_si128(totals, flip_), flip_), bias_);
        a = _mm_andnot_si128(_mm_srai_epi32(a, 31), a);  // negative quotients end as 0
        const __m128i even = _mm_srl_epi64(_mm_mul_epu32(a, magic_), shift_);
        const __m128i odd = _mm_srl_epi64(_mm_mul_epu32(_mm_srli_epi64(a, 32), magic_), shift_);
        return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
    }

private:
    __m128i Scalar(__m128i totals) const
    {
        alignas(16) std::int32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), totals);
        for (std::int32_t& lane : lanes)
            lane = Divide(lane, divisor_);
        return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
    }

    Divisor divisor_;
    __m128i flip_;
    __m128i bias_;
    __m128i magic_;
    __m128i shift_;
};

// Four consecutive pixels times four weights, per channel: pmaddwd on
// (pixel 0, pixel 2) and (pixel 1, pixel 3) channel pairs.
inline __m128i FourTaps(const std::uint8_t* p, const std::int16_t* w)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lo = _mm_unpacklo_epi8(pixels, zero);
    const __m128i hi = _mm_unpackhi_epi8(pixels, zero);
    const __m128i p02 = _mm_unpacklo_epi16(lo, hi);
    const __m128i p13 = _mm_unpackhi_epi16(lo, hi);
    __m128i weights = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(w));
    weights = _mm_shufflelo_epi16(weights, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i w02 = _mm_shuffle_epi32(weights, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128i w13 = _mm_shuffle_epi32(weights, _MM_SHUFFLE(1, 1, 1, 1));
    return _mm_add_epi32(_mm_madd_epi16(p02, w02), _mm_madd_epi16(p13, w13));
}

// One output pixel from its four channel sums (blue, green, red, unused).
inline void StorePixel(std::uint8_t* dst, __m128i totals, const LaneDivisor& divide)
{
    const __m128i q = divide(totals);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(q, q), q);
    const std::uint32_t pixel = std::uint32_t(_mm_cvtsi128_si32(bytes)) | 0xFF000000u;
    std::memcpy(dst, &pixel, 4);
}

// Windows are a multiple of 4 wide.
void HorizontalRowSse2(const std::uint8_t* src, std::uint8_t* dst, const AxisPlan& plan,
                       const std::vector<LaneDivisor>& divisors)
{
    for (int x = 0; x < plan.Outputs(); ++x) {
        const std::uint8_t* p = src + 4 * std::ptrdiff_t(plan.First[x]);
        const std::int16_t* w = plan.Weights.data() + plan.Begin[x];
        __m128i totals = _mm_setzero_si128();
        for (int k = 0; k < plan.Taps[x]; k += 4)
            totals = _mm_add_epi32(totals, FourTaps(p + 4 * k, w + k));
        StorePixel(dst + 4 * x, totals, divisors[std::size_t(x)]);
    }
}

#if VIGNAR_RESAMPLE_AVX2

bool MachineHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// FourTaps on each 128-bit half: pixels 0 to 3 with weights 0 to 3, pixels 4
// to 7 with weights 4 to 7.
VIGNAR_AVX2 inline __m256i EightTaps(const std::uint8_t* p, const std::int16_t* w)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i lo = _mm256_unpacklo_epi8(pixels, zero);
    const __m256i hi = _mm256_unpackhi_epi8(pixels, zero);
    const __m256i p02 = _mm256_unpacklo_epi16(lo, hi);
    const __m256i p13 = _mm256_unpackhi_epi16(lo, hi);
    __m128i weights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
    weights = _mm_shufflehi_epi16(_mm_shufflelo_epi16(weights, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i pairs = _mm256_castsi128_si256(weights);
    const __m256i w02 = _mm256_permutevar8x32_epi32(pairs, _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2));
    const __m256i w13 = _mm256_permutevar8x32_epi32(pairs, _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3));
    return _mm256_add_epi32(_mm256_madd_epi16(p02, w02), _mm256_madd_epi16(p13, w13));
}

// Windows are a multiple of 8 wide.
VIGNAR_AVX2 void HorizontalRowAvx2(const std::uint8_t* src, std::uint8_t* dst, const AxisPlan& plan,
                                   const std::vector<LaneDivisor>& divisors)
{
    for (int x = 0; x < plan.Outputs(); ++x) {
        const std::uint8_t* p = src + 4 * std::ptrdiff_t(plan.First[x]);
        const std::int16_t* w = plan.Weights.data() + plan.Begin[x];
        __m256i totals = _mm256_setzero_si256();
        for (int k = 0; k < plan.Taps[x]; k += 8)
            totals = _mm256_add_epi32(totals, EightTaps(p + 4 * k, w + k));
        const __m128i sums = _mm_add_epi32(_mm256_castsi256_si128(totals), _mm256_extracti128_si256(totals, 1));
        StorePixel(dst + 4 * x, sums, divisors[std::size_t(x)]);
    }
}

// Four 3-byte pixels to four 4-byte ones per shuffle; returns how many pixels
// it did (a 16-byte read must stay inside the row: the rest is left).
VIGNAR_AVX2 int WidenAvx2(const std::uint8_t* row, std::uint8_t* out, int width)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(std::int32_t(0xFF000000u));
    int x = 0;
    for (; 3 * x + 16 <= 3 * width; x += 4) {
        const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x),
                         _mm_or_si128(_mm_shuffle_epi8(packed, spread), opaque));
    }
    return x;
}

#endif  // VIGNAR_RESAMPLE_AVX2

// A weight pair (w[k], w[k + 1]) spread over all lanes for pmaddwd.
struct WeightPair {
    __m128i Lanes;
};

void PairWeights(const std::int16_t* w, int taps, std::vector<WeightPair>& pairs)
{
    pairs.clear();
    for (int k = 0; k < taps; k += 2) {
        const std::uint32_t pair = std::uint16_t(w[k]) | std::uint32_t(std::uint16_t(w[k + 1])) << 16;
        pairs.push_back({_mm_set1_epi32(std::int32_t(pair))});
    }
}

// Sixteen bytes of one output row: two source rows per pmaddwd.
inline __m128i SixteenBytes(const std::uint8_t* row, std::ptrdiff_t stride, const std::vector<WeightPair>& pairs,
                            const LaneDivisor& divide)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i t0 = zero, t1 = zero, t2 = zero, t3 = zero;
    for (const WeightPair& pair : pairs) {
        const __m128i w = pair.Lanes;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + stride));
        const __m128i lo = _mm_unpacklo_epi8(a, b);
        const __m128i hi = _mm_unpackhi_epi8(a, b);
        t0 = _mm_add_epi32(t0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w));
        t1 = _mm_add_epi32(t1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w));
        t2 = _mm_add_epi32(t2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w));
        t3 = _mm_add_epi32(t3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w));
        row += 2 * stride;
    }
    const __m128i words01 = _mm_packs_epi32(divide(t0), divide(t1));
    const __m128i words23 = _mm_packs_epi32(divide(t2), divide(t3));
    return _mm_or_si128(_mm_packus_epi16(words01, words23), _mm_set1_epi32(std::int32_t(0xFF000000u)));
}

// Windows are a multiple of 2 high; the row's padding makes every 16-byte load valid.
void VerticalRowSse2(const PixelRows& rows, const AxisPlan& plan, int y, std::vector<WeightPair>& pairs,
                     std::uint8_t* dst)
{
    PairWeights(plan.Weights.data() + plan.Begin[y], plan.Taps[y], pairs);
    const LaneDivisor divide(plan.Divisors[std::size_t(y)]);
    const std::uint8_t* top = rows.Row(plan.First[y]);
    const std::ptrdiff_t bytes = rows.RowBytes();
    for (std::ptrdiff_t b = 0; b < bytes; b += 16) {
        const __m128i out = SixteenBytes(top + b, rows.Stride(), pairs, divide);
        if (b + 16 <= bytes) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + b), out);
        } else {
            alignas(16) std::uint8_t tail[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(tail), out);
            std::memcpy(dst + b, tail, std::size_t(bytes - b));
        }
    }
}

#endif  // VIGNAR_RESAMPLE_SSE2

// Which loops a resampling runs: plain C++, SSE2, or AVX2 for the rows.
enum class Vectors { None, Sse2, Avx2 };

Vectors VectorsFor(ResamplePath path)
{
#if VIGNAR_RESAMPLE_AVX2
    if (path == ResamplePath::Fast && MachineHasAvx2())
        return Vectors::Avx2;
#endif
    return VIGNAR_RESAMPLE_SSE2 && path != ResamplePath::Portable ? Vectors::Sse2 : Vectors::None;
}

// The source's rows as 4 bytes per pixel (blue, green, red, fourth byte). 24-bit
// rows are widened one at a time into a small buffer: the same bytes as a 32-bit
// copy of the picture, without writing and reading that copy (and far faster than
// QImage's own conversion).
class SourceRows {
public:
    SourceRows(const QImage& source, Vectors vectors) : avx2_(vectors == Vectors::Avx2)
    {
        switch (source.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:  // the same byte order
        case QImage::Format_BGR888:
            image_ = source;
            break;
        default:
            image_ = source.convertToFormat(QImage::Format_RGB32);
        }
        if (image_.format() == QImage::Format_BGR888)
            widened_.resize(std::size_t(image_.width()) * 4);
    }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }

    const std::uint8_t* Row(int y)
    {
        const std::uint8_t* row = image_.constScanLine(y);
        if (widened_.empty())
            return row;
        const int width = image_.width();
        std::uint8_t* out = widened_.data();
        int x = 0;
#if VIGNAR_RESAMPLE_AVX2
        if (avx2_)
            x = WidenAvx2(row, out, width);
#endif
        // Four bytes at a time; the last pixel has no fourth byte after it to read.
        for (; x + 1 < width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + 3 * x, 4);
            pixel |= 0xFF000000u;
            std::memcpy(out + 4 * x, &pixel, 4);
        }
        const int last = width - 1;
        const std::uint8_t lastPixel[4] = {row[3 * last], row[3 * last + 1], row[3 * last + 2], 0xFF};
        std::memcpy(out + 4 * last, lastPixel, 4);
        return out;
    }

private:
    QImage image_;
    std::vector<std::uint8_t> widened_;
    [[maybe_unused]] bool avx2_;
};

// A horizontal plan and the loop that runs it: the widest whose group of taps
// the line allows (a line shorter than a group gets windows of any width).
struct AcrossPlan {
    std::shared_ptr<const AxisPlan> Plan;
    Vectors Loop = Vectors::None;
};

AcrossPlan PlanAcross(int n, int m, FilterKernel kernel, float radius, ResampleGeometry geometry,
                      ResampleRounding rounding, Vectors vectors)
{
    if (vectors == Vectors::Avx2) {
        auto plan = PlanFor(n, m, kernel, radius, geometry, 8, rounding);
        if (plan->Grouped)
            return {plan, Vectors::Avx2};
        vectors = Vectors::Sse2;
    }
    auto plan = PlanFor(n, m, kernel, radius, geometry, vectors == Vectors::Sse2 ? 4 : 1, rounding);
    return {plan, plan->Grouped ? vectors : Vectors::None};
}

// The horizontal pass, one source row at a time.
class HorizontalRows {
public:
    HorizontalRows(SourceRows& source, AcrossPlan across) : source_(source), across_(std::move(across))
    {
#if VIGNAR_RESAMPLE_SSE2
        if (across_.Loop != Vectors::None)
            divisors_ = std::vector<LaneDivisor>(across_.Plan->Divisors.begin(), across_.Plan->Divisors.end());
#endif
    }

    void operator()(int y, std::uint8_t* dst)
    {
        const AxisPlan& plan = *across_.Plan;
#if VIGNAR_RESAMPLE_AVX2
        if (across_.Loop == Vectors::Avx2)
            return HorizontalRowAvx2(source_.Row(y), dst, plan, divisors_);
#endif
#if VIGNAR_RESAMPLE_SSE2
        if (across_.Loop == Vectors::Sse2)
            return HorizontalRowSse2(source_.Row(y), dst, plan, divisors_);
#endif
        HorizontalRowPortable(source_.Row(y), dst, plan);
    }

private:
    SourceRows& source_;
    AcrossPlan across_;
#if VIGNAR_RESAMPLE_SSE2
    std::vector<LaneDivisor> divisors_;
#endif
};

// The vertical pass, one target row at a time.
class VerticalRows {
public:
    VerticalRows(const AxisPlan& plan, bool fast, std::ptrdiff_t rowBytes)
        : plan_(plan), fast_(fast), totals_(fast ? 0 : std::size_t(rowBytes))
    {
    }

    void operator()(const PixelRows& rows, int y, std::uint8_t* dst)
    {
#if VIGNAR_RESAMPLE_SSE2
        if (fast_)
            return VerticalRowSse2(rows, plan_, y, pairs_, dst);
#endif
        VerticalRowPortable(rows, plan_, y, totals_, dst);
    }

private:
    const AxisPlan& plan_;
    bool fast_;
    std::vector<std::int32_t> totals_;
#if VIGNAR_RESAMPLE_SSE2
    std::vector<WeightPair> pairs_;
#endif
};

void CheckSize(int width, int height)
{
    if (qint64(width) * height > MaxPicturePixels)
        throw EImageError(QStringLiteral("Picture too large to resample: %1 x %2").arg(width).arg(height));
}

// The alpha of a picture as an opaque grey picture, alpha in blue, green and red.
QImage AlphaPlane(const QImage& argb)
{
    QImage plane(argb.size(), QImage::Format_RGB32);
    if (plane.isNull())
        throw EImageError(QStringLiteral("Not enough memory for a %1 x %2 picture").arg(argb.width()).arg(argb.height()));
    for (int y = 0; y < argb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(plane.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(in[x]);
            out[x] = qRgb(a, a, a);
        }
    }
    return plane;
}

// Premultiplied colour and alpha, resampled apart, back together as straight
// alpha. A kernel that overshoots may leave a channel above its alpha: it is
// held at the alpha.
QImage JoinAlpha(QImage colour, const QImage& alpha)
{
    for (int y = 0; y < colour.height(); ++y) {
        auto* c = reinterpret_cast<QRgb*>(colour.scanLine(y));
        const auto* a = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
        for (int x = 0; x < colour.width(); ++x) {
            const int al = qBlue(a[x]);
            c[x] = qRgba(std::min(qRed(c[x]), al), std::min(qGreen(c[x]), al), std::min(qBlue(c[x]), al), al);
        }
    }
    colour.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return colour.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

QImage ResampleImage(const QImage& source, int newWidth, int newHeight, FilterKernel kernel, float radius,
                     ResamplePath path, ResampleGeometry geometry, ResampleRounding rounding)
{
    if (source.isNull() || newWidth <= 0 || newHeight <= 0)
        return {};
    if (source.hasAlphaChannel()) {
        // Premultiplied, so that transparent pixels lend no colour to their
        // neighbours (no dark or light fringes). Opaque pictures never come here.
        QImage colour = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        colour.reinterpretAsFormat(QImage::Format_RGB32);
        return JoinAlpha(ResampleImage(colour, newWidth, newHeight, kernel, radius, path, geometry, rounding),
                         ResampleImage(AlphaPlane(source), newWidth, newHeight, kernel, radius, path, geometry,
                                       rounding));
    }
    const Vectors vectors = VectorsFor(path);
    SourceRows pixels(source, vectors);
    const int sw = pixels.Width();
    const int sh = pixels.Height();
    CheckSize(newWidth, newHeight);
    CheckSize(newWidth, sh);

    const bool fast = vectors != Vectors::None;
    const AcrossPlan across = PlanAcross(sw, newWidth, kernel, radius, geometry, rounding, vectors);
    const auto down = PlanFor(sh, newHeight, kernel, radius, geometry, fast ? 2 : 1, rounding);

    QImage target(newWidth, newHeight, QImage::Format_RGB32);
    if (target.isNull())
        throw EImageError(QStringLiteral("Not enough memory for a %1 x %2 picture").arg(newWidth).arg(newHeight));
    HorizontalRows makeRow(pixels, across);
    PixelRows rows(newWidth, RowsHeld(*down, sh));
    VerticalRows makeTargetRow(*down, fast && down->Grouped, rows.RowBytes());
    for (int y = 0; y < newHeight; ++y) {
        rows.Hold(down->First[y], down->First[y] + down->Taps[y], makeRow);
        makeTargetRow(rows, y, target.scanLine(y));
    }
    return target;
}

void Resample(unsigned newWidth, unsigned newHeight, FilterKernel kernel, float radius, TPicture& source,
              TBitmap& target)
{
    if (source.Empty())
        return;
    // The work copy shares the source's pixels. A 24-bit one is not converted here:
    // the horizontal pass widens its rows as it reads them, which gives the same
    // bytes without a second copy of the picture.
    TBitmap scratch;
    scratch.Assign(&source);

    const int width = int(std::min<unsigned>(newWidth, INT_MAX));
    const int height = int(std::min<unsigned>(newHeight, INT_MAX));
    target.ReleasePixels();
    target.SetPixelFormat(TPixelFormat::pf32bit);
    target.SetSize(width, height);
    if (target.Empty())
        return;
    target.SetImage(ResampleImage(std::as_const(scratch.Image()), width, height, kernel, radius));
}
