// The one escaping place: HTML text and attributes, URL path segments.
#include "gallery/HtmlText.h"

#include <gtest/gtest.h>

// Runs tables of texts through HtmlEscape and UrlPathSegment and compares the results exactly. The
// two serve different places in a page: HtmlEscape makes a text fit for element content and quoted
// attributes, UrlPathSegment makes one name fit between two slashes of an address.
TEST(GalleryHtmlText, EscapesTextAndAttributes)
{
    struct Row {
        QString text;
        QString html;
    };
    // Control characters are dropped (7, 0 and 0x85 in the bell row), but tab and line feed stay;
    // template braces are not touched.
    const Row rows[] = {
        {"plain", "plain"},
        {"\"><script>alert(1)</script>", "&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"a & b < c > d", "a &amp; b &lt; c &gt; d"},
        {"it's \"quoted\"", "it&#39;s &quot;quoted&quot;"},
        {"&amp;", "&amp;amp;"},  // escaped once more: the text is shown as typed
        {"' onerror='x", "&#39; onerror=&#39;x"},
        {QString("bell") + QChar(7) + QChar(0) + QChar(0x85) + "\ttab\nline", "bell\ttab\nline"},
        {"Café 東京 🌅", "Café 東京 🌅"},
        {"{{photos}}", "{{photos}}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(HtmlEscape(row.text), row.html);
    }
}

TEST(GalleryHtmlText, EncodesUrlPathSegments)
{
    struct Row {
        QString segment;
        QString url;
    };
    const Row rows[] = {
        {"cafe-960.avif", "cafe-960.avif"},
        {"a b,c", "a%20b%2Cc"},
        {"x/../y?q#f", "x%2F..%2Fy%3Fq%23f"},
        {"\"><script>", "%22%3E%3Cscript%3E"},
        {"Café", "Caf%C3%A9"},
        {"100%", "100%25"},
        {"~_.-", "~_.-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.segment.toStdString());
        EXPECT_EQ(UrlPathSegment(row.segment), row.url);
    }
    // UrlPath keeps the slashes as separators, while UrlPathSegment turns a slash into %2F.
    EXPECT_EQ(UrlPath("été/a b/index.html"), "%C3%A9t%C3%A9/a%20b/index.html");
}
