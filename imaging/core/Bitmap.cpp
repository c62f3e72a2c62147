/*
 * Keeps a size, a pixel format and a QImage that comes into being only when the pixels are asked
 * for. SetSize drops the image, and Image() allocates it in black at the stored size; SaveToBytes
 * and Draw go through Image(), so they can allocate too. SetImage takes size and format from the
 * image it is given, and LoadFromFile ends there.
 */
#include "imaging/core/Bitmap.h"

#include "imaging/formats/BmpCodec.h"
#include "imaging/core/PixelFormats.h"
#include "base/SafeWrite.h"

#include <QPainter>

TBitmap::TBitmap(int width, int height, TPixelFormat format)
    : width_(width), height_(height), format_(format)
{
}

QImage::Format TBitmap::QtFormat(TPixelFormat format)
{
    return format == TPixelFormat::pf32bit ? QImage::Format_RGB32 : QImage::Format_BGR888;
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    // A 32-bit bitmap asked for 32 bits stops here, so an ARGB32 image keeps its alpha.
    if (format == format_)
        return;
    format_ = format;
    if (!image_.isNull())
        image_ = format == TPixelFormat::pf32bit ? ToRGB32(image_) : ToBGR888(image_);
}

void TBitmap::SetSize(int width, int height)
{
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    image_ = QImage();
}

QImage& TBitmap::Image()
{
    // An empty bitmap skips the allocation and hands back the null image without an exception.
    if (image_.isNull() && !Empty()) {
        CheckPictureSize(width_, height_);
        image_ = QImage(width_, height_, QtFormat(format_));
        if (image_.isNull())
            throw EImageError(QStringLiteral("Not enough memory for a %1 x %2 picture").arg(width_).arg(height_));
        image_.fill(Qt::black);
    }
    return image_;
}

void TBitmap::SetImage(const QImage& image)
{
    if (image.format() == QImage::Format_BGR888) {
        image_ = image;
        format_ = TPixelFormat::pf24bit;
    } else if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32) {
        // ARGB32 only from a reader asked to keep transparency.
        image_ = image;
        format_ = TPixelFormat::pf32bit;
    } else {
        // A null image also lands here: ToRGB32 returns it as it is, and the bitmap becomes 0 x 0
        // at 32 bits.
        image_ = ToRGB32(image);
        format_ = TPixelFormat::pf32bit;
    }
    width_ = image_.width();
    height_ = image_.height();
}

void TBitmap::Assign(TPicture* source)
{
    if (source == this)
        return;
    if (!source) {
        SetSize(0, 0);
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
        width_ = bitmap->width_;
        height_ = bitmap->height_;
        format_ = bitmap->format_;
        // QImage shares its data until one side writes. A source without pixels passes on just its
        // size and format.
        image_ = bitmap->image_;
        return;
    }
    TPicture::Assign(source);
}

void TBitmap::LoadFromFile(const QString& fileName)
{
    SetImage(DecodeBmp(ReadWholeFile(fileName)));
}

QByteArray TBitmap::SaveToBytes()
{
    return EncodeBmp(Image());
}

void TBitmap::Draw(QPainter& canvas, const QRect& rect)
{
    if (!Empty())
        canvas.drawImage(rect, Image());
}
