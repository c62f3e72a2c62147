// The HEIF picture: reads HEIC and AVIF files (the primary picture, upright),
// writes AVIF files.
#pragma once

#include "imaging/core/BoxDecodedPicture.h"
#include "imaging/formats/HeifCodec.h"

class THeifImage : public TBoxDecodedPicture {
public:
    const char* ClassName() const override { return "THeifImage"; }

    TAvifOptions Options;
    void TakeSaveOptions(const TSaveOptions& options) override;

protected:
    TDecodedPicture DecodeForBox(const QByteArray& data) override;
    QByteArray Encode(QImage image) override;
};
