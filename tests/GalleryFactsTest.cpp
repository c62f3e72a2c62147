// What a page says of a photo, read from its metadata blocks: the caption
// texts of XMP, IPTC and EXIF and the date taken; the cell's colour.
#include "gallery/PictureColour.h"
#include "gallery/PictureFacts.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <vector>

namespace {
using TTags = std::vector<std::pair<quint16, QByteArray>>;

// Low byte first, as the "II" mark of ExifBlock promises: 0x8769 is written as 69 87.
void Put16(QByteArray& out, quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); }
void Put32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// A little-endian TIFF block: IFD 0 with ASCII Tags0, and an Exif IFD with
// ASCII TagsExif behind its pointer (0x8769) when there are any.
QByteArray ExifBlock(const TTags& tags0, const TTags& tagsExif = {})
{
    // An IFD is a two-byte entry count, twelve bytes per entry and a four-byte offset of the next
    // IFD, so one entry takes 18 bytes.
    const auto ifdSize = [](size_t n) { return quint32(2 + 12 * n + 4); };
    const size_t n0 = tags0.size() + (tagsExif.empty() ? 0 : 1);
    // Both offsets must be known before anything is written, since IFD 0 points ahead to the Exif
    // IFD and entries point ahead to the data. With one tag in each IFD, IFD 0 has two entries and
    // 30 bytes after the 8-byte header, so the Exif IFD starts at 38 and the data at 56.
    const quint32 exifAt = 8 + ifdSize(n0);
    quint32 dataAt = exifAt + (tagsExif.empty() ? 0 : ifdSize(tagsExif.size()));
    QByteArray ifds, data;
    const auto writeIfd = [&](const TTags& tags, bool pointer) {
        Put16(ifds, quint16(tags.size() + (pointer ? 1 : 0)));
        for (const auto& [tag, text] : tags) {
            // TIFF counts the closing NUL of an ASCII value, so it has to be part of the size
            // written below.
            const QByteArray value = text + '\0';
            Put16(ifds, tag);
            Put16(ifds, 2);  // ASCII
            Put32(ifds, quint32(value.size()));
            // A value of up to four bytes stands in the entry itself, where a longer one has its
            // offset: "x" with its NUL is two bytes, padded to four.
            if (value.size() <= 4) {
                ifds += value.leftJustified(4, '\0');
            } else {
                // The offset counts from the start of the block and must be taken before the value
                // is appended, while data.size() is still where it will begin.
                Put32(ifds, dataAt + quint32(data.size()));
                data += value;
            }
        }
        if (pointer) {
            Put16(ifds, 0x8769);
            Put16(ifds, 4);  // LONG
            Put32(ifds, 1);
            Put32(ifds, exifAt);
        }
        Put32(ifds, 0);
    };
    writeIfd(tags0, !tagsExif.empty());
    if (!tagsExif.empty())
        writeIfd(tagsExif, false);
    // The length is given because the literal holds a NUL, at which QByteArray would otherwise
    // stop and drop the fourth byte.
    QByteArray block("II*\0", 4);
    Put32(block, 8);
    return block + ifds + data;
}

// The start tag of rdf:Description is left open, so the argument must close it with ">": either at
// once, followed by child elements, or after attributes of its own.
QByteArray Xmp(const QByteArray& description)
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"" +
           description + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

QByteArray Dataset(int record, int number, const QByteArray& value)
{
    // An IPTC dataset has its length high byte first, unlike the Exif numbers above: "A caption"
    // gets 00 09.
    QByteArray d;
    d.append(char(0x1C)).append(char(record)).append(char(number));
    d.append(char(value.size() >> 8)).append(char(value.size() & 0xFF));
    return d + value;
}
}  // namespace

TEST(GalleryFacts, XmpTitleForms)
{
    struct Row {
        const char* what;
        QByteArray xmp;
        QString title;
    };
    const Row rows[] = {
        {"x-default first", Xmp("><dc:title><rdf:Alt><rdf:li xml:lang=\"fr\">Port</rdf:li>"
                                "<rdf:li xml:lang=\"x-default\">Harbour</rdf:li></rdf:Alt></dc:title>"),
         "Harbour"},
        {"an empty x-default", Xmp("><dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\"></rdf:li>"
                                   "<rdf:li xml:lang=\"de\">Hafen</rdf:li></rdf:Alt></dc:title>"),
         "Hafen"},
        {"only an empty language tag", Xmp("><dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\"/></rdf:Alt></dc:title>"), ""},
        {"attribute form", Xmp(" dc:title=\"Quay &amp; boats\">"), "Quay & boats"},
        {"entities stay text", Xmp("><dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">&lt;b&gt;hi&lt;/b&gt;</rdf:li></rdf:Alt></dc:title>"),
         "<b>hi</b>"},
        {"not XML", "<x:xmpmeta><dc:title", ""},
        {"none", Xmp(">"), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TPictureMetadata metadata;
        metadata.Xmp = row.xmp;
        EXPECT_EQ(CaptionSourcesOf(metadata).XmpTitle, row.title);
    }
}

TEST(GalleryFacts, IptcExifAndDateTaken)
{
    TPictureMetadata metadata;
    // Dataset 1:90 with ESC % G declares UTF-8 for the texts that follow.
    metadata.Iptc = Dataset(1, 90, "\x1B%G") + Dataset(2, 105, "Caf\xC3\xA9 headline") + Dataset(2, 120, "A caption");
    metadata.Exif = ExifBlock({{0x010E, "OLYMPUS DIGITAL CAMERA   "}}, {{0x9003, "2023:07:12 14:03:07"}});
    const TCaptionSources sources = CaptionSourcesOf(metadata);
    EXPECT_EQ(sources.IptcHeadline, QString::fromUtf8("Café headline"));
    EXPECT_EQ(sources.IptcCaption, "A caption");
    EXPECT_EQ(sources.ExifDescription, "OLYMPUS DIGITAL CAMERA   ");
    // With both texts present, the IPTC caption has to win over the one a camera wrote into EXIF.
    EXPECT_EQ(MakeCaption(sources).Description, "A caption");
    EXPECT_EQ(DateTakenOf(metadata), "2023-07-12T14:03:07");

    // IPTC without a character set: Windows-1252 unless the bytes are UTF-8
    // (the curly apostrophe is 0x92 there, a control in Latin-1).
    metadata.Iptc = Dataset(2, 105, "Caf\xE9 au bord de l\x92""eau \x80");
    // 0xE9 followed by a space is not valid UTF-8, which forces the fallback. The literal above is
    // split after \x92 because the hex escape would otherwise take in the "ea" of "eau".
    EXPECT_EQ(CaptionSourcesOf(metadata).IptcHeadline, QString::fromUtf8("Café au bord de l’eau €"));
    // The tail is a dataset marker and a record number without number or length; the headline
    // before it must survive.
    metadata.Iptc = Dataset(2, 105, "Caf\xC3\xA9") + QByteArray("\x1C\x02", 2);  // cut short after it
    EXPECT_EQ(CaptionSourcesOf(metadata).IptcHeadline, QString::fromUtf8("Café"));

    // Zeros, blanks, a month 13 and an empty text all have to give no date, not a made-up one.
    for (const char* date : {"0000:00:00 00:00:00", "    :  :     :  :  ", "2023:13:40 10:00:00", ""}) {
        SCOPED_TRACE(date);
        metadata.Exif = ExifBlock({{0x010E, "x"}}, {{0x9003, date}});
        EXPECT_EQ(DateTakenOf(metadata), "");
    }
    EXPECT_EQ(DateTakenOf({}), "");
    metadata.Exif = "garbage";
    EXPECT_EQ(CaptionSourcesOf(metadata).ExifDescription, "");
}

TEST(GalleryFacts, DominantColourIsTheLargestArea)
{
    QImage sunset(200, 100, QImage::Format_RGB32);
    sunset.fill(QColor(250, 140, 20));  // orange, two thirds
    // Orange keeps 67 of 100 rows. An average of the two colours would be near (174, 107, 53), so
    // the exact orange shows that areas are compared and not blended.
    QPainter(&sunset).fillRect(0, 0, 200, 33, QColor(20, 40, 120));  // a deep blue sky above
    EXPECT_EQ(DominantColour(sunset), 0xFA8C14u);

    QImage clear(64, 64, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QPainter(&clear).fillRect(0, 0, 8, 8, QColor(0, 200, 0));  // small, but the only opaque part
    EXPECT_EQ(DominantColour(clear), 0x00C800u);
    // A null image has no pixels to count and yields a middle grey.
    EXPECT_EQ(DominantColour(QImage()), 0x808080u);

    EXPECT_EQ(ColourText(0x0a0b0c), "#0a0b0c");
    EXPECT_EQ(ParseColourText("#0a0b0c"), 0x0a0b0cu);
    // Near misses: no digits, seven characters without the "#", one digit too few or too many,
    // letters that are not hex, and a colour name.
    for (const char* bad : {"", "#", "0a0b0c0", "#0a0b0", "#0a0b0cc", "#zzzzzz", "red"})
        EXPECT_FALSE(ParseColourText(bad).has_value()) << bad;
}
