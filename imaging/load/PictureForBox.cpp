#include "imaging/load/PictureForBox.h"

#include "imaging/formats/BmpCodec.h"
#include "imaging/load/BoxDecoders.h"
#include "imaging/colour/ColourProfile.h"
#include "imaging/formats/JpegImage.h"
#include "imaging/formats/GifCodec.h"
#include "imaging/formats/JpegCodec.h"
#include "imaging/metadata/Orientation.h"
#include "imaging/core/Picture.h"
#include "imaging/formats/PngCodec.h"
#include "base/SafeWrite.h"

namespace {

// What a reader hands over before the common steps.
struct TDecoded {
    QImage Image;
    QSize FullSize;  // as stored
    int Orientation = 1;
    bool RawCmyk = false;
    bool InvertedCmyk = false;
};

// The reduction is chosen on the upright picture: a turned photo's box is
// turned for the stored pixels.
int ScaleForBox(const JpegDecodeExtras& extras, int orientation, const TLoadOptions& options)
{
    const QSize box = UprightSize(QSize(options.BoxWidth, options.BoxHeight), orientation);
    if (box.isEmpty())
        return 0;  // the full size asked for
    return ChooseJpegScale(extras.Header.Width, extras.Header.Height, box.width(), box.height());
}

TDecoded DecodeJpeg(const QString& fileName, const TLoadOptions& options, TLoadedPicture& result)
{
    TDecoded decoded;
    JpegDecodeExtras extras;
    extras.AcceptDamaged = options.AcceptDamaged;
    auto chooseScale = [&](const JpegDecodeExtras& found) {
        decoded.Orientation = ExifOrientation(found.Exif);
        const int orientation = options.AutoRotate ? decoded.Orientation : 1;
        result.JpegScale = ScaleForBox(found, orientation, options);
        return result.JpegScale;
    };
    // Read as it is decoded: the compressed bytes are never all in memory.
    decoded.Image = JpegDecode(JpegSource{nullptr, fileName}, chooseScale, extras, options.ReadMetadata);
    decoded.FullSize = QSize(extras.Header.Width, extras.Header.Height);
    decoded.RawCmyk = extras.RawCmyk;
    decoded.InvertedCmyk = extras.InvertedCmyk;
    result.JpegComment = extras.Header.Comment;
    result.Damage = extras.Damage;
    result.Metadata = TPictureMetadata{extras.Exif, extras.Xmp, extras.Iptc, extras.Icc};
    return decoded;
}

// WebP, HEIF and TIFF pick their cheapest covering version themselves, and
// say how it still turns.
TDecoded DecodeForTheBox(ImageKind kind, const QByteArray& data, const TLoadOptions& options,
                         TLoadedPicture& result)
{
    TDecodedPicture picture = DecodeForBox(kind, data, options.BoxWidth, options.BoxHeight);
    TDecoded decoded;
    decoded.Image = options.KeepAlpha || picture.RawCmyk ? picture.Image : OverWhite(picture.Image);
    decoded.FullSize = picture.FullSize;
    decoded.Orientation = picture.Orientation;
    decoded.RawCmyk = picture.RawCmyk;
    result.Metadata.Exif = picture.Exif;
    result.Metadata.Xmp = picture.Xmp;
    result.Metadata.IccProfile = picture.IccProfile;
    return decoded;
}

TDecoded DecodeWhole(ImageKind kind, const QString& fileName, const TLoadOptions& options, TLoadedPicture& result)
{
    QByteArray data = ReadWholeFile(fileName);
    if (DecodesForBox(kind))
        return DecodeForTheBox(kind, data, options, result);
    TDecoded decoded;
    if (kind == ikPng) {
        decoded.Image = DecodePng(std::move(data), options.KeepAlpha, &result.Metadata);
        decoded.Orientation = ExifOrientation(result.Metadata.Exif);
    } else if (kind == ikGif) {
        decoded.Image = DecodeGif(data, options.KeepAlpha, options.AcceptDamaged ? &result.Damage : nullptr);
    } else {
        decoded.Image = DecodeBmp(data, options.KeepAlpha);
    }
    decoded.FullSize = decoded.Image.size();
    return decoded;
}

// A raw CMYK picture goes through its profile whatever the options: its
// pixels are not RGB, and the profile no longer describes what comes out.
// An unusable profile gives the plain mix of the same inks.
void ConvertCmyk(TDecoded& decoded, TLoadedPicture& result)
{
    QImage converted = CmykToSrgb(decoded.Image, decoded.InvertedCmyk, result.Metadata.IccProfile);
    decoded.Image = converted.isNull() ? PlainCmykToRgb(decoded.Image, decoded.InvertedCmyk) : converted;
    result.Metadata.IccProfile.clear();
}

void ConvertColours(TDecoded& decoded, const TLoadOptions& options, TLoadedPicture& result)
{
    if (decoded.RawCmyk)
        ConvertCmyk(decoded, result);
    else if (options.ConvertToSrgb && !result.Metadata.IccProfile.isEmpty()) {
        // Converted, or unusable and so taken as sRGB: either way the pixels
        // are sRGB now, and a writer must not tag them with the old profile.
        ConvertToSrgb(decoded.Image, result.Metadata.IccProfile);
        result.Metadata.IccProfile.clear();
    }
}

}  // namespace

TLoadedPicture LoadPictureForBox(const QString& fileName, const TLoadOptions& options)
{
    TLoadedPicture result;
    result.Kind = DetectImageKind(fileName);
    if (result.Kind == ikUnknown)
        throw EReadError("Unsupported format");
    TDecoded decoded = result.Kind == ikJpeg ? DecodeJpeg(fileName, options, result)
                                             : DecodeWhole(result.Kind, fileName, options, result);
    if (decoded.Image.isNull() || decoded.FullSize.isEmpty())
        throw EReadError("The picture has no size");
    result.Orientation = decoded.Orientation;
    const int orientation = options.AutoRotate ? decoded.Orientation : 1;
    // Both on the reduced picture: a few hundred thousand pixels at most for a box.
    decoded.Image = ApplyOrientation(decoded.Image, orientation);
    ConvertColours(decoded, options, result);
    result.FullSize = UprightSize(decoded.FullSize, orientation);
    result.HasAlpha = decoded.Image.hasAlphaChannel();
    result.Picture = std::make_unique<TBitmap>();
    result.Picture->SetImage(decoded.Image);
    if (!options.ReadMetadata) {
        // The profile stays for a caller that embeds it instead of converting.
        const QByteArray profile = result.Metadata.IccProfile;
        result.Metadata = TPictureMetadata();
        result.Metadata.IccProfile = profile;
    }
    return result;
}
