// Small photos as cameras and phones write them, made at test time: an EXIF
// orientation (written by libexif), an embedded colour profile (made by Little
// CMS), metadata blocks, in JPEG, PNG and TIFF files.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

// A picture whose four quadrants have four different colours, so that every
// flip and turn of it looks different: top left red, top right green, bottom
// left blue, bottom right yellow.
QImage Quadrants(int width, int height);
// The four quadrant colours in that order.
inline const QColor QuadrantColours[4] = {QColor(220, 30, 30), QColor(30, 200, 30), QColor(30, 30, 220),
                                          QColor(230, 220, 30)};
// The stored pixels that show Upright once turned by the EXIF orientation
// (1 to 8): Upright turned back with Qt's own transforms.
QImage StoredForOrientation(const QImage& upright, int orientation);

// A TIFF-structured EXIF block (no "Exif\0\0" prefix) holding the Orientation tag.
QByteArray ExifWithOrientation(int orientation);
// The same with a camera's make and a GPS position as well.
QByteArray ExifWithLocation();
// An RGB profile whose red and green primaries are sRGB's green and red: a
// stored (255, 0, 0) is sRGB's pure green.
QByteArray SwappedPrimariesProfile();

// JPEG bytes with an APPn segment (Marker 0xE0 + n) inserted right after SOI.
QByteArray WithJpegSegment(const QByteArray& jpeg, int marker, const QByteArray& payload);
// The JPEG with its EXIF block moved behind the frame header: libjpeg still
// reads it there, a reader that stops at the frame does not.
QByteArray ExifBehindTheFrame(const QByteArray& jpeg);
// Value as four bytes, most significant first.
QByteArray BigEndian32(quint32 value);
// A PNG chunk: length, Type, Data and their checksum.
QByteArray PngChunk(const QByteArray& type, const QByteArray& data);
// PNG bytes with a chunk inserted right before the first IDAT.
QByteArray WithPngChunk(const QByteArray& png, const char* type, const QByteArray& data);

// A JPEG (quality 95) or PNG file of Image with the orientation's EXIF block
// (none for 0) and Profile embedded (none when empty); returns its path.
QString PhotoJpeg(const QString& path, const QImage& image, int orientation, const QByteArray& profile = {});
QString PhotoPng(const QString& path, const QImage& image, int orientation, const QByteArray& profile = {});
// A TIFF file (LZW strips) of Image with the Orientation tag (none for 0),
// followed by a reduced-resolution page of each size in Reduced.
QString PhotoTiff(const QString& path, const QImage& image, int orientation, const std::vector<QSize>& reduced = {});

// Mean colour of the Share-sized centre of a quadrant (0 to 3, as Quadrants).
QColor QuadrantColour(const QImage& image, int quadrant);
// Largest channel difference of two colours.
int ColourDistance(QColor a, QColor b);
