#include "imaging/metadata/LocationErase.h"

#include "imaging/metadata/XmpEdit.h"

#include <QString>
#include <QXmlStreamReader>
#include <cstring>
#include <vector>

namespace {

// --- EXIF --------------------------------------------------------------------------

constexpr quint16 GpsInfoTag = 0x8825;
constexpr qint64 EntrySize = 12;

// Bounds-checked reads and writes in a TIFF structure of either byte order.
struct TTiff {
    uchar* Data = nullptr;
    qint64 Size = 0;
    bool BigEndian = false;

    bool Has(qint64 at, qint64 count) const { return at >= 0 && count >= 0 && at <= Size && count <= Size - at; }
    quint32 Read(qint64 at, int bytes) const
    {
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i) {
            const quint32 byte = Data[at + i];
            value |= BigEndian ? byte << (8 * (bytes - 1 - i)) : byte << (8 * i);
        }
        return value;
    }
    void Write16(qint64 at, quint16 value)
    {
        Data[at + (BigEndian ? 0 : 1)] = uchar(value >> 8);
        Data[at + (BigEndian ? 1 : 0)] = uchar(value);
    }
    void Zero(qint64 at, qint64 count)
    {
        if (at < 0 || at >= Size)
            return;
        std::memset(Data + at, 0, size_t(std::min(count, Size - at)));
    }
};

bool OpenTiff(uchar* data, qsizetype size, TTiff& tiff)
{
    tiff = {data, size, size >= 2 && data[0] == 'M' && data[1] == 'M'};
    if (size < 8 || !((data[0] == 'I' && data[1] == 'I') || tiff.BigEndian))
        return false;
    return tiff.Read(2, 2) == 42;  // BigTIFF (43) has wider entries
}

qint64 TypeSize(quint32 type)
{
    switch (type) {
    case 3: case 8: return 2;               // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4;  // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: return 8;      // RATIONAL, SRATIONAL, DOUBLE
    default: return 1;                       // BYTE, ASCII, SBYTE, UNDEFINED and unknown
    }
}

struct TRange {
    qint64 From = 0;
    qint64 To = 0;
    bool Meets(const TRange& other) const { return From < other.To && other.From < To; }
};

// The GPS directory at At, with the values it holds outside its entries, when
// it reads as one: GPS tags only, nothing laid over the header or IFD 0.
// Empty when it does not.
std::vector<TRange> GpsDirectory(const TTiff& tiff, qint64 at, const TRange& ifd0)
{
    constexpr qint64 MostGpsTags = 32, LastGpsTag = 0x1F;
    const TRange header{0, 8};
    if (!tiff.Has(at, 2) || tiff.Read(at, 2) > MostGpsTags)
        return {};
    const qint64 count = tiff.Read(at, 2);
    const TRange directory{at, std::min(at + 2 + EntrySize * count + 4, tiff.Size)};
    if (!tiff.Has(at, 2 + EntrySize * count) || directory.Meets(header) || directory.Meets(ifd0))
        return {};
    std::vector<TRange> ranges{directory};
    for (qint64 i = 0; i < count; ++i) {
        const qint64 entry = at + 2 + EntrySize * i;
        const qint64 bytes = TypeSize(tiff.Read(entry + 2, 2)) * qint64(tiff.Read(entry + 4, 4));
        if (tiff.Read(entry, 2) > LastGpsTag)
            return {};
        if (bytes <= 4)
            continue;
        const qint64 offset = tiff.Read(entry + 8, 4);
        const TRange value{offset, offset + bytes};
        if (!tiff.Has(offset, bytes) || value.Meets(header) || value.Meets(ifd0) || value.Meets(directory))
            return {};
        ranges.push_back(value);
    }
    return ranges;
}

}  // namespace

TErasure EraseExifLocation(uchar* data, qsizetype size)
{
    // Some writers keep the JPEG segment's prefix in other containers.
    if (size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0) {
        data += 6;
        size -= 6;
    }
    TTiff tiff;
    if (!OpenTiff(data, size, tiff))
        return TErasure::Impossible;  // an EXIF block that cannot be read may still hold one
    const qint64 ifd = tiff.Read(4, 4);
    if (!tiff.Has(ifd, 2))
        return TErasure::Nothing;
    const qint64 count = tiff.Read(ifd, 2);
    const TRange ifd0{ifd, std::min(ifd + 2 + EntrySize * count + 4, tiff.Size)};
    int pointers = 0;
    for (qint64 i = 0; i < count && tiff.Has(ifd + 2 + EntrySize * i, EntrySize); ++i)
        pointers += tiff.Read(ifd + 2 + EntrySize * i, 2) == GpsInfoTag;
    if (pointers > 1)
        return TErasure::Impossible;  // which one a reader follows is its own choice
    for (qint64 i = 0; i < count && tiff.Has(ifd + 2 + EntrySize * i, EntrySize); ++i) {
        const qint64 entry = ifd + 2 + EntrySize * i;
        if (tiff.Read(entry, 2) != GpsInfoTag)
            continue;
        const qint64 gps = tiff.Read(entry + 8, 4);
        const std::vector<TRange> ranges = GpsDirectory(tiff, gps, ifd0);
        if (ranges.empty() && tiff.Has(gps, 2))
            return TErasure::Impossible;  // not a GPS directory as readers take one: nothing is guessed at
        for (const TRange& range : ranges)
            tiff.Zero(range.From, range.To - range.From);
        // The entries after it, and the offset of the next directory, move up.
        const qint64 end = ifd0.To;
        std::memmove(data + entry, data + entry + EntrySize, size_t(std::max<qint64>(end - entry - EntrySize, 0)));
        tiff.Zero(std::max(end - EntrySize, entry), std::min(EntrySize, end - entry));
        tiff.Write16(ifd, quint16(count - 1));
        return TErasure::Erased;
    }
    return TErasure::Nothing;
}

// --- XMP ---------------------------------------------------------------------------

namespace {

struct TSpan {
    qint64 From = 0;
    qint64 To = 0;
};

// Where Name="value" stands in a start tag (Text from Tag to TagEnd), or an
// empty span.
TSpan AttributeIn(const QString& text, qint64 tag, qint64 tagEnd, const QString& name)
{
    for (qint64 at = text.indexOf(name, tag); at >= 0 && at < tagEnd; at = text.indexOf(name, at + 1)) {
        if (!text[at - 1].isSpace())
            continue;
        qint64 k = at + name.size();
        while (k < tagEnd && text[k].isSpace())
            ++k;
        if (k >= tagEnd || text[k] != u'=')
            continue;
        ++k;
        while (k < tagEnd && text[k].isSpace())
            ++k;
        if (k >= tagEnd || (text[k] != u'"' && text[k] != u'\''))
            continue;
        const qint64 close = text.indexOf(text[k], k + 1);
        if (close >= 0 && close < tagEnd)
            return {at, close + 1};
    }
    return {};
}

// The spans of every exif:GPS property; false when the packet is not
// well-formed. Text holds the packet one byte to a character, so that its
// offsets are the packet's.
bool GpsSpans(const QString& text, std::vector<TSpan>& spans)
{
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The reader's offset may be a character past the token's end: the
        // tags are found from it backwards.
        const QString name = xml.qualifiedName().toString();
        const qint64 tagEnd = xml.characterOffset();
        const qint64 tag = text.lastIndexOf(QLatin1Char('<') + name, tagEnd);
        if (tag < 0)
            return false;
        if (IsXmpLocation(xml.namespaceUri(), xml.name())) {
            xml.skipCurrentElement();
            const qint64 close = text.lastIndexOf(QStringLiteral("</") + name, xml.characterOffset());
            spans.push_back({tag, text.indexOf(QLatin1Char('>'), close > tag ? close : tag) + 1});
            continue;
        }
        for (const QXmlStreamAttribute& attribute : xml.attributes())
            if (IsXmpLocation(attribute.namespaceUri(), attribute.name()))
                spans.push_back(AttributeIn(text, tag, tagEnd, attribute.qualifiedName().toString()));
    }
    return !xml.hasError();
}

}  // namespace

TErasure EraseXmpLocation(char* xmp, qsizetype size)
{
    std::vector<TSpan> spans;
    // A packet that does not parse may still hold one in any letter case
    // ("GpsLatitude", a drone's).
    if (!GpsSpans(QString::fromLatin1(xmp, size), spans))
        return QByteArray(xmp, size).toLower().contains("gps") ? TErasure::Impossible : TErasure::Nothing;
    if (spans.empty())
        return TErasure::Nothing;
    for (const TSpan& span : spans)
        if (span.To > span.From)
            std::memset(xmp + span.From, ' ', size_t(span.To - span.From));
    std::vector<TSpan> left;
    return GpsSpans(QString::fromLatin1(xmp, size), left) && left.empty() ? TErasure::Erased : TErasure::Impossible;
}
