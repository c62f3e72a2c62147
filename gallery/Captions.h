// A photo's title and description from the texts its metadata carries, with
// what cameras and tools write by themselves left out.
#pragma once

#include <QString>

// The texts as read from the file, untouched.
struct TCaptionSources {
    QString XmpTitle;  // dc:title
    QString XmpDescription;  // dc:description
    QString IptcHeadline;
    QString IptcCaption;  // Caption/Abstract
    QString ExifDescription;  // ImageDescription
};

struct TCaption {
    QString Title;
    QString Description;  // never the same as the title; lines apart by "\n"
    // The text alternative: the title, else the description shortened to a
    // sentence's length; empty only when the photo has neither.
    QString Alt() const;
    bool IsEmpty() const { return Title.isEmpty() && Description.isEmpty(); }
};

// The title is XMP's, else IPTC's headline; the description XMP's, else IPTC's
// caption, else EXIF's. Each text is trimmed (NUL padding too) and its spaces
// collapsed; a description keeps its line breaks (one empty line at most
// between paragraphs), a title is one line. A text that says nothing (empty, a camera's or tool's default such as
// "OLYMPUS DIGITAL CAMERA" or "SONY DSC", a bare language tag "x-default", a
// camera file name "DSC_0042.JPG") counts as absent, so the next source applies.
TCaption MakeCaption(const TCaptionSources& sources);
// One text's cleaning: the cleaned text, or empty when it says nothing.
QString CleanCaptionText(const QString& text);
