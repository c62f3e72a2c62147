// The picture family: every picture reports its size, draws itself stretched,
// takes over another picture by assignment, and loads and saves a file.
#pragma once

#include "base/Errors.h"

#include "imaging/core/PictureMetadata.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <string>

class QPainter;
class QRect;
class TSaveOptions;

// Largest picture any reader accepts (2^28 pixels, 1 GiB at 32 bits per pixel):
// a bigger declared size is refused before memory is taken for it.
constexpr qint64 MaxPicturePixels = qint64(1) << 28;
// Throws EReadError when width x height is above MaxPicturePixels.
void CheckPictureSize(qint64 width, qint64 height);
// Readers whose codes may leave most of a picture to one background colour
// (RLE skips and end codes, a GIF screen beyond its image) check what the data
// paints before allocating: above FreeBackgroundPixels (4 megapixels, 16 MiB at
// 32 bits), a picture whose data paints less than 1/BackgroundShare of it is
// refused with EReadError, so that a few bytes never cost the size a header
// declares.
constexpr qint64 FreeBackgroundPixels = qint64(1) << 22;
constexpr qint64 BackgroundShare = 64;
void CheckDataPaintsPicture(qint64 width, qint64 height, qint64 paintedPixels);

class TPicture {
public:
    virtual ~TPicture() = default;
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    virtual const char* ClassName() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const = 0;
    // Whether the pixels held carry transparency (straight alpha).
    virtual bool HasAlpha() const { return false; }
    // Blocks written with the picture by the formats that hold them (JPEG,
    // PNG); the others ignore them.
    virtual void SetMetadata(const TPictureMetadata&) {}

    // Takes over Source. The default asks Source to hand itself over and
    // raises "Cannot assign a X to a Y" when it cannot.
    virtual void Assign(TPicture* source);
    // Hands this picture over to Dest; the default refuses.
    virtual void AssignTo(TPicture& dest);

    virtual void LoadFromFile(const QString& fileName) = 0;
    // Writes through a temporary file in the target's folder, renamed over the
    // target only once complete: a failure never harms an existing file.
    virtual void SaveToFile(const QString& fileName);
    // SaveToFile for a picture saved once and dropped: its pixels go to the
    // encoder, which may free them once it holds its own form of them (an AV1
    // encoder then takes its largest memory). The picture may be empty after.
    virtual void SaveToFileAndEmpty(const QString& fileName) { SaveToFile(fileName); }
    // The encoded file content.
    virtual QByteArray SaveToBytes() = 0;
    // Stretch-draws the picture into Rect (nearest pixel).
    virtual void Draw(QPainter& canvas, const QRect& rect) = 0;
    // Takes the encoder settings its format has; the default has none.
    virtual void TakeSaveOptions(const TSaveOptions&) {}

protected:
    [[noreturn]] void AssignError(const TPicture* source) const;
};
