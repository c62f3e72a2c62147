#include "gallery/Captions.h"

#include <QRegularExpression>
#include <initializer_list>

namespace {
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

QString Shortened(const QString& text)
{
    if (text.size() <= kMaxAltLength)
        return text;
    QString cut = text.left(kMaxAltLength);
    const qsizetype space = cut.lastIndexOf(QLatin1Char(' '));
    if (space > kMaxAltLength / 2)
        cut.truncate(space);
    return cut + QChar(0x2026);
}
}  // namespace

QString CleanCaptionText(const QString& text)
{
    QString clean = text;
    clean.replace(QChar(0), QLatin1Char(' '));
    clean = clean.simplified();
    return IsBoilerplate(clean) ? QString() : clean;
}

TCaption MakeCaption(const TCaptionSources& sources)
{
    TCaption caption;
    caption.Title = FirstSaying({&sources.XmpTitle, &sources.IptcHeadline});
    caption.Description = FirstSaying({&sources.XmpDescription, &sources.IptcCaption, &sources.ExifDescription});
    if (caption.Description == caption.Title)
        caption.Description.clear();
    return caption;
}

QString TCaption::Alt() const { return Shortened(Title.isEmpty() ? Description : Title); }
