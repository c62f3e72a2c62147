// What a gallery page says of a photo, read from its metadata blocks: the
// caption texts and the date it was taken.
#pragma once

#include "gallery/Captions.h"
#include "imaging/core/PictureMetadata.h"

#include <QString>

// XMP dc:title and dc:description, IPTC Headline and Caption/Abstract, EXIF
// ImageDescription, untouched.
TCaptionSources CaptionSourcesOf(const TPictureMetadata& metadata);
// EXIF DateTimeOriginal as ISO 8601 ("2023-07-12T14:03:00"); empty when absent
// or not a real date and time (cameras write "0000:00:00 00:00:00").
QString DateTakenOf(const TPictureMetadata& metadata);
