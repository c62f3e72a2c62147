// The one place where text becomes HTML or part of a URL: every name, title
// and caption of a gallery page goes through here.
#pragma once

#include <QString>
#include <QStringView>

// Text for an element's content or a quoted attribute value: & < > " ' as
// character references; control characters that HTML forbids are dropped.
QString HtmlEscape(QStringView text);
// One segment of a URL path: UTF-8 bytes percent-encoded, all but the
// unreserved characters (letters, digits, - . _ ~), so '/', '?', '#', ',' and
// spaces cannot change the address or split a srcset list.
QString UrlPathSegment(QStringView segment);
// A relative path of segments joined by '/', each encoded as above.
QString UrlPath(const QString& relativePath);
