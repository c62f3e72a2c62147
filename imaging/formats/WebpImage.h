// The WebP picture: reads still and animated WebP files (the first frame),
// writes lossy or lossless WebP files.
#pragma once

#include "imaging/core/BoxDecodedPicture.h"
#include "imaging/formats/WebpCodec.h"

class TSaveOptions;

// The WebP settings of the saved options, clamped.
TWebpOptions WebpOptionsOf(const TSaveOptions& options);

class TWebPImage : public TBoxDecodedPicture {
public:
    const char* ClassName() const override { return "TWebPImage"; }

    TWebpOptions Options;
    void TakeSaveOptions(const TSaveOptions& options) override;

protected:
    TDecodedPicture DecodeForBox(const QByteArray& data) override;
    QByteArray Encode(QImage image) override;
};
