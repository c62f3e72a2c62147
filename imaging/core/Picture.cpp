/*
 * Holds the size checks for readers and the default assignment, in which the target's Assign calls
 * the source's AssignTo, and a source that cannot hand itself over raises the error through the
 * target.
 */
#include "imaging/core/Picture.h"

#include "base/SafeWrite.h"

void CheckPictureSize(qint64 width, qint64 height)
{
    // Sizes of zero or less pass, so callers refuse them on their own.
    if (width > 0 && height > 0 && width * height > MaxPicturePixels)
        throw EReadError(QStringLiteral("Picture too large: %1 x %2 pixels (at most %3 pixels are read)")
                             .arg(width).arg(height).arg(MaxPicturePixels));
}

void CheckDataPaintsPicture(qint64 width, qint64 height, qint64 paintedPixels)
{
    const qint64 pixels = width * height;
    // A 4096 x 4096 picture has 16777216 pixels, so its data must paint at least 262144.
    if (pixels > FreeBackgroundPixels && paintedPixels < pixels / BackgroundShare)
        throw EReadError(QStringLiteral("Picture too large for its data: %1 x %2 pixels, %3 of them in the data")
                             .arg(width).arg(height).arg(paintedPixels));
}

void TPicture::Assign(TPicture* source)
{
    if (!source)
        AssignError(nullptr);
    source->AssignTo(*this);
}

void TPicture::AssignTo(TPicture& dest)
{
    dest.AssignError(this);
}

void TPicture::AssignError(const TPicture* source) const
{
    const char* sourceName = source ? source->ClassName() : "nil";
    throw EAssignError(std::string("Cannot assign a ") + sourceName + " to a " + ClassName());
}

void TPicture::SaveToFile(const QString& fileName)
{
    // The content is encoded in full before writing starts, so an encoder's exception leaves the
    // target file alone.
    WriteFileSafely(fileName, SaveToBytes());
}
