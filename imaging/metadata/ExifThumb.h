// The small thumbnail a camera stores in a JPEG's EXIF block: shown at once
// while the real thumbnail is being made.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The EXIF thumbnail of FileName turned upright by the EXIF orientation, when
// it has the main picture's proportions (no bars) and is at least as large
// as that picture fitted into Box; else a null image. FullSize receives the
// main picture's upright size. Never throws.
QImage ExifStandIn(const QString& fileName, QSize box, QSize& fullSize) noexcept;
