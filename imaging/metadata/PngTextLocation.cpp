/*
 * Decides whether a PNG text chunk carries a location. PngTextOf splits a chunk into keyword and
 * text, PngTextMayHoldLocation sorts out candidates by keyword alone, and PngTextHoldsLocation
 * inflates and decodes the text, then runs the erasers on a copy to see what they report. Whatever
 * cannot be decoded counts as holding a location.
 */
#include "imaging/metadata/PngTextLocation.h"

#include "imaging/metadata/LocationErase.h"

#include <QByteArray>
#include <QtEndian>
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
    // The inflated size is not known beforehand, so the buffer doubles until the text fits: a
    // 500-byte stream tries 4096, 8192 and so on, up to 64 MiB inclusive.
    for (qsizetype size = std::max<qsizetype>(4 * zlib.size(), 4096); d && size <= Most; size *= 2) {
        QByteArray out(size, Qt::Uninitialized);
        size_t written = 0;
        const libdeflate_result result =
            libdeflate_zlib_decompress(d.get(), zlib.data(), size_t(zlib.size()), out.data(), size_t(size), &written);
        if (result == LIBDEFLATE_SUCCESS) {
            out.resize(qsizetype(written));
            return out;
        }
        // Only a lack of space is worth another round; other failures would recur in a larger
        // buffer.
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE)
            break;
    }
    return std::nullopt;
}

// A raw profile: "\n" type "\n" length "\n" and the bytes in hexadecimal.
std::optional<QByteArray> RawProfile(const QByteArray& text)
{
    // The search starts at 1 to pass the leading newline: in "\nexif\n4\n49492A00" type is 5,
    // length is 7 and the digits start at 8. The stated length is not checked against them.
    const qsizetype type = text.indexOf('\n', 1), length = type < 0 ? -1 : text.indexOf('\n', type + 1);
    if (length < 0)
        return std::nullopt;
    QByteArray hex = text.mid(length + 1);
    hex.replace('\n', QByteArray());
    return QByteArray::fromHex(hex);
}

// Block is taken by value, so the erasers change a copy and the chunk stays as it was. Impossible
// counts as found too.
bool HoldsLocation(QByteArray block, bool exif)
{
    const TErasure found = exif ? EraseExifLocation(reinterpret_cast<uchar*>(block.data()), block.size())
                                : EraseXmpLocation(block.data(), block.size());
    return found != TErasure::Nothing;
}

}  // namespace

std::optional<TPngText> PngTextOf(QByteArrayView type, QByteArrayView data)
{
    const qsizetype keywordEnd = data.indexOf('\0');
    if (keywordEnd < 0 || (type != "tEXt" && type != "zTXt" && type != "iTXt"))
        return std::nullopt;
    // Text stays a view into data: MetadataPlaces subtracts the two pointers to find the packet's
    // offset in the file.
    TPngText text{data.first(keywordEnd), type == "zTXt", data.sliced(keywordEnd + 1)};
    if (type == "zTXt") {
        text.Text = text.Text.sliced(std::min<qsizetype>(1, text.Text.size()));  // the method
    } else if (type == "iTXt") {
        // Compression flag and method, then a language tag and a translated keyword.
        text.Compressed = !text.Text.isEmpty() && text.Text[0] != '\0';
        // Ends just past the second NUL: with flag, method, "en\0" and "\0", at goes from 2 to 6.
        // Without two NULs the text is empty.
        qsizetype at = std::min<qsizetype>(2, text.Text.size());
        for (int nul = 0; nul < 2 && at < text.Text.size(); ++at)
            nul += text.Text[at] == '\0';
        text.Text = text.Text.sliced(at);
    }
    return text;
}

bool PngTextMayHoldLocation(QByteArrayView keyword)
{
    return keyword == "XML:com.adobe.xmp" || keyword == "Raw profile type exif" || keyword == "Raw profile type APP1" ||
           keyword == "Raw profile type xmp" || keyword.contains("GPS");
}

// Chunk points at the length field, and the caller must have checked that the whole chunk lies
// inside the file.
bool PngTextHoldsLocation(const uchar* chunk)
{
    const std::optional<TPngText> found = PngTextOf(QByteArrayView(reinterpret_cast<const char*>(chunk + 4), 4),
                                                    QByteArrayView(reinterpret_cast<const char*>(chunk + 8),
                                                                   qFromBigEndian<quint32>(chunk)));
    if (!found)
        return true;
    if (found->Keyword.contains("GPS"))
        return true;
    const std::optional<QByteArray> text = found->Compressed ? Inflated(found->Text) : found->Text.toByteArray();
    if (!text)
        return true;
    if (found->Keyword == "XML:com.adobe.xmp")
        return HoldsLocation(*text, false);
    const std::optional<QByteArray> profile = RawProfile(*text);
    return !profile || HoldsLocation(*profile, found->Keyword != "Raw profile type xmp");
}
