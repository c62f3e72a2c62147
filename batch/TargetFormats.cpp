/*
 * Maps a stored format number to its table row and builds the picture to write from that row's
 * kind, save options applied.
 */
#include "batch/TargetFormats.h"

#include "imaging/ops/PictureOps.h"
#include "imaging/core/Picture.h"
#include "imaging/formats/PictureFactory.h"
#include "imaging/formats/SaveOptions.h"

const TTargetFormat& TargetFormat(int format)
{
    // -1 and 6 both give row 0.
    const bool inTable = format >= 0 && format < int(TargetFormats.size());
    return TargetFormats[inTable ? std::size_t(format) : 0];
}

std::unique_ptr<TPicture> CreateTargetPicture(int format, const TSaveOptions& options)
{
    auto picture = CreatePicture(TargetFormat(format).Kind);
    ApplySaveOptions(*picture, options);
    return picture;
}
