// The PNG picture: reads PNG files, writes them with or without Adam7 interlacing.
#pragma once

#include "RasterPicture.h"

class TPNGImage : public TRasterPicture {
public:
    const char* ClassName() const override { return "TPNGImage"; }
    // Accepts a PNG picture or a bitmap; anything else is asked to hand itself over.
    void Assign(TPicture* source) override;
    // The interlace flag.
    void TakeSaveOptions(const TSaveOptions& options) override;
    void EmbedProfile(const QByteArray& profile) override { IccProfile = profile; }

    bool Interlaced = false;
    QByteArray IccProfile;  // written as iCCP when not empty

protected:
    QImage Decode(const QByteArray& data) override;
    QByteArray Encode(const QImage& image) override;
};
