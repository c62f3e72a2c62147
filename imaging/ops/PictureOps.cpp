/*
 * Checks requests, works out sizes and hands the pixel work and encoding to other units. Both
 * resize calls validate first, settle on one final size and pass it to ResizeTo, which either lets
 * the source draw itself or runs a filter kernel; the result is built in a separate bitmap and
 * assigned to Dest last. ConvertImage sends an animated GIF bound for WebP down its own path, and
 * takes other pictures through load, assign, options and save.
 */
#include "imaging/ops/PictureOps.h"

#include "imaging/core/Bitmap.h"
#include "imaging/formats/JpegImage.h"
#include "imaging/formats/PictureFactory.h"
#include "imaging/formats/GifAnimation.h"
#include "imaging/load/PictureForBox.h"
#include "imaging/resample/BoxFit.h"
#include "imaging/resample/Resample.h"
#include "base/SafeWrite.h"
#include "imaging/formats/SaveOptions.h"
#include "imaging/formats/WebpImage.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

namespace {

void CheckSource(const TPicture& source, int boxWidth, int boxHeight)
{
    // Must run before any fitting, which divides by the source's width and height.
    if (source.Width() <= 0 || source.Height() <= 0)
        throw EImageError(QStringLiteral("The picture has no size (%1 x %2)")
                              .arg(std::max(0, source.Width()))
                              .arg(std::max(0, source.Height())));
    if (boxWidth < 1 || boxHeight < 1)
        throw EImageError(QStringLiteral("Invalid size %1 x %2").arg(boxWidth).arg(boxHeight));
}

void CheckMethod(int method)
{
    // A method equal to FilterKernelCount is valid, because method 0 uses no kernel and the
    // kernels are shifted up by one.
    if (method < 0 || method > FilterKernelCount)
        throw EImageError(QStringLiteral("Unknown resize method %1").arg(method));
}

// The plain stretch: the source draws itself, nearest pixel, onto a scratch bitmap.
void Stretch(TPicture& source, TPicture& dest, QSize size)
{
    TBitmap scratch(size.width(), size.height(), TPixelFormat::pf32bit);
    const bool alpha = source.HasAlpha();
    if (alpha) {
        QImage clear(size, QImage::Format_ARGB32);
        if (clear.isNull())
            throw EImageError(QStringLiteral("Not enough memory for a %1 x %2 picture").arg(size.width()).arg(size.height()));
        // A new QImage's pixels are uninitialised, so whatever the source leaves undrawn would
        // otherwise show garbage.
        clear.fill(Qt::transparent);
        scratch.SetImage(clear);
    }
    {
        // The inner block ends the painter before Assign reads the bitmap; an image should not be
        // used while a painter is still active on it.
        QPainter canvas(&scratch.Image());
        if (alpha)
            canvas.setCompositionMode(QPainter::CompositionMode_Source);  // the pixels, alpha included
        source.Draw(canvas, QRect(QPoint(0, 0), size));
    }
    dest.Assign(&scratch);
}

void Filter(TPicture& source, TPicture& dest, QSize size, int kernel)
{
    TBitmap result;
    Resample(unsigned(size.width()), unsigned(size.height()), FilterKernel(kernel), KernelRadius[kernel], source,
             result);
    dest.Assign(&result);
}

// An animated GIF written as WebP keeps its frames and their timing; false
// for every other case, which takes the still path.
bool ConvertAnimation(const QString& sourceFile, const QString& destFile, ImageKind sourceKind, ImageKind kind,
                      const TSaveOptions* options)
{
    // Tested before the file is read, so other conversions do not pay for loading it here.
    if (sourceKind != ikGif || kind != ikWebp)
        return false;
    TGifFrames frames(ReadWholeFile(sourceFile));
    if (frames.Count() < 2)
        return false;
    // The encoder asks for frames through the callback, which uses the local frames object.
    // Nothing is written until encoding has returned, so an exception there leaves DestFile as it
    // was.
    const QByteArray bytes =
        EncodeAnimatedWebp(frames.Size(), [&](TAnimationFrame& frame) { return frames.Next(frame); },
                           options ? WebpOptionsOf(*options) : TWebpOptions());
    WriteFileSafely(destFile, bytes);
    return true;
}

void ResizeTo(TPicture& source, TPicture& dest, QSize size, int method)
{
    // Methods above 0 are one more than their kernel's index: method 6, Lanczos3, runs kernel 5.
    if (method == 0)
        Stretch(source, dest, size);
    else
        Filter(source, dest, size, method - 1);
}

}  // namespace

void ApplySaveOptions(TPicture& dest, const TSaveOptions& options)
{
    dest.TakeSaveOptions(options);
}

void ResizeToBox(TPicture& source, TPicture& dest, int maxWidth, int maxHeight, int method)
{
    CheckMethod(method);
    CheckSource(source, maxWidth, maxHeight);
    ResizeTo(source, dest, FitIntoBox(source.Width(), source.Height(), maxWidth, maxHeight), method);
}

void ResizeToSize(TPicture& source, TPicture& dest, int width, int height, int method, bool keepAspect)
{
    CheckMethod(method);
    CheckSource(source, width, height);
    const QSize size = keepAspect ? FitKeepingAspect(source.Width(), source.Height(), width, height)
                                  : QSize(width, height);
    ResizeTo(source, dest, size, method);
}

void ConvertImage(const QString& sourceFile, const QString& destFile, ImageKind kind, const TSaveOptions* options,
                  const TLoadOptions& load)
{
    if (!QFileInfo(sourceFile).isFile())
        throw EImageError("Source file doesn't exists");
    const ImageKind sourceKind = DetectImageKind(sourceFile);
    if (sourceKind == ikUnknown)
        throw EImageError("Unsupported format");
    // Created before the animation path is tried, so a format without a writer is refused before
    // any picture is decoded.
    auto dest = CreatePicture(kind);
    if (!dest)
        throw EImageError("Unsupported format");
    if (ConvertAnimation(sourceFile, destFile, sourceKind, kind, options))
        return;
    TLoadOptions whole = load;
    // Clears a box the caller may have left in Load, so that the file is not written from a
    // reduced picture.
    whole.BoxWidth = whole.BoxHeight = 0;
    const TLoadedPicture source = LoadPictureForBox(sourceFile, whole);
    dest->Assign(source.Picture.get());
    // JPEG to JPEG keeps the source's comment.
    if (kind == ikJpeg && !source.JpegComment.isEmpty())
        static_cast<TIJpeg&>(*dest).Comment = source.JpegComment;
    // Options and metadata are set on the picture after Assign has filled it and before SaveToFile
    // writes it. With null options, no metadata is handed over here.
    if (options) {
        ApplySaveOptions(*dest, *options);
        dest->SetMetadata(MetadataToWrite(source.Metadata, options->MetadataRules()));
    }
    dest->SaveToFile(destFile);
}

