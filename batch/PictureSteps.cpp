#include "PictureSteps.h"

#include "DOzid.h"
#include "FoncForImages.h"
#include "ImageType.h"
#include "Picture.h"

#include <exception>

namespace {

// Large photographs are never decoded whole to make small pictures.
void ChooseReducedDecoding(TPicture& picture, int boxWidth, int boxHeight)
{
    if (auto* jpeg = dynamic_cast<TIJpeg*>(&picture)) {
        // A JPEG whose header could not be read loads as 0 x 0: it failed to load.
        if (jpeg->Width() <= 0 || jpeg->Height() <= 0)
            throw EReadError("Error reading JPEG");
        jpeg->SetScale(ChooseJpegScale(jpeg->Width(), jpeg->Height(), boxWidth, boxHeight));
    }
}

// The picture is decoded once, right away: no need to hold the file's bytes.
void ReadOnDecode(TPicture& picture)
{
    if (auto* jpeg = dynamic_cast<TIJpeg*>(&picture))
        jpeg->ReadOnDecode = true;
}

}  // namespace

TSource LoadSource(const QString& fileName, int boxWidth, int boxHeight)
{
    TSource source;
    source.Picture = CreatePicture(DetectImageKind(fileName));
    if (!source.Picture) {
        source.SkipReason = QStringLiteral("Unsupported format");
        return source;
    }
    try {
        ReadOnDecode(*source.Picture);
        source.Picture->LoadFromFile(fileName);
        ChooseReducedDecoding(*source.Picture, boxWidth, boxHeight);
    } catch (const EDamagedPicture&) {
        throw;  // a picture of a known kind gone bad: that file fails
    } catch (const std::exception& e) {
        source.Picture.reset();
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
