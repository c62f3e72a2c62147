// The small thumbnail a camera stores in a JPEG's EXIF block: shown at once
// while the real thumbnail is being made; and the size a JPEG's head tells.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The EXIF thumbnail of FileName turned upright by the EXIF orientation, when
// it has the main picture's proportions (no bars) and is at least as large
// as that picture fitted into Box; else a null image. FullSize receives the
// main picture's upright size. Never throws.
QImage ExifStandIn(const QString& fileName, QSize box, QSize& fullSize) noexcept;

// A JPEG's upright size from its head alone (frame header and EXIF
// orientation, either before the other up to the first scan); empty when
// FileName is no JPEG or its head says nothing.
// Never throws.
QSize JpegUprightSize(const QString& fileName) noexcept;
