// A gallery made by vignar-batch from hostile and everyday fixtures, checked
// in a real browser by tests/gallery_browser.py (skipped where Debian's
// chromium, chromium-driver or python3-selenium are missing).
#include "tests/PhotoFixtures.h"
#include "tests/TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
// Makes a small set of photos in a temporary folder, runs the gallery tool over it and hands the
// result to a Python script whose exit code is the verdict. BrowserAtHand is asked first: it looks
// for both browser programs at fixed paths and lets Python try to import selenium, and the test is
// skipped unless all three are there.
bool BrowserAtHand()
{
    return QFileInfo::exists("/usr/bin/chromium") && QFileInfo::exists("/usr/bin/chromedriver") &&
           RunProgram("/usr/bin/python3", {"-c", "import selenium"}).Exit == 0;
}

// Both texts go in as they are, so the caller must have XML-escaped them already; a bare angle
// bracket or ampersand would break the packet.
QByteArray Xmp(const QByteArray& title, const QByteArray& description)
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
           "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + title + "</rdf:li></rdf:Alt></dc:title>"
           "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + description + "</rdf:li></rdf:Alt></dc:description>"
           "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

// A little-endian EXIF block holding only the date taken ("2023:07:12 14:03:07"):
// IFD 0 points to the Exif IFD at 26, whose DateTimeOriginal's 20 bytes are at 44.
QByteArray ExifTaken(const QByteArray& date)
{
    return QByteArray("II*\0\x08\0\0\0", 8) + QByteArray("\x01\0\x69\x87\x04\0\x01\0\0\0\x1a\0\0\0\0\0\0\0", 18) +
           QByteArray("\x01\0\x03\x90\x02\0\x14\0\0\0\x2c\0\0\0\0\0\0\0", 18) + date + '\0';
}

// A JPEG photo carrying an XMP packet, and the date it was taken when given.
void CaptionedJpeg(const QString& path, QSize size, const QByteArray& xmp, const QByteArray& taken = {})
{
    PhotoJpeg(path, Quadrants(size.width(), size.height()), 0);
    QByteArray bytes = WithJpegSegment(ReadBytes(path), 0xE1, QByteArray("http://ns.adobe.com/xap/1.0/", 29) + xmp);
    if (!taken.isEmpty())
        bytes = WithJpegSegment(bytes, 0xE1, QByteArray("Exif\0\0", 6) + ExifTaken(taken));
    WriteFile(path, bytes);
}
}  // namespace

TEST(GalleryBrowser, APhoneShowsTheGalleryAsMeant)
{
    if (!BrowserAtHand())
        GTEST_SKIP() << "chromium, chromium-driver or python3-selenium missing";
    TempDir dir;
    QDir().mkpath(dir.Path("in/Later"));
    // A title and a date, which the grid's caption shows apart.
    CaptionedJpeg(dir.Path("in/harbour.jpg"), {1200, 800}, Xmp("The harbour", "Boats at dawn"), "2023:07:12 14:03:07");
    CaptionedJpeg(dir.Path("in/\"><img src=x onerror=alert(1)>.jpg"), {1200, 900},
                  Xmp("&quot;&gt;&lt;b&gt;bold&lt;/b&gt;", "&lt;img src=x onerror=alert(2)&gt;"));
    PhotoJpeg(dir.Path("in/turned.jpg"), StoredForOrientation(Quadrants(800, 1200), 6), 6);
    // A caption far taller than a phone's screen.
    CaptionedJpeg(dir.Path("in/long.jpg"), {1200, 800}, Xmp("A long one", QByteArray("Words that go on. ").repeated(60)));
    QImage clear(1000, 700, QImage::Format_ARGB32);
    clear.fill(QColor(0, 120, 255, 100));
    WriteFile(dir.Path("in/clear.png"), QtPng(clear));
    PhotoJpeg(dir.Path("in/Later/quay.jpg"), Quadrants(900, 600), 0);

    // In French: the viewer's buttons then differ from the library's own English.
    const TToolRun made = RunTool(
        {"gallery", "-r", "-q", "--sort", "name", "--lang", "fr", "--widths", "160,320,640,1280", "in", "-o", "out"}, {},
        dir.Path());
    ASSERT_EQ(made.Exit, 0) << made.Err.toStdString();
    const TToolRun seen = RunProgram("/usr/bin/python3", {QString(VIGNAR_TEST_DATA) + "/../gallery_browser.py", dir.Path("out")});
    EXPECT_EQ(seen.Exit, 0) << seen.Out.toStdString() << seen.Err.toStdString();
}
