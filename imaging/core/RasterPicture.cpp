/*
 * Moves pixels between image_, the format's codec and a bitmap. Loading decodes the whole file,
 * both ways of saving check for an empty picture before they encode, and assignment shares the
 * QImage.
 */
#include "imaging/core/RasterPicture.h"

#include "imaging/core/Bitmap.h"
#include "base/SafeWrite.h"

#include <QPainter>
#include <utility>

void TRasterPicture::AssignTo(TPicture& dest)
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(&dest)) {
        // Assign(nullptr) empties the bitmap but keeps its pixel format, which SetImage with a
        // null image would set to 32 bits.
        if (Empty())
            bitmap->Assign(nullptr);
        else
            bitmap->SetImage(image_);
        return;
    }
    TPicture::AssignTo(dest);
}

bool TRasterPicture::AssignFromBitmap(TPicture* source)
{
    if (source == this)
        return true;
    if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
        // Image() gives black pixels when the bitmap has a size but no pixels yet.
        image_ = bitmap->Empty() ? QImage() : bitmap->Image();
        return true;
    }
    // The types must match exactly; a class derived from this one is turned down.
    if (source && typeid(*source) == typeid(*this)) {
        image_ = static_cast<TRasterPicture*>(source)->image_;
        return true;
    }
    return false;
}

void TRasterPicture::LoadFromFile(const QString& fileName)
{
    image_ = Decode(ReadWholeFile(fileName));
}

void TRasterPicture::CheckSavable() const
{
    if (Empty())
        throw EWriteError(QStringLiteral("Cannot save an empty %1").arg(ClassName()));
}

QByteArray TRasterPicture::SaveToBytes()
{
    CheckSavable();
    return Encode(image_);
}

void TRasterPicture::SaveToFileAndEmpty(const QString& fileName)
{
    CheckSavable();
    // image_ is null before Encode starts, so the encoder may hold the last reference to the
    // pixels. If encoding or writing throws, the picture stays empty.
    WriteFileSafely(fileName, Encode(std::exchange(image_, QImage())));
}

void TRasterPicture::Draw(QPainter& canvas, const QRect& rect)
{
    if (!Empty())
        canvas.drawImage(rect, image_);
}
