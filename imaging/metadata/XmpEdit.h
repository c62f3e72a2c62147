// XMP packets trimmed for a written picture. Each returns an empty packet
// when nothing is left or the packet is not well-formed XML.
#pragma once

#include <QByteArray>

// A new packet holding only the creators (dc:creator) and the rights
// (dc:rights) of Xmp.
QByteArray XmpCopyrightOnly(const QByteArray& xmp);
// Xmp with tiff:Orientation set to 1 and, unless KeepLocation, every
// exif:GPS property removed; everything else kept.
QByteArray XmpForCopy(const QByteArray& xmp, bool keepLocation);
