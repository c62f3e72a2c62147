// Common ground of the pictures of today's formats (WebP, HEIF, TIFF): their
// readers can decode a smaller version that still covers a box, and they
// report the whole picture's size, its colour profile and its alpha.
#pragma once

#include "imaging/core/DecodedPicture.h"
#include "imaging/core/RasterPicture.h"

class TBoxDecodedPicture : public TRasterPicture {
public:
    // Accepts a bitmap or a picture of the same class; anything else is asked
    // to hand itself over.
    void Assign(TPicture* source) override;

    // Set before loading: the box the picture is for (0 x 0: full size).
    int BoxWidth = 0;
    int BoxHeight = 0;
    // Set before loading: keep the file's alpha (Format_ARGB32) instead of
    // laying the picture over white.
    bool KeepAlpha = false;

    void SetMetadata(const TPictureMetadata& metadata) override { Metadata = metadata; }
    // Written with the picture by the formats written from here (WebP, AVIF):
    // the colour profile, EXIF and XMP.
    TPictureMetadata Metadata;

    // What the last load found.
    QSize FullSize() const { return fullSize_; }
    bool HasAlpha() const override { return hasAlpha_; }
    const QByteArray& FoundProfile() const { return iccProfile_; }
    const QByteArray& Exif() const { return exif_; }

protected:
    QImage Decode(const QByteArray& data) final;
    virtual TDecodedPicture DecodeForBox(const QByteArray& data) = 0;

private:
    QSize fullSize_;
    bool hasAlpha_ = false;
    QByteArray iccProfile_;
    QByteArray exif_;
};
