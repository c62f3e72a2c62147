// The plain bitmap: 24 bits (blue, green, red) or 32 bits (blue, green, red, x)
// per pixel, rows aligned to 4 bytes, kept in a QImage. A 32-bit bitmap may
// hold a picture with alpha (Format_ARGB32); going to 24 bits composes it over white.
#pragma once

#include "imaging/core/Picture.h"

#include <QImage>

enum class TPixelFormat { pf24bit, pf32bit };

class TBitmap : public TPicture {
public:
    TBitmap() = default;
    TBitmap(int width, int height, TPixelFormat format = TPixelFormat::pf24bit);

    const char* ClassName() const override { return "TBitmap"; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Empty() const override { return width_ <= 0 || height_ <= 0; }
    bool HasAlpha() const override { return image_.format() == QImage::Format_ARGB32; }

    TPixelFormat PixelFormat() const { return format_; }
    // Converts the pixels held, if any.
    void SetPixelFormat(TPixelFormat format);
    // New size; the old pixels are dropped and black ones appear on next access.
    void SetSize(int width, int height);

    // The pixels, allocated on first access. Raises EImageError when the
    // memory cannot be had.
    QImage& Image();
    // Takes over Image (shared, not copied); formats other than the two of the
    // family (and ARGB32, kept with its alpha) are converted to 32 bits.
    void SetImage(const QImage& image);
    // Drops the pixels but keeps the size and the pixel format.
    void ReleasePixels() { image_ = QImage(); }
    bool HasPixels() const { return !image_.isNull(); }

    void Assign(TPicture* source) override;
    void LoadFromFile(const QString& fileName) override;
    QByteArray SaveToBytes() override;
    void Draw(QPainter& canvas, const QRect& rect) override;

    static QImage::Format QtFormat(TPixelFormat format);

private:
    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = TPixelFormat::pf24bit;
    QImage image_;
};
