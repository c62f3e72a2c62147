/*
 * Reads a file's picture at the size a pane needs, and reads it again when the pane outgrows a
 * reduced JPEG. Load keeps the file name, full size and scale, which CoverBox compares with the
 * new box.
 */
#include "app/PreviewPicture.h"

#include "imaging/formats/JpegImage.h"
#include "imaging/formats/FormatDetect.h"
#include "imaging/core/Picture.h"

void TPreviewPicture::Load(const QString& fileName, QSize box)
{
    // Dropped first, so a load that throws leaves no picture, while the remaining fields still
    // describe the previous one.
    picture_.reset();
    const ImageKind announced = KindOfExtension(fileName);
    if (announced == ikUnknown)
        throw EImageError("Unsupported format");
    TLoadOptions options = Options;
    options.BoxWidth = box.width();
    options.BoxHeight = box.height();
    options.AcceptDamaged = true;
    options.KeepAlpha = true;  // shown over a checkerboard
    TLoadedPicture loaded = LoadPictureForBox(fileName, options);
    // The reader of the extension's format would not have read another one.
    if (loaded.Kind != announced)
        throw EReadError("The content does not match the file name's extension");
    fileName_ = fileName;
    fullSize_ = loaded.FullSize;
    scale_ = loaded.JpegScale;
    damage_ = loaded.Damage;
    picture_ = std::move(loaded.Picture);
}

void TPreviewPicture::CoverBox(QSize box)
{
    if (!picture_ || scale_ == 0)
        return;
    // A larger scale means a smaller decode: at scale 3, a box that needs 2 causes a reload, one
    // that needs 3 does not.
    if (ChooseJpegScale(fullSize_.width(), fullSize_.height(), box.width(), box.height()) < scale_)
        Load(fileName_, box);
}
