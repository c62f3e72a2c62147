/*
 * Picks the reader for a file's kind and hands it the bytes and the box unchanged.
 */
#include "imaging/load/BoxDecoders.h"

#include "imaging/formats/HeifCodec.h"
#include "imaging/core/Picture.h"
#include "imaging/formats/TiffCodec.h"
#include "imaging/formats/WebpCodec.h"

bool DecodesForBox(ImageKind kind)
{
    // Keep in step with the switch in DecodeForBox: a kind named only here would end in its
    // EReadError.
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
