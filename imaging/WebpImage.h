// The WebP picture: reads still and animated WebP files (the first frame),
// writes lossy or lossless WebP files.
#pragma once

#include "BoxDecodedPicture.h"
#include "WebpCodec.h"

class TWebPImage : public TBoxDecodedPicture {
public:
    const char* ClassName() const override { return "TWebPImage"; }

    TWebpOptions Options;

protected:
    TDecodedPicture DecodeForBox(const QByteArray& data) override;
    QByteArray Encode(const QImage& image) override;
};
