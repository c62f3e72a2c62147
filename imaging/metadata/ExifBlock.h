// An EXIF block as the project holds it (the TIFF structure, without the
// "Exif\0\0" prefix of its JPEG segment), read by libexif.
#pragma once

#include <QByteArray>
#include <libexif/exif-data.h>
#include <memory>

struct TExifDataUnref {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
using TExifData = std::unique_ptr<ExifData, TExifDataUnref>;

// Lenient checks nothing against the standard (maker notes are where broken
// files break): enough for a tag or the thumbnail. AsStored also keeps unknown
// tags and the maker note as they are, for a block that is written again.
enum class TExifReading { Lenient, AsStored };

// Null when Exif is empty or libexif cannot start.
TExifData LoadExifBlock(const QByteArray& exif, TExifReading reading);
// The Orientation of IFD 0, 1 to 8; 1 when absent or out of range.
int OrientationIn(ExifData* data);
