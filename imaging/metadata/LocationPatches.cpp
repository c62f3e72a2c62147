#include "imaging/metadata/LocationPatches.h"

#include "base/Errors.h"
#include "base/SafeWrite.h"
#include "imaging/metadata/MetadataPlaces.h"
#include "imaging/metadata/PngTextLocation.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <libdeflate.h>

namespace {

using TKind = TMetadataPlace::TKind;

TErasure Worse(TErasure a, TErasure b)
{
    return std::max(a, b);  // Nothing < Erased < Impossible
}

TErasure EraseBlock(TKind kind, uchar* data, qint64 size)
{
    switch (kind) {
    case TKind::Exif:
        return EraseExifLocation(data, size);
    case TKind::HeifExif: {
        // The offset of the TIFF header comes first.
        const qint64 skip = size < 4 ? size : 4 + qint64(qFromBigEndian<quint32>(data));
        return skip < size ? EraseExifLocation(data + skip, size - skip) : TErasure::Nothing;
    }
    case TKind::Xmp:
        return EraseXmpLocation(reinterpret_cast<char*>(data), size);
    case TKind::PngText:  // handled whole, by its chunk
    case TKind::Sealed:
        break;
    }
    return TErasure::Impossible;
}

// A PNG chunk's CRC covers its type and data.
void MendPngCrc(uchar* file, qint64 chunk)
{
    const quint32 length = qFromBigEndian<quint32>(file + chunk);
    qToBigEndian(quint32(libdeflate_crc32(0, file + chunk + 4, size_t(length) + 4)), file + chunk + 8 + length);
}

// A chunk of zeros under a private, ancillary type: every reader skips it.
TErasure ErasePngText(const TMetadataPlace& place, uchar* file)
{
    if (!PngTextHoldsLocation(file + place.PngChunk))
        return TErasure::Nothing;
    for (const TByteSpan& span : place.Spans)
        std::memset(file + span.Offset, 0, size_t(span.Size));
    std::memcpy(file + place.PngChunk + 4, "erAs", 4);
    MendPngCrc(file, place.PngChunk);
    return TErasure::Erased;
}

// Each block gathered from its pieces, blanked and put back.
TErasure ErasePlace(const TMetadataPlace& place, uchar* file)
{
    if (place.Kind == TKind::PngText)
        return ErasePngText(place, file);
    // A block in one piece is blanked where it is (a TIFF file is one), one
    // in pieces through a copy.
    TErasure outcome;
    if (place.Spans.size() == 1) {
        outcome = EraseBlock(place.Kind, file + place.Spans[0].Offset, place.Spans[0].Size);
    } else {
        QByteArray block;
        for (const TByteSpan& span : place.Spans)
            block.append(reinterpret_cast<const char*>(file + span.Offset), span.Size);
        outcome = EraseBlock(place.Kind, reinterpret_cast<uchar*>(block.data()), block.size());
        qint64 at = 0;
        for (const TByteSpan& span : place.Spans) {
            if (outcome == TErasure::Erased)
                std::memcpy(file + span.Offset, block.constData() + at, size_t(span.Size));
            at += span.Size;
        }
    }
    if (outcome != TErasure::Erased)
        return outcome;
    if (place.PngChunk >= 0)
        MendPngCrc(file, place.PngChunk);
    return outcome;
}

// The pages of Changed that differ from Original, as patches.
std::vector<TBytePatch> Differences(const uchar* original, const uchar* changed, qint64 size)
{
    constexpr qint64 Page = 4096;
    std::vector<TBytePatch> patches;
    for (qint64 at = 0; at < size; at += Page) {
        const qint64 count = std::min(Page, size - at);
        if (std::memcmp(original + at, changed + at, size_t(count)) == 0)
            continue;
        const char* bytes = reinterpret_cast<const char*>(changed + at);
        if (!patches.empty() && patches.back().Offset + patches.back().Bytes.size() == at)
            patches.back().Bytes.append(bytes, count);
        else
            patches.push_back({at, QByteArray(bytes, count)});
    }
    return patches;
}

}  // namespace

TLocationPatches LocationPatchesOf(const QString& fileName)
{
    QFile file(fileName);
    OpenRegularFile(file);
    const qint64 size = file.size();
    TLocationPatches result;
    result.Modified = file.fileTime(QFileDevice::FileModificationTime);
    if (size == 0)
        return result;
    const uchar* original = file.map(0, size);
    uchar* copy = file.map(0, size, QFileDevice::MapPrivateOption);  // written to, never to the file
    if (!original || !copy)
        throw EFOpenError(FileOpenErrorText(fileName, file.errorString()));
    result.Outcome = EraseLocationIn(copy, size);
    if (result.Outcome == TErasure::Erased)
        result.Patches = Differences(original, copy, size);
    return result;
}

TErasure EraseLocationIn(uchar* file, qint64 size)
{
    TErasure outcome = TErasure::Nothing;
    for (const TMetadataPlace& place : MetadataPlaces(file, size))
        if ((outcome = Worse(outcome, ErasePlace(place, file))) == TErasure::Impossible)
            break;  // the picture is left out: the rest need not be looked at
    return outcome;
}

void LayPatches(const std::vector<TBytePatch>& patches, qint64 offset, char* data, qint64 size)
{
    for (const TBytePatch& patch : patches) {
        const qint64 from = std::max(offset, patch.Offset);
        const qint64 to = std::min(offset + size, patch.Offset + patch.Bytes.size());
        if (from < to)
            std::memcpy(data + (from - offset), patch.Bytes.constData() + (from - patch.Offset), size_t(to - from));
    }
}
