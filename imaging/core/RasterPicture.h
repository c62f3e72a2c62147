// Common ground of the GIF and PNG pictures: decoded pixels held in a QImage
// (Format_BGR888 or Format_RGB32), a codec for the file format.
#pragma once

#include "imaging/core/Picture.h"

#include <QImage>

class TBitmap;

class TRasterPicture : public TPicture {
public:
    int Width() const override { return image_.isNull() ? 0 : image_.width(); }
    int Height() const override { return image_.isNull() ? 0 : image_.height(); }
    bool Empty() const override { return image_.isNull() || image_.width() == 0 || image_.height() == 0; }
    bool HasAlpha() const override { return image_.hasAlphaChannel(); }

    // Hands itself over to a bitmap; any other target is refused.
    void AssignTo(TPicture& dest) override;
    void LoadFromFile(const QString& fileName) override;
    QByteArray SaveToBytes() override;
    void SaveToFileAndEmpty(const QString& fileName) override;
    void Draw(QPainter& canvas, const QRect& rect) override;

    const QImage& Image() const { return image_; }

protected:
    // Takes over a bitmap (or a picture of the same class).
    bool AssignFromBitmap(TPicture* source);
    virtual QImage Decode(const QByteArray& data) = 0;
    // Image by value: handed over (SaveToFileAndEmpty), it can be freed as soon
    // as the encoder holds its own form of the pixels.
    virtual QByteArray Encode(QImage image) = 0;

    QImage image_;

private:
    void CheckSavable() const;
};
