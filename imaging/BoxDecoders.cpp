#include "BoxDecoders.h"

#include "HeifCodec.h"
#include "Picture.h"
#include "TiffCodec.h"
#include "WebpCodec.h"

bool DecodesForBox(ImageKind kind)
{
    return kind == ikWebp || kind == ikAvif || kind == ikHeif || kind == ikTiff;
}

TDecodedPicture DecodeForBox(ImageKind kind, const QByteArray& data, int boxWidth, int boxHeight)
{
    switch (kind) {
    case ikWebp:
        return DecodeWebp(data, boxWidth, boxHeight);
    case ikAvif:
    case ikHeif:
        return DecodeHeif(data, boxWidth, boxHeight);
    case ikTiff:
        return DecodeTiff(data, boxWidth, boxHeight);
    default:
        throw EReadError("Unsupported format");
    }
}
