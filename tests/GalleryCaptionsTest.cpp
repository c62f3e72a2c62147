// Captions from a photo's metadata texts: which source wins, cleaning, and
// what cameras and tools write by themselves left out.
#include "gallery/Captions.h"

#include <gtest/gtest.h>

// Checks how the texts in a photo's metadata become its title, description and alt.
// CleanCaptionText is tried alone first: it trims, evens out line breaks and gives an empty string
// for text that says nothing. MakeCaption then chooses among five sources, where boilerplate gives
// way to a later source just as an empty text does. Both tests are tables, so a new case is mostly
// a new row.
TEST(GalleryCaptions, CleaningOfOneText)
{
    struct Row {
        QString text;
        QString clean;  // empty: says nothing
    };
    // Camera names are dropped only as the whole text, whatever their case: "sony dsc" gives
    // nothing, while "Sony DSC-RX100 review shot" stays. The rows that are kept guard against
    // patterns grown too wide; "2023" shows that digits alone still say something.
    const Row rows[] = {
        {"  Sunset over the bay  ", "Sunset over the bay"},
        {"Line one\n\tline two", "Line one\nline two"},  // a description's lines stay
        {"\r\n One \r\n\r\n\n\n Two\r\n\n", "One\n\nTwo"},  // one empty line at most, none at the ends
        {QString("One") + QChar(0x2028) + "Two", "One\nTwo"},
        {"SONY DSC\n", ""},
        {QString("Harbour") + QChar(0) + QChar(0) + QChar(0), "Harbour"},  // EXIF's NUL padding
        {"<b>Bold</b> & \"quoted\"", "<b>Bold</b> & \"quoted\""},  // kept as text: escaping is the page's
        {"OLYMPUS DIGITAL CAMERA         ", ""},
        {"SONY DSC", ""},
        {"SAMSUNG", ""},
        {"<KENOX S630  / Samsung S630>", ""},
        {"<b>bold</b> / <i>it</i>", "<b>bold</b> / <i>it</i>"},  // words in markup are words
        {"sony dsc", ""},
        {"DCIM", ""},
        {"Default", ""},
        {"KONICA MINOLTA DIGITAL CAMERA", ""},
        {"SANYO DIGITAL CAMERA", ""},
        {"LEICA DIGITAL CAMERA", ""},
        {"My new digital camera", "My new digital camera"},
        {"MY NEW DIGITAL CAMERA IS HERE", "MY NEW DIGITAL CAMERA IS HERE"},
        {"x-default", ""},
        {"lang=\"x-default\"", ""},
        {"DSC_0042.JPG", ""},
        {"IMG_20230712_140312", ""},
        {"P1010001", ""},
        {"CREATOR: gd-jpeg v1.0 (using IJG JPEG v62), quality = 90", ""},
        {"", ""},
        {"   \t\n ", ""},
        {"...", ""},
        {"Olympus digital camera club outing", "Olympus digital camera club outing"},
        {"Sony DSC-RX100 review shot", "Sony DSC-RX100 review shot"},
        {"DSC 0042 and friends", "DSC 0042 and friends"},
        {"東京タワー", "東京タワー"},
        {"2023", "2023"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(CleanCaptionText(row.text), row.clean);
    }
}

TEST(GalleryCaptions, WhichSourceWins)
{
    // The sources are filled by position: XMP title, XMP description, IPTC headline, IPTC caption,
    // EXIF text.
    struct Row {
        const char* what;
        TCaptionSources sources;
        QString title;
        QString description;
        QString alt;
    };
    const QString longText = QString("word ").repeated(60).trimmed();
    // EXIF's text becomes a description and leaves the title empty. A description equal to the
    // title is dropped, even when they differ only by spaces at the ends or a line break. The alt
    // is the title, else the description on one line, where an empty line becomes a single space.
    const Row rows[] = {
        {"nothing", {}, "", "", ""},
        {"XMP first", {"Title", "Desc", "Headline", "Caption", "Exif"}, "Title", "Desc", "Title"},
        {"IPTC when XMP is empty", {"", "", "Headline", "Caption", "Exif"}, "Headline", "Caption", "Headline"},
        {"EXIF last", {"", "", "", "", "Exif"}, "", "Exif", "Exif"},
        {"boilerplate falls through", {"x-default", "OLYMPUS DIGITAL CAMERA", "", "SONY DSC", "Real words"}, "", "Real words",
         "Real words"},
        {"only boilerplate", {"", "", "", "", "OLYMPUS DIGITAL CAMERA"}, "", "", ""},
        {"description as the title", {"Same", " Same ", "", "", ""}, "Same", "", "Same"},
        {"a described photo has an alt", {"", "Only a description", "", "", ""}, "", "Only a description",
         "Only a description"},
        {"lines: the title's joined, the alt's too", {"Two\nlines", "Day one.\nDay two.", "", "", ""}, "Two lines",
         "Day one.\nDay two.", "Two lines"},
        {"a description in lines as the title", {"A b", "A\nb", "", "", ""}, "A b", "", "A b"},
        {"the alt of lines", {"", "Day one.\n\nDay two.", "", "", ""}, "", "Day one.\n\nDay two.", "Day one. Day two."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const TCaption caption = MakeCaption(row.sources);
        EXPECT_EQ(caption.Title, row.title);
        EXPECT_EQ(caption.Description, row.description);
        EXPECT_EQ(caption.Alt(), row.alt);
        EXPECT_EQ(caption.IsEmpty(), row.title.isEmpty() && row.description.isEmpty());
    }

    // A long description gives a short alt, cut between words.
    TCaptionSources sources;
    sources.XmpDescription = longText;
    const QString alt = MakeCaption(sources).Alt();
    // The source has 299 characters; 151 leaves room for 150 and the ellipsis. Its words end at 4,
    // 9 and so on, the last one within reach at 149.
    EXPECT_LE(alt.size(), 151);
    EXPECT_TRUE(alt.endsWith(QString("word") + QChar(0x2026))) << alt.toStdString();
}
