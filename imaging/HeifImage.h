// The HEIF picture: reads HEIC and AVIF files (the primary picture, upright),
// writes AVIF files.
#pragma once

#include "BoxDecodedPicture.h"
#include "HeifCodec.h"

class THeifImage : public TBoxDecodedPicture {
public:
    const char* ClassName() const override { return "THeifImage"; }

    TAvifOptions Options;
    void TakeSaveOptions(const TSaveOptions& options) override;
    void EmbedProfile(const QByteArray& profile) override { IccProfile = profile; }
    QByteArray IccProfile;  // written into the file when not empty

protected:
    TDecodedPicture DecodeForBox(const QByteArray& data) override;
    QByteArray Encode(const QImage& image) override;
};
