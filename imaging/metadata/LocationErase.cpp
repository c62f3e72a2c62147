#include "imaging/metadata/LocationErase.h"

#include "imaging/metadata/TiffView.h"
#include "imaging/metadata/XmpEdit.h"

#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// --- EXIF --------------------------------------------------------------------------

constexpr quint16 GpsInfoTag = 0x8825;
constexpr qint64 EntrySize = TTiffView::EntrySize;

struct TRange {
    qint64 From = 0;
    qint64 To = 0;
    bool Meets(const TRange& other) const { return From < other.To && other.From < To; }
};

// The GPS directory at At, with the values it holds outside its entries, when
// it reads as one: GPS tags only, nothing laid over the header or IFD 0.
// Empty when it does not.
std::vector<TRange> GpsDirectory(const TTiffView& tiff, qint64 at, const TRange& ifd0)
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
        const qint64 entry = TTiffView::Entry(at, i);
        if (tiff.Tag(entry) > LastGpsTag)
            return {};
        const qint64 bytes = tiff.ValueBytes(entry);
        if (bytes <= 4)
            continue;
        const TRange value{tiff.ValueAt(entry), tiff.ValueAt(entry) + bytes};
        if (!tiff.Has(value.From, bytes) || value.Meets(header) || value.Meets(ifd0) || value.Meets(directory))
            return {};
        ranges.push_back(value);
    }
    return ranges;
}

void Zero(uchar* data, qint64 size, const TRange& range)
{
    const qint64 from = std::max<qint64>(range.From, 0), to = std::min(range.To, size);
    if (from < to)
        std::memset(data + from, 0, size_t(to - from));
}

}  // namespace

TErasure EraseExifLocation(uchar* data, qsizetype size)
{
    // Some writers keep the JPEG segment's prefix in other containers.
    if (size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0) {
        data += 6;
        size -= 6;
    }
    TTiffView tiff;
    if (!tiff.Open(data, size))
        return TErasure::Impossible;  // an EXIF block that cannot be read may still hold one
    const qint64 ifd = tiff.FirstDirectory();
    if (!tiff.Has(ifd, 2))
        return TErasure::Nothing;
    const qint64 count = tiff.Read(ifd, 2);
    const TRange ifd0{ifd, std::min(ifd + 2 + EntrySize * count + 4, tiff.Size)};
    qint64 pointer = -1;
    for (qint64 i = 0; i < count && tiff.Has(TTiffView::Entry(ifd, i), EntrySize); ++i) {
        if (tiff.Tag(TTiffView::Entry(ifd, i)) != GpsInfoTag)
            continue;
        if (pointer >= 0)
            return TErasure::Impossible;  // two: which one a reader follows is its own choice
        pointer = TTiffView::Entry(ifd, i);
    }
    if (pointer < 0)
        return TErasure::Nothing;
    const qint64 gps = tiff.Read(pointer + 8, 4);
    const std::vector<TRange> ranges = GpsDirectory(tiff, gps, ifd0);
    if (ranges.empty() && tiff.Has(gps, 2))
        return TErasure::Impossible;  // not a GPS directory as readers take one: nothing is guessed at
    for (const TRange& range : ranges)
        Zero(data, size, range);
    // The entries after it, and the offset of the next directory, move up;
    // the count says one fewer.
    const qint64 end = ifd0.To;
    std::memmove(data + pointer, data + pointer + EntrySize, size_t(std::max<qint64>(end - pointer - EntrySize, 0)));
    Zero(data, size, {std::max(end - EntrySize, pointer), end});
    const quint16 fewer = quint16(count - 1);
    data[ifd + (tiff.BigEndian ? 0 : 1)] = uchar(fewer >> 8);
    data[ifd + (tiff.BigEndian ? 1 : 0)] = uchar(fewer);
    return TErasure::Erased;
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
