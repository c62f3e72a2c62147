/*
 * Converts pixels to sRGB with the picture's own ICC profile through Little CMS, turns CMYK into
 * RGB by plain arithmetic when no profile is involved, and builds profile bytes from colour
 * primaries. ConvertToSrgb and CmykToSrgb both ask one process-wide, mutex-guarded cache for a
 * transform and run it row by row. A profile that yields no transform is reported by false or a
 * null image, while a failed allocation of the output raises EImageError.
 */
#include "imaging/colour/ColourProfile.h"

#include "imaging/core/CDeleter.h"
#include "imaging/core/Picture.h"

#include <lcms2.h>

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace {

using TransformDeleter = CDeleter<cmsDeleteTransform>;
using Transform = std::shared_ptr<void>;

// A folder of photos from one camera has one profile: one transform is built
// and shared. Few distinct profiles are ever seen; the cache is emptied if a
// strange folder brings many.
constexpr std::size_t MaxCachedTransforms = 32;

class TransformCache {
public:
    // The transform from Profile (of colour space Space) into sRGB between the
    // two pixel layouts; null when none can be made.
    Transform Find(const QByteArray& profile, cmsColorSpaceSignature space, cmsUInt32Number in, cmsUInt32Number out)
    {
        // The colour space can stay out of the key because the input layout implies it: the BGR
        // layouts come with RGB profiles, the CMYK ones with CMYK profiles.
        const Key key{profile, in, out};
        // Held while Make runs too, so two threads never build the same transform twice.
        const std::lock_guard lock(mutex_);
        if (const auto found = cache_.find(key); found != cache_.end())
            return found->second;
        // Clearing drops only the cache's references; a transform still running in another thread
        // lives on through its caller's shared pointer.
        if (cache_.size() >= MaxCachedTransforms)
            cache_.clear();
        // A null result is stored as well, so an unusable profile is not parsed again for each
        // picture.
        return cache_[key] = Make(profile, space, in, out);
    }

private:
    using Key = std::tuple<QByteArray, cmsUInt32Number, cmsUInt32Number>;

    static Transform Make(const QByteArray& profile, cmsColorSpaceSignature space, cmsUInt32Number in,
                          cmsUInt32Number out)
    {
        cmsHPROFILE source = cmsOpenProfileFromMem(profile.constData(), static_cast<cmsUInt32Number>(profile.size()));
        if (!source)
            return {};
        Transform transform;
        // A profile of another colour space, such as a grey one in an RGB picture, would not fit
        // the pixel layout.
        if (cmsGetColorSpace(source) == space) {
            cmsHPROFILE srgb = cmsCreate_sRGBProfile();
            // Without this flag lcms leaves the extra byte of the output pixels unwritten.
            const cmsUInt32Number flags = T_EXTRA(in) ? cmsFLAGS_COPY_ALPHA : 0;
            if (void* made = cmsCreateTransform(source, in, srgb, out, INTENT_PERCEPTUAL, flags))
                transform = Transform(made, TransformDeleter());
            cmsCloseProfile(srgb);
        }
        // The finished transform no longer needs either profile.
        cmsCloseProfile(source);
        return transform;
    }

    std::mutex mutex_;
    std::map<Key, Transform> cache_;
};

TransformCache& Cache()
{
    static TransformCache cache;
    return cache;
}

void Run(void* transform, const QImage& in, QImage& out)
{
    // One call per row, since QImage pads rows to 4 bytes: 5 BGR pixels take 15 bytes of a 16-byte
    // row.
    for (int y = 0; y < in.height(); ++y)
        cmsDoTransform(transform, in.constScanLine(y), out.scanLine(y), static_cast<cmsUInt32Number>(in.width()));
}

}  // namespace

bool ConvertToSrgb(QImage& image, const QByteArray& profile)
{
    const QImage::Format format = image.format();
    if (profile.isEmpty() || image.isNull()
        || (format != QImage::Format_BGR888 && format != QImage::Format_RGB32 && format != QImage::Format_ARGB32))
        return false;
    // Qt's 32-bit pixels lie in memory as blue, green, red, alpha.
    const cmsUInt32Number layout = format == QImage::Format_BGR888 ? TYPE_BGR_8 : TYPE_BGRA_8;
    const Transform transform = Cache().Find(profile, cmsSigRgbData, layout, layout);
    if (!transform)
        return false;
    // Converts in place, which works because input and output share one layout.
    Run(transform.get(), image, image);
    return true;
}

QImage PlainCmykToRgb(const QImage& cmyk, bool inverted)
{
    QImage out(cmyk.size(), QImage::Format_RGB32);
    if (out.isNull())
        throw EImageError(QStringLiteral("Not enough memory for a %1 x %2 picture").arg(cmyk.width()).arg(cmyk.height()));
    for (int y = 0; y < cmyk.height(); ++y) {
        const uchar* in = cmyk.constScanLine(y);
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < cmyk.width(); ++x, in += 4) {
            // What is left of white under each ink, rounded as libjpeg's own conversion rounds.
            const auto left = [&](int i) { return inverted ? int(in[i]) : 255 - in[i]; };
            // Adding 127 rounds to nearest: 200 left of cyan and 128 of black give 25727 / 255 =
            // 100.
            const auto mix = [&](int i) { return (left(i) * left(3) + 127) / 255; };
            row[x] = qRgb(mix(0), mix(1), mix(2));
        }
    }
    return out;
}

QImage CmykToSrgb(const QImage& cmyk, bool inverted, const QByteArray& profile)
{
    const Transform transform =
        Cache().Find(profile, cmsSigCmykData, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, TYPE_BGR_8);
    if (!transform || cmyk.isNull())
        return {};
    QImage out(cmyk.size(), QImage::Format_BGR888);
    if (out.isNull())
        throw EImageError(QStringLiteral("Not enough memory for a %1 x %2 picture").arg(cmyk.width()).arg(cmyk.height()));
    Run(transform.get(), cmyk, out);
    return out;
}

QByteArray ProfileOfPrimaries(const TPrimaries& p)
{
    const cmsCIExyY white{p.White.X, p.White.Y, 1.0};
    const cmsCIExyYTRIPLE primaries{{p.Red.X, p.Red.Y, 1.0}, {p.Green.X, p.Green.Y, 1.0}, {p.Blue.X, p.Blue.Y, 1.0}};
    // Gamma, a, b, c, d of lcms's type 4 curve: cX below d, else (aX + b)^gamma, so 0.5 becomes
    // about 0.214.
    const cmsFloat64Number srgbCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    if (!curve)
        return {};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    QByteArray bytes;
    cmsUInt32Number size = 0;
    // The first call only measures the size; the second fills the buffer.
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(qsizetype(size));
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}
