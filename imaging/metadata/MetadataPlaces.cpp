#include "imaging/metadata/MetadataPlaces.h"

#include "imaging/metadata/PngTextLocation.h"
#include "imaging/metadata/TiffView.h"

#include <QByteArrayView>
#include <algorithm>
#include <array>
#include <functional>
#include <cstring>
#include <map>

namespace {

using TKind = TMetadataPlace::TKind;

// Bounds-checked reads of a file's bytes.
struct TBytes {
    const uchar* Data = nullptr;
    qint64 Size = 0;

    bool Has(qint64 at, qint64 count) const { return at >= 0 && count >= 0 && at <= Size && count <= Size - at; }
    bool Is(qint64 at, const char* text, qint64 count) const
    {
        return Has(at, count) && std::memcmp(Data + at, text, size_t(count)) == 0;
    }
    quint64 Big(qint64 at, int bytes) const
    {
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | Data[at + i];
        return value;
    }
    quint32 Little32(qint64 at) const
    {
        return quint32(Data[at]) | quint32(Data[at + 1]) << 8 | quint32(Data[at + 2]) << 16 | quint32(Data[at + 3]) << 24;
    }
};

TMetadataPlace Place(TKind kind, qint64 offset, qint64 size, qint64 pngChunk = -1)
{
    return {kind, {{offset, size}}, pngChunk};
}

// --- JPEG: APP1 segments before the first scan -------------------------------------

void JpegPlaces(const TBytes& b, std::vector<TMetadataPlace>& places)
{
    static const char XmpSignature[] = "http://ns.adobe.com/xap/1.0/";  // with its NUL: 29 bytes
    for (qint64 at = 2; b.Has(at, 4) && b.Data[at] == 0xFF;) {
        const int marker = b.Data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            break;
        const qint64 length = qint64(b.Big(at + 2, 2));
        if (length < 2 || !b.Has(at + 2, length))
            break;
        const qint64 payload = at + 4, size = length - 2;
        if (marker == 0xE1 && size > 6 && b.Is(payload, "Exif\0\0", 6))
            places.push_back(Place(TKind::Exif, payload + 6, size - 6));
        else if (marker == 0xE1 && size >= 29 && b.Is(payload, XmpSignature, 29))
            places.push_back(Place(TKind::Xmp, payload + 29, size - 29));
        at += 2 + length;
    }
}

// --- PNG: eXIf, text chunks ---------------------------------------------------------

// An iTXt chunk's plain XMP is blanked where it stands; any other text chunk
// that may hold a location goes whole when it does.
void PngPlaces(const TBytes& b, std::vector<TMetadataPlace>& places)
{
    for (qint64 at = 8; b.Has(at, 12);) {
        const qint64 size = qint64(b.Big(at, 4)), data = at + 8;
        if (!b.Has(data, size + 4) || b.Is(at + 4, "IEND", 4))
            break;
        const QByteArrayView type(reinterpret_cast<const char*>(b.Data + at + 4), 4);
        const QByteArrayView bytes(reinterpret_cast<const char*>(b.Data + data), size);
        if (type == "eXIf") {
            places.push_back(Place(TKind::Exif, data, size, at));
        } else if (const std::optional<TPngText> text = PngTextOf(type, bytes); text && PngTextMayHoldLocation(text->Keyword)) {
            if (type == "iTXt" && text->Keyword == "XML:com.adobe.xmp" && !text->Compressed)
                places.push_back(Place(TKind::Xmp, data + (text->Text.data() - bytes.data()), text->Text.size(), at));
            else
                places.push_back(Place(TKind::PngText, data, size, at));
        }
        at = data + size + 4;
    }
}

// --- WebP: RIFF chunks "EXIF" and "XMP " --------------------------------------------

void WebpPlaces(const TBytes& b, std::vector<TMetadataPlace>& places)
{
    for (qint64 at = 12; b.Has(at, 8);) {
        const qint64 size = b.Little32(at + 4), data = at + 8;
        if (!b.Has(data, size))
            break;
        if (b.Is(at, "EXIF", 4)) {
            places.push_back(Place(TKind::Exif, data, size));
        } else if (b.Is(at, "XMP ", 4)) {
            places.push_back(Place(TKind::Xmp, data, size));
        }
        at = data + size + (size & 1);
    }
}

// --- TIFF: the file is the structure; its XMP is tag 700 of IFD 0 --------------------

void TiffPlaces(const TTiffView& tiff, std::vector<TMetadataPlace>& places)
{
    places.push_back(Place(TKind::Exif, 0, tiff.Size));
    const qint64 ifd = tiff.FirstDirectory();
    if (!tiff.Has(ifd, 2))
        return;
    for (qint64 i = 0, count = tiff.Read(ifd, 2); i < count && tiff.Has(TTiffView::Entry(ifd, i), TTiffView::EntrySize); ++i) {
        const qint64 entry = TTiffView::Entry(ifd, i);
        if (tiff.Tag(entry) == 700 && tiff.Has(tiff.ValueAt(entry), tiff.ValueBytes(entry)))
            places.push_back(Place(TKind::Xmp, tiff.ValueAt(entry), tiff.ValueBytes(entry)));
    }
}

// --- HEIF and AVIF: the items of the "meta" box ----------------------------------------

struct TBox {
    qint64 Body = 0;  // after the header
    qint64 End = 0;
    char Type[4] = {};
};

// The boxes from At to End.
std::vector<TBox> Boxes(const TBytes& b, qint64 at, qint64 end)
{
    std::vector<TBox> boxes;
    while (at + 8 <= end && b.Has(at, 8)) {
        TBox box;
        qint64 size = qint64(b.Big(at, 4));
        std::memcpy(box.Type, b.Data + at + 4, 4);
        box.Body = at + 8;
        if (size == 1 && b.Has(at + 8, 8)) {
            size = qint64(b.Big(at + 8, 8));
            box.Body += 8;
        } else if (size == 0) {
            size = end - at;
        }
        if (size < box.Body - at || size > end - at)
            break;
        box.End = at + size;
        boxes.push_back(box);
        at = box.End;
    }
    return boxes;
}

const TBox* Find(const std::vector<TBox>& boxes, const char* type)
{
    for (const TBox& box : boxes)
        if (std::memcmp(box.Type, type, 4) == 0)
            return &box;
    return nullptr;
}

// Item id -> kind, for the EXIF and XMP items (infe version 2 and 3).
std::map<quint32, TKind> MetadataItems(const TBytes& b, const TBox& iinf)
{
    std::map<quint32, TKind> items;
    const int version = b.Data[iinf.Body];
    const qint64 first = iinf.Body + 4 + (version == 0 ? 2 : 4);
    for (const TBox& infe : Boxes(b, first, iinf.End)) {
        const int infeVersion = b.Has(infe.Body, 4) ? b.Data[infe.Body] : 0;
        if (std::memcmp(infe.Type, "infe", 4) != 0 || infeVersion < 2)
            continue;
        const int idBytes = infeVersion == 2 ? 2 : 4;
        const qint64 type = infe.Body + 4 + idBytes + 2;
        if (!b.Has(type, 4) || type + 4 > infe.End)
            continue;
        const quint32 id = quint32(b.Big(infe.Body + 4, idBytes));
        static const char Rdf[] = "application/rdf+xml";  // with its NUL: 20 bytes
        if (b.Is(type, "Exif", 4)) {
            items[id] = TKind::HeifExif;
        } else if (b.Is(type, "mime", 4)) {
            const uchar* name = b.Data + type + 4;  // the item's name, then its content type
            const qint64 content = std::find(name, b.Data + infe.End, 0) - b.Data + 1;
            if (content + 20 <= infe.End && b.Is(content, Rdf, 20))
                items[id] = TKind::Xmp;
        }
    }
    return items;
}

struct TIlocReader {
    const TBytes& B;
    qint64 At;
    qint64 End;
    bool Ok = true;

    quint64 Next(int bytes)
    {
        if (bytes == 0)
            return 0;
        if (At + bytes > End || !B.Has(At, bytes)) {
            Ok = false;
            return 0;
        }
        const quint64 value = B.Big(At, bytes);
        At += bytes;
        return value;
    }
};

// A block's pieces as readers take them: inside the file, apart.
bool Apart(const TBytes& b, std::vector<TByteSpan> spans)
{
    std::sort(spans.begin(), spans.end(), [](const TByteSpan& x, const TByteSpan& y) { return x.Offset < y.Offset; });
    for (size_t i = 0; i < spans.size(); ++i)
        if (!b.Has(spans[i].Offset, spans[i].Size) || (i > 0 && spans[i - 1].Offset + spans[i - 1].Size > spans[i].Offset))
            return false;
    return true;
}

void HeifPlaces(const TBytes& b, std::vector<TMetadataPlace>& places)
{
    constexpr quint64 MostExtents = 32;  // as libheif reads them
    const std::vector<TBox> top = Boxes(b, 0, b.Size);
    const TBox* meta = Find(top, "meta");
    if (!meta)
        return;
    const std::vector<TBox> inMeta = Boxes(b, meta->Body + 4, meta->End);
    const TBox* iinf = Find(inMeta, "iinf");
    const TBox* iloc = Find(inMeta, "iloc");
    const TBox* idat = Find(inMeta, "idat");
    if (!iinf || !iloc || !b.Has(iinf->Body, 4))
        return;
    std::map<quint32, TKind> items = MetadataItems(b, *iinf);
    TIlocReader r{b, iloc->Body, iloc->End};
    const int version = int(r.Next(1));
    r.Next(3);
    const int sizes = int(r.Next(1)), more = int(r.Next(1));
    const int offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = more >> 4;
    const int indexSize = version >= 1 ? more & 15 : 0;
    const quint64 count = r.Next(version < 2 ? 2 : 4);
    for (quint64 i = 0; i < count && r.Ok && !items.empty(); ++i) {
        const quint32 id = quint32(r.Next(version < 2 ? 2 : 4));
        const int method = version >= 1 ? int(r.Next(2) & 15) : 0;
        r.Next(2);  // data reference
        const quint64 base = r.Next(baseSize) + quint64(method == 1 && idat ? idat->Body : 0);
        const quint64 extents = r.Next(2);
        if (extents > MostExtents)
            break;
        TMetadataPlace place{items.count(id) ? items.at(id) : TKind::Exif, {}, -1};
        bool inFile = method == 0 || (method == 1 && idat);
        for (quint64 e = 0; e < extents && r.Ok; ++e) {
            r.Next(indexSize);
            const quint64 offset = base + r.Next(offsetSize), length = r.Next(lengthSize);
            inFile = inFile && offset <= quint64(b.Size) && (length > 0 || extents == 1);
            if (inFile)
                place.Spans.push_back({qint64(offset), length == 0 ? b.Size - qint64(offset) : qint64(std::min<quint64>(length, quint64(b.Size)))});
        }
        if (!r.Ok || !items.count(id))
            continue;
        if (!inFile || !Apart(b, place.Spans))
            place = {TKind::Sealed, {}, -1};
        places.push_back(place);
        items.erase(id);
    }
    if (!items.empty())  // metadata the walk did not reach
        places.push_back({TKind::Sealed, {}, -1});
    // Items that share bytes: blanking one could be undone by another, and
    // each would cost a pass over them.
    std::vector<TByteSpan> all;
    for (const TMetadataPlace& place : places)
        all.insert(all.end(), place.Spans.begin(), place.Spans.end());
    if (!Apart(b, all))
        places = {{TKind::Sealed, {}, -1}};
}

// --- GIF: the XMP application extension ------------------------------------------------

// Past the data sub-blocks that start at At.
qint64 SkipSubBlocks(const TBytes& b, qint64 at)
{
    while (b.Has(at, 1)) {
        const int size = b.Data[at++];
        if (size == 0)
            break;
        at += size;
    }
    return at;
}

qint64 ColourTableBytes(int packed)
{
    return packed & 0x80 ? 3 * (qint64(1) << ((packed & 7) + 1)) : 0;
}

// The packet is stored raw, its bytes read as sub-block sizes up to a
// "magic trailer" (1, 255, 254 ... 0, then the blocks' end) that ends every
// such path. Blanked without it, the packet would be read as other blocks: a
// packet without its whole trailer is not touched.
void GifPlaces(const TBytes& b, std::vector<TMetadataPlace>& places)
{
    static const std::array<uchar, 258> Trailer = [] {
        std::array<uchar, 258> bytes{};
        bytes[0] = 1;
        for (int i = 0; i < 256; ++i)
            bytes[size_t(i) + 1] = uchar(255 - i);
        return bytes;  // and a last 0: the blocks' end
    }();
    static const std::boyer_moore_horspool_searcher trailer(Trailer.begin(), Trailer.end());
    if (!b.Has(0, 13))
        return;
    for (qint64 at = 13 + ColourTableBytes(b.Data[10]); b.Has(at, 2);) {
        const int introducer = b.Data[at];
        if (introducer == 0x2C) {  // an image: descriptor, colour table, code size, data
            if (!b.Has(at, 10))
                break;
            at = SkipSubBlocks(b, at + 10 + ColourTableBytes(b.Data[at + 9]) + 1);
        } else if (introducer == 0x21 && b.Data[at + 1] == 0xFF && b.Is(at + 2, "\x0BXMP DataXMP", 12)) {
            const uchar* data = b.Data + at + 14;
            const uchar* end = std::search(data, b.Data + b.Size, trailer);
            if (end == b.Data + b.Size) {
                places.push_back({TKind::Sealed, {}, -1});
                return;
            }
            places.push_back(Place(TKind::Xmp, at + 14, end - data));
            at = end - b.Data + qint64(Trailer.size());
        } else if (introducer == 0x21) {
            at = SkipSubBlocks(b, at + 2);
        } else {
            break;  // the trailer, or bytes that are no block
        }
    }
}

// --- Any other format: no walker, but its bytes may name a location's namespace --------

void OtherPlaces(const TBytes& b, std::vector<TMetadataPlace>& places)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(b.Data), b.Size);
    if (bytes.contains("http://ns.adobe.com/exif/1.0/") || bytes.contains("http://www.dji.com/drone-dji/1.0/"))
        places.push_back({TKind::Sealed, {}, -1});
}

}  // namespace

std::vector<TMetadataPlace> MetadataPlaces(const uchar* file, qint64 size)
{
    const TBytes b{file, size};
    std::vector<TMetadataPlace> places;
    if (b.Is(0, "\xFF\xD8", 2))
        JpegPlaces(b, places);
    else if (b.Is(0, "\x89PNG\r\n\x1A\n", 8))
        PngPlaces(b, places);
    else if (b.Is(0, "RIFF", 4) && b.Is(8, "WEBP", 4))
        WebpPlaces(b, places);
    else if (TTiffView tiff; tiff.Open(file, size))
        TiffPlaces(tiff, places);
    else if (b.Is(0, "II+\0", 4) || b.Is(0, "MM\0+", 4))
        places.push_back({TKind::Sealed, {}, -1});  // BigTIFF: wider entries than the walk reads
    else if (b.Is(4, "ftyp", 4))
        HeifPlaces(b, places);
    else if (b.Is(0, "GIF8", 4))
        GifPlaces(b, places);
    else
        OtherPlaces(b, places);
    return places;
}
