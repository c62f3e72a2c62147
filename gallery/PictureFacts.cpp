/*
 * Copies the caption texts and the date taken out of a photo's XMP, IPTC and EXIF blocks, leaving
 * the choice between the captions to the caller.
 */
#include "gallery/PictureFacts.h"

#include "imaging/metadata/ExifEdit.h"
#include "imaging/metadata/IptcEdit.h"
#include "imaging/metadata/XmpEdit.h"

#include <QDateTime>

namespace {
constexpr int kExifImageDescription = 0x010E;
constexpr int kExifDateTimeOriginal = 0x9003;
constexpr int kIptcHeadline = 105;
constexpr int kIptcCaption = 120;
}  // namespace

TCaptionSources CaptionSourcesOf(const TPictureMetadata& metadata)
{
    TCaptionSources sources;
    sources.XmpTitle = XmpDcText(metadata.Xmp, QStringLiteral("title"));
    sources.XmpDescription = XmpDcText(metadata.Xmp, QStringLiteral("description"));
    sources.IptcHeadline = IptcText(metadata.Iptc, kIptcHeadline);
    sources.IptcCaption = IptcText(metadata.Iptc, kIptcCaption);
    sources.ExifDescription = ExifAsciiTag(metadata.Exif, kExifImageDescription);
    return sources;
}

QString DateTakenOf(const TPictureMetadata& metadata)
{
    const QString text = ExifAsciiTag(metadata.Exif, kExifDateTimeOriginal).trimmed();
    // The pattern is 19 characters long, so anything after the seconds is cut off first. Month 0
    // and day 0 do not parse, which makes a camera's all-zero date an empty string.
    const QDateTime taken = QDateTime::fromString(text.left(19), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    return taken.isValid() ? taken.toString(Qt::ISODate) : QString();
}
