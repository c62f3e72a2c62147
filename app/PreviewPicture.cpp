#include "PreviewPicture.h"

#include "DOzid.h"
#include "ImageType.h"
#include "Picture.h"

#include <stdexcept>

void TPreviewPicture::Load(const QString& fileName, QSize box)
{
    picture_.reset();
    std::unique_ptr<TPicture> picture = CreatePictureForFile(fileName);
    if (!picture)
        throw EImageError("Unsupported format");
    picture->LoadFromFile(fileName);
    fileName_ = fileName;
    fullSize_ = QSize(picture->Width(), picture->Height());
    scale_ = 0;
    if (auto* jpeg = dynamic_cast<TIJpeg*>(picture.get())) {
        scale_ = ChooseJpegScale(fullSize_.width(), fullSize_.height(), box.width(), box.height());
        jpeg->SetScale(scale_);
        // Kept decoded: the pane is redrawn from it at every splitter step.
        jpeg->SetFreeAfterDraw(false);
    }
    picture_ = std::move(picture);
}

void TPreviewPicture::CoverBox(QSize box)
{
    if (!picture_ || scale_ == 0)
        return;
    if (ChooseJpegScale(fullSize_.width(), fullSize_.height(), box.width(), box.height()) < scale_)
        Load(fileName_, box);
}
