/*
 * Picks the decoder that takes a target box for a picture's kind. DecodesForBox names the kinds
 * DecodeForBox accepts, so the two lists must change together.
 */
#include "imaging/BoxDecoders.h"

#include "imaging/HeifCodec.h"
#include "imaging/Picture.h"
#include "imaging/TiffCodec.h"
#include "imaging/WebpCodec.h"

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
    // Reached only by a kind for which DecodesForBox returns false.
    default:
        throw EReadError("Unsupported format");
    }
}
