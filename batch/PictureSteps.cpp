#include "batch/PictureSteps.h"

#include "imaging/core/Bitmap.h"
#include "imaging/ops/PictureOps.h"
#include "imaging/core/Picture.h"

#include <exception>

TSource LoadSource(const QString& fileName, int boxWidth, int boxHeight, TLoadOptions options)
{
    options.BoxWidth = boxWidth;
    options.BoxHeight = boxHeight;
    TSource source;
    try {
        TLoadedPicture loaded = LoadPictureForBox(fileName, options);
        source.Kind = loaded.Kind;
        source.JpegScale = loaded.JpegScale;
        source.Metadata = std::move(loaded.Metadata);
        source.Picture = std::move(loaded.Picture);
    } catch (const EFOpenError&) {
        throw;  // a file that cannot be opened fails
    } catch (const EDamagedPicture&) {
        throw;  // and so does a picture whose data ends early or is corrupt
    } catch (const std::exception& e) {
        // Unknown or unreadable: the file is skipped, the run goes on.
        source.SkipReason = QString::fromStdString(e.what());
    }
    return source;
}

bool SwapBox(bool clever, int boxWidth, int boxHeight, int pictureWidth, int pictureHeight)
{
    if (!clever)
        return false;
    return (boxWidth > boxHeight && pictureHeight > pictureWidth)
           || (boxWidth < boxHeight && pictureHeight < pictureWidth);
}

void MakeThumbnail(TPicture& source, TPicture& target, int boxWidth, int boxHeight, bool clever, int method)
{
    if (SwapBox(clever, boxWidth, boxHeight, source.Width(), source.Height()))
        ResizeToBox(source, target, boxHeight, boxWidth, method);
    else
        ResizeToBox(source, target, boxWidth, boxHeight, method);
}
