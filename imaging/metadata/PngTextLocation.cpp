#include "imaging/metadata/PngTextLocation.h"

#include "imaging/metadata/LocationErase.h"

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <libdeflate.h>
#include <memory>
#include <optional>

namespace {

struct TDecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Null when the stream cannot be inflated within a bound (a chunk of text
// never needs more).
std::optional<QByteArray> Inflated(QByteArrayView zlib)
{
    constexpr qsizetype Most = 64 << 20;
    std::unique_ptr<libdeflate_decompressor, TDecompressorFree> d(libdeflate_alloc_decompressor());
    for (qsizetype size = std::max<qsizetype>(4 * zlib.size(), 4096); d && size <= Most; size *= 2) {
        QByteArray out(size, Qt::Uninitialized);
        size_t written = 0;
        const libdeflate_result result =
            libdeflate_zlib_decompress(d.get(), zlib.data(), size_t(zlib.size()), out.data(), size_t(size), &written);
        if (result == LIBDEFLATE_SUCCESS) {
            out.resize(qsizetype(written));
            return out;
        }
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE)
            break;
    }
    return std::nullopt;
}

// A raw profile: "\n" type "\n" length "\n" and the bytes in hexadecimal.
std::optional<QByteArray> RawProfile(const QByteArray& text)
{
    const qsizetype type = text.indexOf('\n', 1), length = type < 0 ? -1 : text.indexOf('\n', type + 1);
    if (length < 0)
        return std::nullopt;
    QByteArray hex = text.mid(length + 1);
    hex.replace('\n', QByteArray());
    return QByteArray::fromHex(hex);
}

bool HoldsLocation(QByteArray block, bool exif)
{
    const TErasure found = exif ? EraseExifLocation(reinterpret_cast<uchar*>(block.data()), block.size())
                                : EraseXmpLocation(block.data(), block.size());
    return found != TErasure::Nothing;
}

}  // namespace

bool PngTextHoldsLocation(const uchar* chunk)
{
    const qsizetype size = qsizetype(quint32(chunk[0]) << 24 | quint32(chunk[1]) << 16 | quint32(chunk[2]) << 8 | chunk[3]);
    const QByteArrayView type(reinterpret_cast<const char*>(chunk + 4), 4);
    const QByteArrayView data(reinterpret_cast<const char*>(chunk + 8), size);
    const qsizetype keywordEnd = data.indexOf('\0');
    if (keywordEnd < 0)
        return true;
    const QByteArrayView keyword = data.first(keywordEnd);
    if (keyword.contains("GPS"))
        return true;
    // The text after the keyword, inflated where it is compressed.
    std::optional<QByteArray> text;
    if (type == "tEXt") {
        text = data.sliced(keywordEnd + 1).toByteArray();
    } else if (type == "zTXt") {
        text = Inflated(data.sliced(std::min(keywordEnd + 2, size)));
    } else {  // iTXt: compression flag and method, language tag, translated keyword
        qsizetype at = keywordEnd + 3;
        for (int nul = 0; nul < 2 && at < size; ++at)
            nul += data[at] == '\0';
        const QByteArrayView rest = data.sliced(std::min(at, size));
        text = keywordEnd + 1 < size && data[keywordEnd + 1] != '\0' ? Inflated(rest) : rest.toByteArray();
    }
    if (!text)
        return true;
    if (keyword == "XML:com.adobe.xmp")
        return HoldsLocation(*text, false);
    const std::optional<QByteArray> profile = RawProfile(*text);
    return !profile || HoldsLocation(*profile, keyword != "Raw profile type xmp");
}
