#include "gallery/GalleryRenditions.h"

#include "base/SafeWrite.h"
#include "gallery/PictureColour.h"
#include "gallery/PictureFacts.h"
#include "imaging/core/Bitmap.h"
#include "imaging/formats/PictureFactory.h"
#include "imaging/load/PictureForBox.h"
#include "imaging/ops/PictureOps.h"

#include <algorithm>

namespace {
constexpr int kLanczos3 = 6;

ImageKind KindOf(TGalleryFormat format)
{
    switch (format) {
    case TGalleryFormat::Avif: return ikAvif;
    case TGalleryFormat::Webp: return ikWebp;
    case TGalleryFormat::Jpeg: return ikJpeg;
    case TGalleryFormat::Png: return ikPng;
    }
    return ikUnknown;
}

TLoadOptions LoadFor(const TGalleryPictureOptions& options, int largestWidth)
{
    TLoadOptions load;
    // Covering the width is all that counts: the height of the box is a pixel.
    load.BoxWidth = largestWidth;
    load.BoxHeight = largestWidth > 0 ? 1 : 0;
    load.AutoRotate = options.AutoRotate;
    load.ConvertToSrgb = !options.Save.KeepProfile;
    load.KeepAlpha = true;
    load.ReadMetadata = true;
    return load;
}

// The source decoded once: reduced where the ladder allows, whole when a
// reduced decode came out narrower than the ladder's top (a reader that
// cannot reduce by the upright width).
TLoadedPicture DecodeOnce(const QString& sourceFile, const TGalleryPictureOptions& options)
{
    const std::vector<int>& widths = options.Renditions.Widths;
    const int largest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
    TLoadedPicture loaded = LoadPictureForBox(sourceFile, LoadFor(options, largest));
    const int needed = std::min(largest, loaded.FullSize.width());
    if (loaded.Picture->Width() < needed)
        loaded = LoadPictureForBox(sourceFile, LoadFor(options, 0));
    return loaded;
}

void Encode(TBitmap& pixels, TGalleryFormat format, const TGalleryPictureOptions& options,
            const TPictureMetadata& metadata, const QString& path)
{
    const auto picture = CreatePicture(KindOf(format));
    picture->Assign(&pixels);
    ApplySaveOptions(*picture, options.Save);
    picture->SetMetadata(MetadataToWrite(metadata, options.Save.MetadataRules()));
    picture->SaveToFile(path);
}
}  // namespace

QString TGalleryPictureOptions::Key() const
{
    const TSaveOptions& s = Save;
    return QStringLiteral("widths=%1;formats=%2;jpeg=%3%4;png=%5;webp=%6%7;avif=%8/%9;meta=%10%11%12;rotate=%13")
        .arg(GalleryWidthsText(Renditions.Widths), GalleryFormatsText(Renditions.Formats))
        .arg(s.JpgQuality)
        .arg(s.JpgPEncoding ? "p" : "")
        .arg(s.PNGEntrlaced ? 1 : 0)
        .arg(s.WebpQuality)
        .arg(s.WebpLossless ? "l" : "")
        .arg(s.AvifQuality)
        .arg(s.AvifSpeed)
        .arg(int(s.Metadata))
        .arg(s.KeepLocation ? "g" : "")
        .arg(s.KeepProfile ? "i" : "")
        .arg(AutoRotate ? 1 : 0);
}

TRenditions MakeRenditions(const QString& sourceFile, const QString& slug, const TGalleryPictureOptions& options,
                           const QString& folder)
{
    TLoadedPicture loaded = DecodeOnce(sourceFile, options);
    TRenditions result;
    result.Upright = loaded.FullSize;
    result.Plan = PlanRenditions(loaded.FullSize, options.Renditions, slug);
    result.Caption = MakeCaption(CaptionSourcesOf(loaded.Metadata));
    result.Taken = DateTakenOf(loaded.Metadata);
    result.JpegScale = loaded.JpegScale;
    TBitmap& decoded = *loaded.Picture;
    // Each width from the decode itself, never from a smaller rendition; the
    // smallest gives the cell's colour.
    for (auto width = result.Plan.Widths.rbegin(); width != result.Plan.Widths.rend(); ++width) {
        const int height = RenditionHeight(loaded.FullSize, *width);
        TBitmap scaled;
        const bool asDecoded = decoded.Width() == *width && decoded.Height() == height;
        if (!asDecoded)
            ResizeToSize(decoded, scaled, *width, height, kLanczos3, false);
        TBitmap& pixels = asDecoded ? decoded : scaled;
        for (TGalleryFormat format : result.Plan.Formats)
            Encode(pixels, format, options, loaded.Metadata, folder + QLatin1Char('/') +
                                                                 result.Plan.Output(format, *width).FileName);
        if (*width == result.Plan.Widths.front())
            result.Colour = DominantColour(pixels.Image());
    }
    for (const TRendition& output : result.Plan.Outputs)
        result.Files << output.FileName;
    return result;
}
