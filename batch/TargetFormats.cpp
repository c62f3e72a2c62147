#include "batch/TargetFormats.h"

#include "imaging/FoncForImages.h"
#include "imaging/Picture.h"
#include "imaging/SaveOptions.h"

const TTargetFormat& TargetFormat(int format)
{
    const bool inTable = format >= 0 && format < int(TargetFormats.size());
    return TargetFormats[inTable ? std::size_t(format) : 0];
}

std::unique_ptr<TPicture> CreateTargetPicture(int format, const TSaveOptions& options)
{
    auto picture = CreatePicture(TargetFormat(format).Kind);
    ApplySaveOptions(*picture, options);
    return picture;
}
