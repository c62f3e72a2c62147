// The PNG picture: reads PNG files, writes them with or without Adam7 interlacing.
#pragma once

#include "imaging/core/RasterPicture.h"

class TPNGImage : public TRasterPicture {
public:
    const char* ClassName() const override { return "TPNGImage"; }
    // Accepts a PNG picture or a bitmap; anything else is asked to hand itself over.
    void Assign(TPicture* source) override;
    // The interlace flag.
    void TakeSaveOptions(const TSaveOptions& options) override;

    void SetMetadata(const TPictureMetadata& metadata) override { Metadata = metadata; }

    bool Interlaced = false;
    TPictureMetadata Metadata;  // written with the picture (the IPTC block excepted)

protected:
    QImage Decode(const QByteArray& data) override;
    QByteArray Encode(QImage image) override;
};
