// XMP packets trimmed for a written picture, and their Dublin Core texts.
// Each trimming returns an empty packet when nothing is left or the packet is
// not well-formed XML.
#pragma once

#include <QByteArray>
#include <QString>

// A new packet holding only the creators (dc:creator) and the rights
// (dc:rights) of Xmp.
QByteArray XmpCopyrightOnly(const QByteArray& xmp);
// A property that tells where the picture was taken: exif:GPS*, and a
// drone's own position and altitude.
bool IsXmpLocation(QStringView ns, QStringView name);
// Xmp with tiff:Orientation set to 1 and, unless KeepLocation, every
// location property removed; everything else kept.
QByteArray XmpForCopy(const QByteArray& xmp, bool keepLocation);

// The text of a Dublin Core language alternative (Name "title" or
// "description"): the x-default item, else the first item with text, else
// the property's plain value. Empty when absent or not well-formed XML.
QString XmpDcText(const QByteArray& xmp, const QString& name);
