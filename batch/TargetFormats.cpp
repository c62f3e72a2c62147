#include "TargetFormats.h"

#include "DOzid.h"
#include "PngImage.h"
#include "SaveOptions.h"

#include <algorithm>

const TTargetFormat& TargetFormat(int format)
{
    const bool inTable = format >= 0 && format < int(TargetFormats.size());
    return TargetFormats[inTable ? std::size_t(format) : 0];
}

std::unique_ptr<TPicture> CreateTargetPicture(int format, const TSaveOptions& options)
{
    auto picture = CreatePicture(TargetFormat(format).Kind);
    if (auto* jpeg = dynamic_cast<TIJpeg*>(picture.get())) {
        jpeg->Quality = std::uint8_t(std::clamp(options.JpgQuality, 0, 100));
        jpeg->Progressive = options.JpgPEncoding;
    } else if (auto* png = dynamic_cast<TPNGImage*>(picture.get())) {
        png->Interlaced = options.PNGEntrlaced;
    }
    return picture;
}
