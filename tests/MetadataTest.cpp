// Each metadata choice writes exactly what it promises, and the location
// never leaves unless asked for. Fixtures are made here: EXIF with libexif,
// XMP and IPTC by hand.
#include "imaging/core/Bitmap.h"
#include "imaging/formats/JpegImage.h"
#include "imaging/formats/JpegCodec.h"
#include "imaging/metadata/IptcEdit.h"
#include "imaging/metadata/LocationPatches.h"
#include "imaging/metadata/MetadataCopy.h"
#include "imaging/load/PictureForBox.h"
#include "imaging/formats/PngCodec.h"
#include "imaging/formats/PngImage.h"
#include "imaging/formats/WebpCodec.h"
#include "imaging/formats/HeifCodec.h"
#include "imaging/formats/SaveOptions.h"
#include "tests/PhotoFixtures.h"
#include "tests/TestUtil.h"

#include <QtEndian>
#include <QFileInfo>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>
#include <lcms2.h>
#include <map>
#include <memory>

namespace {

// Deleter for ExifHandle: it drops the handle's one reference, and libexif frees the data with its
// entries when the last reference goes. A return or failed assertion in the middle of a function
// therefore leaks nothing.
struct DataUnref {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
using ExifHandle = std::unique_ptr<ExifData, DataUnref>;

// Allocates an entry and its value from one ExifMem, because libexif releases the value through
// the entry's own allocator. The size follows from format and count: three rationals take 8 * 3 =
// 24 bytes. Adding the entry to the directory takes a reference, so the local ones are dropped at
// the end and the returned pointer is only borrowed: it lives as long as data does.
ExifEntry* NewEntry(ExifData* data, ExifIfd ifd, ExifTag tag, ExifFormat format, unsigned components)
{
    ExifMem* mem = exif_mem_new_default();
    ExifEntry* entry = exif_entry_new_mem(mem);
    entry->tag = tag;
    entry->format = format;
    entry->components = components;
    entry->size = exif_format_get_size(format) * components;
    entry->data = static_cast<unsigned char*>(exif_mem_alloc(mem, entry->size));
    exif_content_add_entry(data->ifd[ifd], entry);
    exif_entry_unref(entry);
    exif_mem_unref(mem);
    return entry;
}

// EXIF text counts its terminating NUL as a component, hence strlen + 1. ASCII components are one
// byte each, so entry->size is also the number of bytes to copy.
void AddText(ExifData* data, ExifIfd ifd, ExifTag tag, const char* text)
{
    ExifEntry* entry = NewEntry(data, ifd, tag, EXIF_FORMAT_ASCII, unsigned(std::strlen(text) + 1));
    std::memcpy(entry->data, text, entry->size);
}

// Writes the value in Intel order whatever data is set to, so callers must have set data to Intel
// order first.
void AddShort(ExifData* data, ExifIfd ifd, ExifTag tag, ExifShort value)
{
    exif_set_short(NewEntry(data, ifd, tag, EXIF_FORMAT_SHORT, 1)->data, EXIF_BYTE_ORDER_INTEL, value);
}

// A camera's EXIF: author and rights, orientation 6, make, date, a GPS
// position and a thumbnail.
QByteArray CameraExif()
{
    ExifHandle data(exif_data_new());
    // With this option on, libexif may add, correct or remove tags to suit the specification. The
    // fixture should hold just the entries added below.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // Must come before any entry: libexif converts existing values when the byte order changes,
    // and the helpers here already write Intel bytes.
    exif_data_set_byte_order(data.get(), EXIF_BYTE_ORDER_INTEL);
    AddText(data.get(), EXIF_IFD_0, EXIF_TAG_ARTIST, "Ada Example");
    AddText(data.get(), EXIF_IFD_0, EXIF_TAG_COPYRIGHT, "(c) 2026 Ada Example");
    AddText(data.get(), EXIF_IFD_0, EXIF_TAG_MAKE, "Camera Maker");
    AddShort(data.get(), EXIF_IFD_0, EXIF_TAG_ORIENTATION, 6);
    AddText(data.get(), EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, "2026:12:15 10:00:00");
    // The GPS tags are plain numbers in libexif, not ExifTag enumerators, because their values
    // repeat in other directories. Hence the casts.
    AddText(data.get(), EXIF_IFD_GPS, ExifTag(EXIF_TAG_GPS_LATITUDE_REF), "N");
    ExifEntry* latitude = NewEntry(data.get(), EXIF_IFD_GPS, ExifTag(EXIF_TAG_GPS_LATITUDE), EXIF_FORMAT_RATIONAL, 3);
    // Each rational is a 4-byte numerator and a 4-byte denominator, so they lie 8 bytes apart. The
    // loop stores 48/1, 49/1 and 50/1: 48 degrees, 49 minutes, 50 seconds.
    for (int i = 0; i < 3; ++i)
        exif_set_rational(latitude->data + 8 * i, EXIF_BYTE_ORDER_INTEL, ExifRational{unsigned(48 + i), 1});
    // IFD 1 describes the thumbnail; compression 6 is the TIFF code for JPEG.
    AddShort(data.get(), EXIF_IFD_1, EXIF_TAG_COMPRESSION, 6);
    const QByteArray thumbnail = JpegEncode(Gradient(8, 8), {});
    // The ExifData owns its thumbnail and frees it with its default allocator, so the copy has to
    // come from malloc, not new or the QByteArray's own buffer.
    data->data = static_cast<unsigned char*>(std::malloc(size_t(thumbnail.size())));
    std::memcpy(data->data, thumbnail.constData(), size_t(thumbnail.size()));
    data->size = unsigned(thumbnail.size());
    unsigned char* bytes = nullptr;
    unsigned size = 0;
    exif_data_save_data(data.get(), &bytes, &size);
    // libexif saves the block with the six bytes "Exif\0\0" in front. They are cut off, so that
    // callers get a bare TIFF block beginning with its byte order mark.
    const QByteArray block(reinterpret_cast<const char*>(bytes) + 6, qsizetype(size) - 6);
    std::free(bytes);
    return block;
}

// What libexif reads back: tag -> value text, per IFD, and the thumbnail size.
struct ExifSeen {
    // Keyed by directory and tag together, since a tag number alone is ambiguous: GPS numbers such
    // as 1 and 2 mean other things elsewhere. Should a directory hold a tag twice, the later value
    // stays.
    std::map<std::pair<int, int>, std::string> Tags;
    unsigned ThumbnailSize = 0;
    bool Has(ExifIfd ifd, int tag) const { return Tags.count({ifd, tag}) > 0; }
    // A missing tag gives an empty string, the same as a tag with empty text. Use Has where that
    // difference matters.
    std::string Value(ExifIfd ifd, int tag) const
    {
        const auto it = Tags.find({ifd, tag});
        return it == Tags.end() ? std::string() : it->second;
    }
    // Asks whether a whole directory has any entry left, which catches leftovers that a check of
    // single tags would miss.
    bool AnyIn(ExifIfd ifd) const
    {
        return std::any_of(Tags.begin(), Tags.end(), [&](const auto& t) { return t.first.first == ifd; });
    }
};

// Bytes: a TIFF block, or a whole JPEG file.
ExifSeen ReadExif(const QByteArray& bytes, bool tiffBlock)
{
    ExifSeen seen;
    if (bytes.isEmpty())
        return seen;
    // libexif recognises a block by its "Exif\0\0" prefix, so a bare TIFF block gets it back here.
    // In a whole JPEG file libexif finds the EXIF segment itself. The length 6 is given because
    // the literal contains NULs.
    const QByteArray data = tiffBlock ? QByteArray("Exif\0\0", 6) + bytes : bytes;
    ExifHandle exif(exif_data_new_from_data(reinterpret_cast<const unsigned char*>(data.constData()),
                                            unsigned(data.size())));
    if (!exif)
        return seen;
    for (int ifd = 0; ifd < EXIF_IFD_COUNT; ++ifd) {
        ExifContent* content = exif->ifd[ifd];
        for (unsigned i = 0; i < content->count; ++i) {
            char text[256] = {};
            // The value comes as readable text, not raw numbers: orientation 1 reads "Top-left".
            // Text longer than the buffer is cut short.
            exif_entry_get_value(content->entries[i], text, sizeof text);
            seen.Tags[{ifd, content->entries[i]->tag}] = text;
        }
    }
    seen.ThumbnailSize = exif->size;
    return seen;
}

const QByteArray CameraXmp = QByteArrayLiteral(
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
    "    xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"\n"
    "    tiff:Orientation=\"6\" exif:GPSLatitude=\"48,51.5N\">\n"
    "   <dc:creator><rdf:Seq><rdf:li>Ada Example</rdf:li></rdf:Seq></dc:creator>\n"
    "   <dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\">\xC2\xA9 2026 Ada &amp; co</rdf:li></rdf:Alt></dc:rights>\n"
    "   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">A quiet harbour</rdf:li></rdf:Alt></dc:description>\n"
    "   <exif:GPSLongitude>2,21.1E</exif:GPSLongitude>\n"
    "  </rdf:Description>\n"
    " </rdf:RDF>\n"
    "</x:xmpmeta>\n"
    "<?xpacket end=\"w\"?>");

// One IPTC dataset: the marker 0x1C, record, number, a two-byte big-endian length, then the value.
// "Brest" as 2:90 becomes 1C 02 5A 00 05 and its five letters. Values must stay under 32768 bytes,
// as the top bit of the length marks the extended form.
QByteArray Dataset(int record, int number, const QByteArray& value)
{
    QByteArray d;
    d.append(char(0x1C)).append(char(record)).append(char(number));
    d.append(char(value.size() >> 8)).append(char(value.size() & 0xFF));
    return d + value;
}

const QByteArray CameraIptc = Dataset(1, 90, "\x1B%G") + Dataset(2, 0, QByteArray("\0\4", 2)) +
                              Dataset(2, 80, "Ada Example") + Dataset(2, 90, "Brest") +
                              Dataset(2, 116, "(c) 2026 Ada Example") + Dataset(2, 120, "A quiet harbour");

TPictureMetadata Camera()
{
    // The profile bytes are no real ICC profile. That is enough where bytes are only compared, and
    // the PNG test relies on libpng refusing them.
    return {CameraExif(), CameraXmp, CameraIptc, QByteArray("a profile")};
}

// The segments of a JPEG file up to its first scan: marker and payload.
std::vector<std::pair<int, QByteArray>> Segments(const QByteArray& jpeg)
{
    std::vector<std::pair<int, QByteArray>> segments;
    // Starts behind the two-byte start marker. A segment's length counts its own two bytes but not
    // the marker: a length of 16 means 14 bytes of payload and a step of 18 to the next segment.
    for (qsizetype at = 2; at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF;) {
        const int marker = uchar(jpeg[at + 1]);
        // The entropy-coded data after a scan header has no segment lengths to step by, so the
        // walk ends here.
        if (marker == 0xDA)
            break;
        const int length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        segments.push_back({marker, jpeg.mid(at + 4, length - 2)});
        at += 2 + length;
    }
    return segments;
}

// The chunks of a PNG file: type and data.
std::vector<std::pair<QByteArray, QByteArray>> Chunks(const QByteArray& png)
{
    std::vector<std::pair<QByteArray, QByteArray>> chunks;
    // Starts behind the 8-byte signature. Each chunk adds 12 bytes to its data: length, type and
    // CRC, 4 each. An empty IEND is exactly 12 bytes, so the bound still lets it through. The CRC
    // is stepped over, not checked.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        chunks.push_back({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

}  // namespace

TEST(Metadata, EachChoiceKeepsWhatItPromises)
{
    const TPictureMetadata source = Camera();
    // The source must really hold a thumbnail and a position; otherwise the checks below that they
    // are gone would pass without proving anything.
    ASSERT_GT(ReadExif(source.Exif, true).ThumbnailSize, 0u);
    ASSERT_TRUE(ReadExif(source.Exif, true).Has(EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE));
    // The three flags say what should survive: author and rights, all the other tags and texts,
    // and the position. The cases show that keep location matters only together with All, and that
    // an untouched TSaveOptions writes nothing.
    struct Case {
        const char* name;
        TMetadataRules rules;
        bool author, everything, location;
    } cases[] = {
        {"none (the default)", TSaveOptions().MetadataRules(), false, false, false},
        {"none, even with keep location", {TMetadataChoice::None, true, false}, false, false, false},
        {"copyright", {TMetadataChoice::Copyright, false, false}, true, false, false},
        {"copyright, even with keep location", {TMetadataChoice::Copyright, true, false}, true, false, false},
        {"all", {TMetadataChoice::All, false, false}, true, true, false},
        {"all, keep location", {TMetadataChoice::All, true, false}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPictureMetadata out = MetadataToWrite(source, c.rules);
        EXPECT_TRUE(out.IccProfile.isEmpty());
        const ExifSeen exif = ReadExif(out.Exif, true);
        // With None the block itself is empty, not a TIFF block without tags.
        EXPECT_EQ(out.Exif.isEmpty(), !c.author);
        EXPECT_EQ(exif.Value(EXIF_IFD_0, EXIF_TAG_ARTIST), c.author ? "Ada Example" : "");
        EXPECT_EQ(exif.Value(EXIF_IFD_0, EXIF_TAG_COPYRIGHT).find("(c) 2026 Ada Example") == 0, c.author);
        EXPECT_EQ(exif.Has(EXIF_IFD_0, EXIF_TAG_MAKE), c.everything);
        EXPECT_EQ(exif.Has(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL), c.everything);
        EXPECT_EQ(exif.Value(EXIF_IFD_0, EXIF_TAG_ORIENTATION), c.everything ? "Top-left" : "");
        EXPECT_EQ(exif.AnyIn(EXIF_IFD_GPS), c.location);
        // The thumbnail goes with every choice, even All with the location kept, and its directory
        // IFD 1 goes with it.
        EXPECT_EQ(exif.ThumbnailSize, 0u);
        EXPECT_FALSE(exif.AnyIn(EXIF_IFD_1));

        const QString xmp = QString::fromUtf8(out.Xmp);
        EXPECT_EQ(out.Xmp.isEmpty(), !c.author);
        EXPECT_EQ(out.Xmp.startsWith("<?xpacket begin="), c.author);
        EXPECT_EQ(xmp.contains("Ada Example"), c.author);
        EXPECT_EQ(xmp.contains(QString::fromUtf8("\xC2\xA9 2026 Ada &amp; co")), c.author);
        EXPECT_EQ(xmp.contains("A quiet harbour"), c.everything);
        // The XMP holds its own copy of the orientation and must agree with EXIF; a 6 left in
        // either would contradict the other.
        EXPECT_EQ(xmp.contains("tiff:Orientation=\"1\""), c.everything);
        EXPECT_FALSE(xmp.contains("Orientation=\"6\""));
        EXPECT_EQ(xmp.contains("exif:GPSLatitude=\"48,51.5N\""), c.location);
        EXPECT_EQ(xmp.contains("<exif:GPSLongitude>2,21.1E</exif:GPSLongitude>"), c.location);
        // Wider than the two checks before it: no other property with GPS in its name may remain
        // either.
        EXPECT_EQ(xmp.contains("GPS"), c.location);

        const QByteArray authorOnly = Dataset(1, 90, "\x1B%G") + Dataset(2, 0, QByteArray("\0\4", 2)) +
                                      Dataset(2, 80, "Ada Example") + Dataset(2, 116, "(c) 2026 Ada Example");
        EXPECT_EQ(out.Iptc, c.everything ? CameraIptc : c.author ? authorOnly : QByteArray());
    }
}

// The profile has a flag of its own, the third rule, independent of the metadata choice: None with
// the flag keeps it, All without the flag drops it.
TEST(Metadata, ColourProfileOnlyWhenKept)
{
    const TPictureMetadata source = Camera();
    EXPECT_EQ(MetadataToWrite(source, {TMetadataChoice::None, false, true}).IccProfile, source.IccProfile);
    EXPECT_TRUE(MetadataToWrite(source, {TMetadataChoice::All, true, false}).IccProfile.isEmpty());
}

TEST(Metadata, UnreadableBlocksAreLeftOut)
{
    // Three kinds of damage: EXIF without a TIFF header, XMP with unclosed tags, and an IPTC
    // dataset that ends right after a length of FF FF, with no value behind it.
    const TPictureMetadata junk{QByteArray("not a TIFF block"), QByteArray("<x:xmpmeta><unclosed"),
                                QByteArray("\x1C\x02\x50\xFF\xFF"), {}};
    for (TMetadataChoice choice : {TMetadataChoice::Copyright, TMetadataChoice::All}) {
        const TPictureMetadata out = MetadataToWrite(junk, {choice, false, false});
        EXPECT_TRUE(out.Exif.isEmpty());
        EXPECT_TRUE(out.Xmp.isEmpty());
        if (choice == TMetadataChoice::Copyright) {
            EXPECT_TRUE(out.Iptc.isEmpty());
        }
    }
}

TEST(Metadata, JpegCarriesTheBlocksBesideItsComment)
{
    TIJpeg jpeg;
    TBitmap bitmap;
    bitmap.SetImage(Gradient(16, 16));
    jpeg.Assign(&bitmap);
    // The third rule is on, so the profile is written too and all four blocks can be looked for in
    // the file.
    const TPictureMetadata written = MetadataToWrite(Camera(), {TMetadataChoice::All, false, true});
    jpeg.SetMetadata(written);
    const QByteArray file = jpeg.SaveToBytes();

    // The order counts as well as the content. The lengths include NULs that the literals would
    // otherwise lose: the XMP name is 28 characters and its NUL, 29 in all; the ICC name is 11
    // characters, a NUL, then the bytes 1 and 1 for part one of one, 14 in all. The comment ends
    // with a NUL too.
    std::vector<std::pair<int, QByteArray>> expected{
        {0xE1, QByteArray("Exif\0\0", 6) + written.Exif},
        {0xE1, QByteArray("http://ns.adobe.com/xap/1.0/", 29) + written.Xmp},
        {0xED, IptcApp13Payload(written.Iptc)},
        {0xE2, QByteArray("ICC_PROFILE\0\1\1", 14) + written.IccProfile},
        {0xFE, DefaultJpegComment + '\0'},
    };
    auto segments = Segments(file);
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments.front().first, 0xE0);  // JFIF first
    // Drops JFIF, tables and frame header, and keeps 0xE1 to 0xED and the comment. An application
    // segment in that range that nobody asked for would therefore break the comparison below.
    std::erase_if(segments, [](const auto& s) { return s.first < 0xE1 || (s.first > 0xED && s.first != 0xFE); });
    EXPECT_EQ(segments, expected);
    // Read from the whole file, to show that an independent reader finds the block in its segment.
    EXPECT_EQ(ReadExif(file, false).Value(EXIF_IFD_0, EXIF_TAG_ORIENTATION), "Top-left");
    EXPECT_FALSE(ReadExif(file, false).AnyIn(EXIF_IFD_GPS));
    EXPECT_EQ(JpegDecode(file, 0).size(), QSize(16, 16));

    TIJpeg plain;  // nothing asked: nothing but the comment
    plain.Assign(&bitmap);
    // The markers allowed here are JFIF, comment, quantisation tables, baseline frame header and
    // Huffman tables. Any metadata segment fails and prints its marker.
    for (const auto& [marker, payload] : Segments(plain.SaveToBytes()))
        EXPECT_TRUE(marker == 0xE0 || marker == 0xFE || marker == 0xDB || marker == 0xC0 || marker == 0xC4) << marker;
}

TEST(Metadata, PngCarriesExifAndXmp)
{
    // Asks for the profile on purpose: its bytes are not a valid one, so the test also covers a
    // profile that has to be left out without losing the picture.
    const TPictureMetadata written = MetadataToWrite(Camera(), {TMetadataChoice::Copyright, false, true});
    TPNGImage png;
    TBitmap bitmap;
    bitmap.SetImage(Gradient(4, 4));
    png.Assign(&bitmap);
    png.SetMetadata(written);
    const QByteArray file = png.SaveToBytes();
    // The map gives access to the data by type, but would hide a repeated chunk and lose the
    // sequence. The list keeps both.
    std::map<QByteArray, QByteArray> chunks;
    QList<QByteArray> order;
    for (const auto& [type, data] : Chunks(file)) {
        chunks[type] = data;
        order.push_back(type);
    }
    // Each once, before the pixels, where every reader looks.
    EXPECT_EQ(order, QList<QByteArray>({"IHDR", "eXIf", "iTXt", "IDAT", "IEND"}));
    EXPECT_EQ(chunks["eXIf"], written.Exif);
    // The 22 bytes are the 17-character keyword with its NUL, then compression flag 0, method 0,
    // and the NULs that end an empty language and an empty translated keyword.
    EXPECT_EQ(chunks["iTXt"], QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + written.Xmp);
    EXPECT_EQ(chunks.count("iCCP"), 0u) << "a profile libpng refuses is left out, the picture still written";
    EXPECT_EQ(ReadExif(chunks["eXIf"], true).Value(EXIF_IFD_0, EXIF_TAG_ARTIST), "Ada Example");
    EXPECT_EQ(DecodePng(file).size(), QSize(4, 4));

    TPNGImage plain;
    plain.Assign(&bitmap);
    for (const auto& [type, data] : Chunks(plain.SaveToBytes()))
        EXPECT_TRUE(type == "IHDR" || type == "IDAT" || type == "IEND") << type.constData();
}

// A PNG keeps a colour profile that fits its RGB pixels as it is; any other is
// left out and the picture still written, whichever checks libpng makes itself.
TEST(Metadata, PngKeepsOnlyAProfileThatFitsIt)
{
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    // The first call has no buffer and only reports the size; the second fills a buffer of that
    // size.
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(grey, nullptr, &size);
    QByteArray greyProfile(qsizetype(size), '\0');
    cmsSaveProfileToMem(grey, greyProfile.data(), &size);
    cmsCloseProfile(grey);
    cmsFreeToneCurve(gamma);
    const QByteArray rgb = SwappedPrimariesProfile();
    // The last two cases differ in what is wrong. The cut profile is 4 bytes shorter than its
    // header says. The zeros have a matching length, 4 + 128 = 132 bytes, the size of an ICC
    // header and an empty tag table, but nothing else in the header is valid.
    const struct {
        const char* name;
        QByteArray profile;
        bool kept;
    } cases[] = {
        {"an RGB profile", rgb, true},
        {"a grey profile", greyProfile, false},
        {"an RGB profile cut short of the length it declares", rgb.left(rgb.size() - 4), false},
        {"zeros after a length of 132", BigEndian32(132) + QByteArray(128, '\0'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPictureMetadata metadata;
        metadata.IccProfile = c.profile;
        QByteArray file;
        EXPECT_NO_THROW(file = EncodePng(Gradient(4, 4), false, &metadata));
        // If the encoder threw, the line above has already recorded the failure and file is still
        // empty, so there is nothing to inspect.
        if (file.isEmpty())
            continue;
        int profiles = 0;
        for (const auto& [type, data] : Chunks(file))
            profiles += type == "iCCP";
        EXPECT_EQ(profiles, c.kept ? 1 : 0);
        TPictureMetadata read;
        // Reads the file back through the decoder as well: a kept profile must return byte for
        // byte, a refused one as empty.
        EXPECT_EQ(DecodePng(file, false, &read).size(), QSize(4, 4));
        EXPECT_EQ(read.IccProfile, c.kept ? c.profile : QByteArray());
    }
}

TEST(Metadata, ChoiceNamesAndStoredValues)
{
    TMetadataChoice choice = TMetadataChoice::All;
    // The mixed spellings are deliberate: a name is matched without regard to case.
    const std::pair<const char*, TMetadataChoice> names[] = {
        {"none", TMetadataChoice::None}, {"Copyright", TMetadataChoice::Copyright}, {"ALL", TMetadataChoice::All}};
    for (const auto& [name, value] : names) {
        EXPECT_TRUE(MetadataChoiceFromName(name, choice)) << name;
        EXPECT_EQ(choice, value);
    }
    EXPECT_FALSE(MetadataChoiceFromName("gps", choice));
    // Numbers outside the known choices, above or below, become None, the choice that writes
    // least.
    EXPECT_EQ(MetadataChoiceFromInt(7), TMetadataChoice::None);
    EXPECT_EQ(MetadataChoiceFromInt(-1), TMetadataChoice::None);

    TempDir dir;
    const QString ini = dir.Path("v.ini");
    TSaveOptions stored;
    stored.Metadata = TMetadataChoice::All;
    stored.KeepLocation = true;
    stored.KeepProfile = true;
    stored.SaveToIni(ini, "Resize");
    const TSaveOptions back(ini, "Resize");
    EXPECT_EQ(back.Metadata, TMetadataChoice::All);
    EXPECT_TRUE(back.KeepLocation);
    EXPECT_TRUE(back.KeepProfile);
    // This section was never written to the file. It must come up with the defaults, not with the
    // values saved under the other section.
    const TSaveOptions fresh(ini, "DoThumbs");
    EXPECT_EQ(fresh.Metadata, TMetadataChoice::None);
    EXPECT_FALSE(fresh.KeepLocation);
    EXPECT_FALSE(fresh.KeepProfile);
}

TEST(Metadata, BatchToolWritesTheChoiceAndNeverTheLocationByDefault)
{
    TempDir dir;
    JpegEncodeOptions options;
    // The source gets the camera's blocks unfiltered, location and orientation 6 included, so
    // whatever is missing from an output was removed by the tool.
    options.Metadata = Camera();
    options.Metadata.IccProfile.clear();
    const QString source = WriteFile(dir.Path("photo.jpg"), JpegEncode(Gradient(64, 48), options));
    struct Case {
        const char* name;
        QStringList args;
        bool author, everything, location;
    } cases[] = {
        {"default", {}, false, false, false},
        {"none", {"--metadata", "none", "--keep-location"}, false, false, false},
        {"copyright", {"--metadata", "copyright"}, true, false, false},
        {"all", {"--metadata", "all"}, true, true, false},
        {"all, keep location", {"--metadata", "all", "--keep-location"}, true, true, true},
    };
    int run = 0;
    for (const Case& c : cases) {
        // Five cases in four formats make 20 runs, each into its own numbered folder, so no run
        // can find the output of an earlier one.
        for (const char* format : {"jpg", "png", "webp", "avif"}) {
            SCOPED_TRACE(std::string(c.name) + " " + format);
            const QString out = dir.Path(QString::number(++run));
            const TToolRun tool = RunTool(QStringList{"convert", "--format", format} + c.args + QStringList{source, "-o", out});
            ASSERT_EQ(tool.Exit, 0) << tool.Err.toStdString();
            const QString path = out + "/photo." + format;
            const QByteArray file = ReadBytes(path);
            ExifSeen exif;
            // For JPEG and PNG the block is taken from the file by this test's own walkers. WebP
            // and AVIF go through the library's loader, which returns metadata only when asked.
            if (QByteArray(format) == "jpg") {
                exif = ReadExif(file, false);
            } else if (QByteArray(format) == "png") {
                for (const auto& [type, data] : Chunks(file))
                    if (type == "eXIf")
                        exif = ReadExif(data, true);
            } else {
                TLoadOptions withMetadata;
                withMetadata.ReadMetadata = true;
                const TPictureMetadata found = LoadPictureForBox(path, withMetadata).Metadata;
                exif = ReadExif(found.Exif, true);
                EXPECT_EQ(found.Xmp.contains("Ada Example"), c.author);
            }
            EXPECT_EQ(exif.Has(EXIF_IFD_0, EXIF_TAG_ARTIST), c.author);
            EXPECT_EQ(exif.Has(EXIF_IFD_0, EXIF_TAG_MAKE), c.everything);
            EXPECT_EQ(exif.Value(EXIF_IFD_0, EXIF_TAG_ORIENTATION), c.everything ? "Top-left" : "");
            EXPECT_EQ(exif.AnyIn(EXIF_IFD_GPS), c.location);
            // Searches the raw bytes of the whole file, which works because the XMP is stored
            // uncompressed in these outputs. The text GPS can only come from the XMP, as EXIF
            // names its tags by number.
            EXPECT_EQ(file.contains("GPS"), c.location);  // nor in the XMP
            EXPECT_EQ(file.contains("A quiet harbour"), c.everything);
            EXPECT_EQ(file.contains("Ada Example"), c.author);
        }
    }
    // An unknown choice must end the tool with exit code 2 instead of falling back to some
    // default.
    EXPECT_EQ(RunTool({"convert", "--metadata", "gps", source, "-o", dir.Path("x")}).Exit, 2);
}

namespace {

// Takes the bytes by value, and data() detaches them from the caller's copy, so the original stays
// available for comparison.
QByteArray Patched(QByteArray bytes, const TLocationPatches& patches)
{
    LayPatches(patches.Patches, 0, bytes.data(), bytes.size());
    return bytes;
}

// Metadata is read only on request, so the option has to be set. The picture comes from the same
// load, which lets a caller compare tags and pixels of one file.
TLoadedPicture LoadWithMetadata(const QString& path)
{
    TLoadOptions options;
    options.ReadMetadata = true;
    return LoadPictureForBox(path, options);
}

}  // namespace

// An album's download blanks the location where it stands: the same size,
// the same pixels, every other tag and text kept, the file itself untouched.
TEST(Metadata, LocationIsBlankedInPlaceInEachContainer)
{
    const QImage image = Gradient(24, 16);
    const auto jpeg = [&](const TPictureMetadata& m) {
        TIJpeg picture;
        TBitmap bitmap;
        bitmap.SetImage(image);
        picture.Assign(&bitmap);
        picture.SetMetadata(m);
        return picture.SaveToBytes();
    };
    // Each writer turns the same image and metadata into a complete file. The common signature
    // lets one loop run the same checks on all four containers.
    const std::vector<std::pair<const char*, std::function<QByteArray(const TPictureMetadata&)>>> writers{
        {"photo.jpg", jpeg},
        {"photo.png", [&](const TPictureMetadata& m) { return EncodePng(image, false, &m); }},
        {"photo.webp", [&](const TPictureMetadata& m) { return EncodeWebp(image, {90, false}, m); }},
        {"photo.avif", [&](const TPictureMetadata& m) { return EncodeAvif(image, {90, 8, {}}, m); }},
    };
    // The two sets differ only in the keep location rule, so any difference in the outcome comes
    // from the position alone.
    const TPictureMetadata located = MetadataToWrite(Camera(), {TMetadataChoice::All, true, false});
    const TPictureMetadata unlocated = MetadataToWrite(Camera(), {TMetadataChoice::All, false, false});
    TempDir dir;
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        const QString path = WriteFile(dir.Path(name), write(located));
        const QByteArray original = ReadBytes(path);
        const TLoadedPicture before = LoadWithMetadata(path);
        // Both places must hold the location in the written file, or its absence after blanking
        // would prove nothing.
        ASSERT_TRUE(ReadExif(before.Metadata.Exif, true).AnyIn(EXIF_IFD_GPS));
        ASSERT_TRUE(before.Metadata.Xmp.contains("GPSLatitude") && before.Metadata.Xmp.contains("GPSLongitude"));

        const TLocationPatches patches = LocationPatchesOf(path);
        EXPECT_EQ(patches.Outcome, TErasure::Erased);
        // Finding the patches only reads: the file on disk is still the original. The changes are
        // laid over a copy in memory.
        EXPECT_EQ(ReadBytes(path), original);
        // The prefix goes in front, so the name keeps its extension.
        const QString blankedPath = WriteFile(dir.Path(QString("blanked-") + name), Patched(original, patches));
        EXPECT_EQ(QFileInfo(blankedPath).size(), original.size());
        const TLoadedPicture after = LoadWithMetadata(blankedPath);
        const ExifSeen exif = ReadExif(after.Metadata.Exif, true);
        EXPECT_FALSE(exif.AnyIn(EXIF_IFD_GPS));
        EXPECT_EQ(exif.Value(EXIF_IFD_0, EXIF_TAG_ARTIST), "Ada Example");
        EXPECT_EQ(exif.Value(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL), "2026:12:15 10:00:00");
        EXPECT_FALSE(after.Metadata.Xmp.contains("GPS"));
        EXPECT_TRUE(after.Metadata.Xmp.contains("A quiet harbour"));
        // Compared with the decoded original, not with the source image, because lossy formats
        // change the pixels when encoding.
        EXPECT_EQ(after.Picture->Image(), before.Picture->Image());

        const QString plain = WriteFile(dir.Path(QString("plain-") + name), write(unlocated));
        const TLocationPatches none = LocationPatchesOf(plain);
        // Nothing means that the file was understood and holds no location, as opposed to
        // Impossible, where that could not be settled.
        EXPECT_EQ(none.Outcome, TErasure::Nothing);
        EXPECT_TRUE(none.Patches.empty());
    }
}

// PNG text that holds a location but cannot be edited in place (a raw
// profile, ImageMagick's properties, compressed XMP) goes whole, as a chunk of
// zeros of a type every reader skips; one without a location stays; XMP that
// cannot be read is left alone and said so.
TEST(Metadata, PngTextThatMayHoldALocationGoesWhole)
{
    const QByteArray png = EncodePng(Gradient(4, 4), false);
    // ImageMagick's way: the packet in hexadecimal after its type and length, compressed.
    const auto rawXmp = [](const QByteArray& xmp) {
        // The 22 bytes in front are the 20-character keyword, its NUL and compression method 0.
        // qCompress puts a 4-byte length before the zlib stream, which PNG does not have, so it is
        // cut off.
        const QByteArray text = "\nxmp\n" + QByteArray::number(xmp.size()).rightJustified(8) + "\n" + xmp.toHex() + "\n";
        return QByteArray("Raw profile type xmp\0\0", 22) + qCompress(text).mid(4);  // zlib, without Qt's length
    };
    const QByteArray titleOnly = QByteArray(CameraXmp).replace("exif:GPSLatitude=\"48,51.5N\"", "")
                                     .replace("<exif:GPSLongitude>2,21.1E</exif:GPSLongitude>", "");
    // Makes sure that both replacements found their text; a spelling that no longer matches
    // CameraXmp would leave a location in.
    ASSERT_FALSE(titleOnly.contains("GPS"));
    struct Case {
        const char* type;
        QByteArray data;
        TErasure outcome;
    };
    // Compressed chunks that hold just the two zlib header bytes cannot be unpacked, so they may
    // hide a location and go whole. The last case is readable text but broken XMP with a location
    // in sight, and is refused. In the exif:GPSLatitude case the literal is split after \0, or the
    // compiler would read \04 as one octal escape.
    const Case cases[] = {
        {"zTXt", rawXmp(CameraXmp), TErasure::Erased},
        {"zTXt", rawXmp(titleOnly), TErasure::Nothing},
        {"tEXt", QByteArray("XML:com.adobe.xmp", 18) + CameraXmp, TErasure::Erased},
        {"tEXt", QByteArray("XML:com.adobe.xmp", 18) + titleOnly, TErasure::Nothing},
        {"tEXt", QByteArray("exif:GPSLatitude\0" "48/1, 51/1, 0/1", 32), TErasure::Erased},
        {"zTXt", QByteArray("Raw profile type exif\0\0x\x9C", 25), TErasure::Erased},
        {"iTXt", QByteArray("XML:com.adobe.xmp\0\1\0\0\0x\x9C", 25), TErasure::Erased},
        {"tEXt", QByteArray("Comment\0A quiet harbour", 23), TErasure::Nothing},
        {"iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0<x:xmpmeta exif:GPSLatitude=\"4", 51), TErasure::Impossible},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.toStdString());
        const QByteArray file = WithPngChunk(png, c.type, c.data);
        const TLocationPatches patches = LocationPatchesOf(WriteFile(dir.Path("text.png"), file));
        EXPECT_EQ(patches.Outcome, c.outcome);
        // The lower-case first letter marks the chunk as ancillary, so a decoder that does not
        // know the type skips it. It has as many zeros as the old data had bytes, so nothing
        // behind it moves, and the rest of the file must match byte for byte.
        if (c.outcome == TErasure::Erased)
            EXPECT_EQ(Patched(file, patches), WithPngChunk(png, "erAs", QByteArray(c.data.size(), '\0')));
        else
            EXPECT_TRUE(patches.Patches.empty());
    }
}

// The GPS directory goes from both byte orders; a block whose pointer or
// directory lies past its end loses the pointer, and nothing is read or
// written outside it.
TEST(Metadata, ExifLocationGoesFromAnyBlock)
{
    const QByteArray camera = CameraExif();
    QByteArray motorola = camera;
    {
        ExifHandle data(exif_data_new_from_data(reinterpret_cast<const uchar*>((QByteArray("Exif\0\0", 6) + camera).constData()),
                                                unsigned(camera.size() + 6)));
        exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
        // Changing the order makes libexif convert the values it has loaded, so the saved block
        // has the same tags as the camera's with their bytes swapped.
        exif_data_set_byte_order(data.get(), EXIF_BYTE_ORDER_MOTOROLA);
        unsigned char* bytes = nullptr;
        unsigned size = 0;
        exif_data_save_data(data.get(), &bytes, &size);
        motorola = QByteArray(reinterpret_cast<const char*>(bytes) + 6, qsizetype(size) - 6);
        std::free(bytes);
    }
    // "MM" marks a big-endian TIFF block. Without this check the loop might test the Intel order
    // twice.
    ASSERT_TRUE(motorola.startsWith("MM"));
    for (QByteArray block : {camera, motorola}) {
        // Noted before erasing, to show later that the thumbnail survives: here only the location
        // goes, unlike in MetadataToWrite, which drops the thumbnail too.
        const unsigned thumbnail = ReadExif(block, true).ThumbnailSize;
        EXPECT_EQ(EraseExifLocation(reinterpret_cast<uchar*>(block.data()), block.size()), TErasure::Erased);
        const ExifSeen seen = ReadExif(block, true);
        EXPECT_FALSE(seen.AnyIn(EXIF_IFD_GPS));
        EXPECT_EQ(seen.Value(EXIF_IFD_0, EXIF_TAG_ARTIST), "Ada Example");
        EXPECT_EQ(seen.ThumbnailSize, thumbnail);
        // A second pass over the same bytes must find no pointer left to erase.
        EXPECT_EQ(EraseExifLocation(reinterpret_cast<uchar*>(block.data()), block.size()), TErasure::Nothing);
    }
    // Cut anywhere: never a read or write outside (the sanitizers watch).
    for (qsizetype size = 0; size < camera.size(); size += 7) {
        // A vector of exactly the cut size lets the sanitizers notice a single byte too far, which
        // the spare terminator of a QByteArray could hide. Size 0 is included, and steps of 7 cut
        // through entries at varying points. The result is not checked, as it depends on the cut.
        std::vector<uchar> cut(camera.begin(), camera.begin() + size);
        EraseExifLocation(cut.data(), qsizetype(cut.size()));
    }
}

namespace {

// The 32-bit size in front counts the 8 bytes of size and type as well, so an empty body gives a
// size of 8.
QByteArray Box(const char* type, const QByteArray& body)
{
    return BigEndian32(quint32(8 + body.size())) + QByteArray(type, 4) + body;
}

QByteArray Be16(int value)
{
    return QByteArray(1, char(value >> 8)) + char(value & 0xFF);
}

// A HEIF file's boxes as the walk reads them: Items EXIF items (ids 1 on),
// placed by the iloc box's body.
QByteArray HeifWithExif(const QByteArray& ilocBody, const QByteArray& tail, int items = 1)
{
    QByteArray infes;
    // Each entry is version 2 with its id, protection index 0, type Exif and an empty name. The
    // ids have to match those the iloc body uses.
    for (int id = 1; id <= items; ++id)
        infes += Box("infe", QByteArray("\x02\0\0\0", 4) + Be16(id) + Be16(0) + "Exif" + QByteArray(1, '\0'));
    const QByteArray iinf = Box("iinf", QByteArray(4, '\0') + Be16(items) + infes);
    const QByteArray meta = Box("meta", QByteArray(4, '\0') + iinf + Box("iloc", ilocBody));
    return Box("ftyp", "heicmif1") + meta + tail;
}

// A GIF with its XMP packets stored as the format's application extensions:
// each packet raw, then the trailer of sizes 1, 255 ... 0 that ends every
// path (or only the first Trailer bytes of it).
QByteArray GifWithXmp(const QByteArray& gif, const QList<QByteArray>& packets, qsizetype trailerBytes = 258)
{
    // The colour table, if there is one, follows the 13 bytes of header and screen descriptor and
    // has 3 * 2^(n+1) bytes, n being the low three bits. For 0xF7 that is 3 * 256 = 768, so the
    // extensions go in at 781.
    const int packed = uchar(gif[10]);
    const qsizetype header = 13 + (packed & 0x80 ? 3 * (1 << ((packed & 7) + 1)) : 0);
    // The packet is not divided into sub-blocks, so a reader that takes its bytes for block sizes
    // lands somewhere in this trailer. Each size there leads to the final 0: landing on 5 skips 4,
    // 3, 2, 1, 0 and meets it. The whole is 1 + 256 + 1 = 258 bytes.
    QByteArray trailer(1, '\x01');
    for (int size = 255; size >= 0; --size)
        trailer += char(size);
    trailer += '\0';
    QByteArray extensions;
    for (const QByteArray& xmp : packets)
        extensions += "\x21\xFF\x0BXMP DataXMP" + xmp + trailer.left(trailerBytes);
    return gif.left(header) + extensions + gif.mid(header);
}

}  // namespace

// Containers as cameras and tools write them, and as broken or hostile files
// do: the walk finds the location where readers find it, and says Impossible
// (the picture left out of the download) rather than guess, quickly.
TEST(Metadata, LocationIsFoundInEveryPlaceOrTheFileIsLeftOut)
{
    const QByteArray tiffWithGps = ExifWithLocation();
    // Searched with the high byte first, as the fixture is big-endian. A result of -1 or one
    // inside the 8-byte TIFF header fails the assertion before the offsets below are used.
    const qsizetype gpsEntry = tiffWithGps.indexOf(QByteArray("\x88\x25", 2));
    ASSERT_GT(gpsEntry, 8);
    QByteArray badPointer = tiffWithGps;
    // A directory entry has 12 bytes: tag 2, type 2, count 4, value 4. The value, here the
    // pointer, therefore starts at byte 8 of the entry.
    badPointer.replace(gpsEntry + 8, 4, QByteArray(4, '\0'));  // the GPS directory "at" the header

    QByteArray twoPointers = tiffWithGps;  // the Orientation entry turned into a second GPS pointer
    twoPointers.replace(twoPointers.indexOf(QByteArray("\x01\x12\0\x03", 4)), 2, QByteArray("\x88\x25", 2));

    const QByteArray exifItem = QByteArray(4, '\0') + tiffWithGps;  // the offset of its TIFF header, then the block
    const QByteArray mdat = Box("mdat", exifItem);
    // Items EXIF items, each in Extents pieces of all of the block's bytes.
    const auto heif = [&](int items, int extents) {
        const auto withOffset = [&](qsizetype at) {
            // Version 1, with 0x44 for offsets and lengths of 4 bytes each and 0 for no base
            // offset or extent index. Each item then has its id, construction method 0, data
            // reference 0 and its number of extents, all pointing at the same bytes.
            QByteArray body = QByteArray("\x01\0\0\0\x44\0", 6) + Be16(items);  // offsets and lengths of 4 bytes
            for (int id = 1; id <= items; ++id) {
                body += Be16(id) + Be16(0) + Be16(0) + Be16(extents);
                for (int i = 0; i < extents; ++i)
                    body += BigEndian32(quint32(at)) + BigEndian32(quint32(exifItem.size()));
            }
            return HeifWithExif(body, mdat, items);
        };
        // The offset depends on where the item lands, and that only on the size of the boxes
        // before it. Every offset takes 4 bytes whatever its value, so a first build with 0 shows
        // the position and the second build puts it in.
        return withOffset(withOffset(0).indexOf(exifItem));
    };
    QByteArray endless;  // extents of no bytes each, as many as the sizes allow
    // With offset and length sizes of 0 an extent takes no room, so about 16,000 bytes declare
    // 2000 * 65535 = 131,070,000 extents. The walk has to give up instead of counting through
    // them.
    for (int i = 0; i < 2000; ++i)
        endless += Be16(i + 1) + Be16(0) + Be16(0) + Be16(65535);
    endless = QByteArray("\x01\0\0\0\0\0", 6) + Be16(2000) + endless;

    // The temporary folder lives until the end of this statement, so the file is still there when
    // ReadBytes reads it.
    const QByteArray gif = ReadBytes(MakePicture(TempDir().Path("x.gif"), ikGif, 8, 8));
    const QByteArray png = EncodePng(Gradient(4, 4), false);
    struct Case {
        const char* name;
        QByteArray file;
        TErasure outcome;
    };
    // Two kinds of refusal stand out. Bytes claimed twice, by two extents or two items, are
    // refused though the block itself is sound. In the WebP case the chunk has only 3 bytes, and
    // the "Exif" prefix behind it lies outside the chunk and must not count as part of it.
    const Case cases[] = {
        {"a TIFF file of four bytes", QByteArray("II*\0", 4), TErasure::Nothing},
        {"a TIFF whose GPS pointer is wrong", badPointer, TErasure::Impossible},
        {"a TIFF with two GPS pointers", twoPointers, TErasure::Impossible},
        {"a TIFF file", tiffWithGps, TErasure::Erased},
        {"PNG eXIf with the JPEG prefix", WithPngChunk(png, "eXIf", QByteArray("Exif\0\0", 6) + tiffWithGps), TErasure::Erased},
        {"WebP EXIF too short for a block", QByteArray("RIFF\x16\0\0\0WEBPEXIF\x03\0\0\0abc\0Exif\0\0", 30), TErasure::Impossible},
        {"HEIF, one extent", heif(1, 1), TErasure::Erased},
        {"HEIF, the same bytes twice", heif(1, 2), TErasure::Impossible},
        {"HEIF, two items on the same bytes", heif(2, 1), TErasure::Impossible},
        {"HEIF, endless empty extents", HeifWithExif(endless, {}), TErasure::Impossible},
        {"GIF with XMP", GifWithXmp(gif, {CameraXmp}), TErasure::Erased},
        {"GIF with three packets", GifWithXmp(gif, {CameraXmp, CameraXmp, CameraXmp}), TErasure::Erased},
        {"GIF XMP without the whole trailer", GifWithXmp(gif, {CameraXmp}, 4), TErasure::Impossible},
        {"GIF without", gif, TErasure::Nothing},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name has no extension, so the container has to be recognised by its content. Each
        // case overwrites the file of the one before.
        const QString path = WriteFile(dir.Path("picture"), c.file);
        const TLocationPatches patches = LocationPatchesOf(path);
        EXPECT_EQ(patches.Outcome, c.outcome);
        if (c.outcome != TErasure::Erased)
            continue;
        const QString blanked = WriteFile(dir.Path("blanked"), Patched(c.file, patches));
        // A fresh walk over the blanked file must find nothing, which also proves that the
        // container can still be read and that each of several packets was blanked.
        EXPECT_EQ(LocationPatchesOf(blanked).Outcome, TErasure::Nothing);
        EXPECT_FALSE(ReadBytes(blanked).contains("GPSLongitude"));
    }
}

// A drone's own position goes with EXIF's, from the download and from
// written pictures; its height above the take-off point is no location.
TEST(Metadata, ADronesPositionIsALocation)
{
    const QByteArray drone = QByteArrayLiteral(
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:drone-dji=\"http://www.dji.com/drone-dji/1.0/\""
        " drone-dji:GpsLatitude=\"48.85\" drone-dji:GpsLongtitude=\"2.35\" drone-dji:AbsoluteAltitude=\"+120.5\""
        " drone-dji:RelativeAltitude=\"+50.1\"/></rdf:RDF></x:xmpmeta>");
    QByteArray blanked = drone;
    EXPECT_EQ(EraseXmpLocation(blanked.data(), blanked.size()), TErasure::Erased);
    // The closing tag has 12 characters. Without it the packet is not well-formed, and the
    // location cannot be erased with certainty.
    QByteArray broken = drone.chopped(12);  // without its closing </x:xmpmeta>
    EXPECT_EQ(EraseXmpLocation(broken.data(), broken.size()), TErasure::Impossible);
    const QByteArray copied = MetadataToWrite({{}, drone, {}, {}}, {TMetadataChoice::All, false, false}).Xmp;
    // The two ways of removing a location, blanking in place and writing a new packet, must agree
    // on what counts as one: the absolute altitude goes with the coordinates, the relative
    // altitude stays with its value unchanged.
    for (const QByteArray& xmp : {blanked, copied}) {
        EXPECT_FALSE(xmp.contains("Gps") || xmp.contains("AbsoluteAltitude")) << xmp.toStdString();
        EXPECT_TRUE(xmp.contains("RelativeAltitude=\"+50.1\"")) << xmp.toStdString();
    }
}
