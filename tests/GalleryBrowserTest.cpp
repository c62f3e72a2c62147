// A gallery made by vignar-batch from hostile and everyday fixtures, checked
// in a real browser by tests/gallery_browser.py (skipped where Debian's
// chromium, chromium-driver or python3-selenium are missing).
#include "tests/PhotoFixtures.h"
#include "tests/TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
bool BrowserAtHand()
{
    return QFileInfo::exists("/usr/bin/chromium") && QFileInfo::exists("/usr/bin/chromedriver") &&
           RunProgram("/usr/bin/python3", {"-c", "import selenium"}).Exit == 0;
}

QByteArray Xmp(const QByteArray& title, const QByteArray& description)
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
           "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + title + "</rdf:li></rdf:Alt></dc:title>"
           "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + description + "</rdf:li></rdf:Alt></dc:description>"
           "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

// A JPEG photo carrying an XMP packet.
void CaptionedJpeg(const QString& path, QSize size, const QByteArray& xmp)
{
    PhotoJpeg(path, Quadrants(size.width(), size.height()), 0);
    WriteFile(path, WithJpegSegment(ReadBytes(path), 0xE1, QByteArray("http://ns.adobe.com/xap/1.0/", 29) + xmp));
}
}  // namespace

TEST(GalleryBrowser, APhoneShowsTheGalleryAsMeant)
{
    if (!BrowserAtHand())
        GTEST_SKIP() << "chromium, chromium-driver or python3-selenium missing";
    TempDir dir;
    QDir().mkpath(dir.Path("in/Later"));
    CaptionedJpeg(dir.Path("in/harbour.jpg"), {1200, 800}, Xmp("The harbour", "Boats at dawn"));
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
