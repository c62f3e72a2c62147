// The GIF picture: reads the first frame of a GIF file as a still picture and
// writes GIF files with an optimised 256-colour palette (nearest colour, no dithering).
#pragma once

#include "imaging/core/RasterPicture.h"

class TGIFImage : public TRasterPicture {
public:
    const char* ClassName() const override { return "TGIFImage"; }
    // Accepts any picture of the family.
    void Assign(TPicture* source) override;

    // Animated drawing; cleared wherever the program creates a GIF picture, so
    // that drawing always shows one still frame. Drawing here is always still.
    bool Animate = false;

protected:
    QImage Decode(const QByteArray& data) override;
    QByteArray Encode(QImage image) override;
};
