#include "gallery/Captions.h"

#include <QRegularExpression>
#include <initializer_list>

namespace {
// Counted in UTF-16 units, without the ellipsis that Shortened adds.
constexpr int kMaxAltLength = 150;

// Texts that cameras, scanners and editors put in by themselves.
bool IsBoilerplate(const QString& text)
{
    static const char* const fixed[] = {
        "OLYMPUS DIGITAL CAMERA", "SONY DSC", "DCIM", "Default", "KONICA MINOLTA DIGITAL CAMERA",
        "MINOLTA DIGITAL CAMERA", "DIGITAL CAMERA", "SAMSUNG DIGITAL CAMERA", "SAMSUNG CAMERA PICTURES",
        "PENTAX DIGITAL CAMERA", "KODAK DIGITAL STILL CAMERA", "Kodak Digital Camera", "EASYSHARE", "DIGITAL IMAGE",
        "Picture", "Photo", "Image", "Untitled", "No description", "x-default", "Created with GIMP",
        "LEAD Technologies Inc. V1.01", "CREATOR: gd-jpeg", "Exif_JPEG_PICTURE", "Camera", "Screenshot", "SAMSUNG",
    };
    for (const char* phrase : fixed)
        if (text.compare(QLatin1String(phrase), Qt::CaseInsensitive) == 0)
            return true;
    // A language tag alone, a camera's own file name, a maker's name in
    // capitals before "DIGITAL CAMERA" ("SANYO DIGITAL CAMERA"), a
    // model's names in angle brackets ("<KENOX S630  / Samsung S630>"), or a
    // tool's line with a version ("CREATOR: gd-jpeg v1.0 (using IJG JPEG v62),
    // quality = 90").
    static const QRegularExpression patterns(
        QStringLiteral("^(?:(?:lang=)?\"?x-default\"?"
                       "|(?-i:(?:[A-Z][A-Z0-9-]* ){1,2}DIGITAL (?:STILL )?CAMERA)"
                       "|(?:IMG|DSC|DSCF|DSCN|DSC_|_DSC|PICT|CIMG|SAM|P|PXL|MVIMG|_MG)[_-]?\\d[\\d_-]*(?:\\.\\w{3,4})?"
                       "|<[^<>]+/[^<>]+>"
                       "|CREATOR: gd-jpeg.*"
                       "|[\\W_]*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return patterns.match(text).hasMatch();
}

QString FirstSaying(std::initializer_list<const QString*> texts)
{
    for (const QString* text : texts)
        if (QString clean = CleanCaptionText(*text); !clean.isEmpty())
            return clean;
    return {};
}

// The lines as written, each trimmed and its spaces collapsed, with at most
// one empty line between two paragraphs.
QString TidiedLines(QString text)
{
    text.replace(QChar(0), QLatin1Char(' '));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QChar breaking : {QChar(u'\r'), QChar(0x2028), QChar(0x2029)})
        text.replace(breaking, QLatin1Char('\n'));
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (QString tidy = line.simplified(); !tidy.isEmpty() || (!lines.isEmpty() && !lines.back().isEmpty()))
            lines << tidy;
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

QString Shortened(const QString& text)
{
    if (text.size() <= kMaxAltLength)
        return text;
    QString cut = text.left(kMaxAltLength);
    const qsizetype space = cut.lastIndexOf(QLatin1Char(' '));
    // Cuts at a word's end unless that would lose half the text or more: a last space at 140
    // leaves 140 characters, one at 60 is ignored and all 150 stay.
    if (space > kMaxAltLength / 2)
        cut.truncate(space);
    return cut + QChar(0x2026);
}
}  // namespace

QString CleanCaptionText(const QString& text)
{
    const QString clean = TidiedLines(text);
    return IsBoilerplate(clean.simplified()) ? QString() : clean;
}

TCaption MakeCaption(const TCaptionSources& sources)
{
    TCaption caption;
    caption.Title = FirstSaying({&sources.XmpTitle, &sources.IptcHeadline}).simplified();
    caption.Description = FirstSaying({&sources.XmpDescription, &sources.IptcCaption, &sources.ExifDescription});
    if (caption.Description.simplified() == caption.Title)
        caption.Description.clear();
    return caption;
}

QString TCaption::Alt() const { return Shortened(Title.isEmpty() ? Description.simplified() : Title); }
