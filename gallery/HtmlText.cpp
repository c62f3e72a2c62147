/*
 * Prepares text for HTML and for the path of a URL, the first by character and the second by UTF-8
 * byte. What the URL functions return holds nothing that HtmlEscape would alter.
 */
#include "gallery/HtmlText.h"

#include <QStringList>

namespace {
bool IsForbiddenControl(char16_t c)
{
    // Tab, line feed and carriage return pass; HtmlEscape drops the other controls without a
    // replacement.
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || (c >= 0x7F && c <= 0x9F);
}

bool IsUnreserved(char c)
{
    // Bytes of a multi-byte UTF-8 character fall outside these ranges, whether char is signed or
    // not.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}
}  // namespace

QString HtmlEscape(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        switch (c) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&#39;"); break;
        default:
            if (!IsForbiddenControl(c))
                out += qc;
        }
    }
    return out;
}

QString UrlPathSegment(QStringView segment)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (char byte : segment.toUtf8()) {
        if (IsUnreserved(byte)) {
            out += QLatin1Char(byte);
            continue;
        }
        // Where char is signed, 0xC3 would be negative and index before the table. "é" is C3 A9
        // and gives "%C3%A9".
        const auto value = static_cast<unsigned char>(byte);
        out += QLatin1Char('%');
        out += QLatin1Char(hex[value >> 4]);
        out += QLatin1Char(hex[value & 15]);
    }
    return out;
}

QString UrlPath(const QString& relativePath)
{
    // Splitting first keeps the slashes from being encoded: "a b/c" gives "a%20b/c". Empty
    // segments survive, so a leading slash stays.
    QStringList segments;
    for (const QString& segment : relativePath.split(QLatin1Char('/')))
        segments << UrlPathSegment(segment);
    return segments.join(QLatin1Char('/'));
}
