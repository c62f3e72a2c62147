// The JPEG codec the JPEG picture relies on, over libjpeg-turbo: header read,
// decoding at full, half, quarter and eighth size into blue-green-red rows,
// encoding from such rows into memory with a quality, progressive mode and a comment.
#pragma once

#include "imaging/core/PictureMetadata.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

struct JpegHeader {
    int Width = 0;
    int Height = 0;
    int Channels = 0;
    QByteArray Comment;  // the first comment, up to 1 023 bytes and its first zero byte
};

// Where the compressed bytes come from: memory, or a file read as it is
// decoded, so that the whole file never needs to be in memory.
struct JpegSource {
    const QByteArray* Bytes = nullptr;
    QString FileName;
};

// Reads the header; false when the data is not a readable JPEG (or the file
// cannot be opened).
bool JpegReadHeader(const JpegSource& source, JpegHeader& header);
bool JpegReadHeader(const QByteArray& data, JpegHeader& header);

// Decodes at 1 / 2^Scale (Scale 0 to 3) into a Format_BGR888 image whose size
// is the full size divided by 2^Scale, rounded up. Grey pictures come out as
// grey blue-green-red; CMYK and YCCK pictures are converted to blue-green-red.
// Raises EReadError("Error reading JPEG") when the data cannot be read and
// EDamagedPicture when a readable header leads to damaged data: data too short
// for the size declared, ending early or corrupt (its text then says which).
QImage JpegDecode(const JpegSource& source, int scale);
QImage JpegDecode(const QByteArray& data, int scale);

// What a decode may bring back beside the pixels.
struct JpegDecodeExtras {
    QByteArray Exif;  // APP1 Exif, without its "Exif\0\0" prefix
    QByteArray Xmp;   // APP1 XMP packet, without its namespace prefix
    QByteArray Iptc;  // APP13 Photoshop block
    QByteArray Icc;   // the APP2 profile, its chunks joined
    JpegHeader Header;  // the full size and the first comment
    // Set when the picture is CMYK or YCCK and carries a profile: the image is
    // then Format_RGB32-sized raw ink (cyan, magenta, yellow, black per pixel,
    // as stored), for the profile to convert.
    bool RawCmyk = false;
    bool InvertedCmyk = false;  // Adobe's writers store 0 as full ink
    // Given true, data that ends early or is corrupt gives what could be
    // decoded (the rest grey), with the reason in Damage, instead of raising
    // EDamagedPicture.
    bool AcceptDamaged = false;
    QString Damage;
};
// Decodes as above with one header read: Extras is filled with the header and
// the metadata blocks (IPTC only when WithIptc), then ChooseScale picks the
// reduction from them. A CMYK picture with a profile comes out raw.
QImage JpegDecode(const JpegSource& source, const std::function<int(const JpegDecodeExtras&)>& chooseScale,
                  JpegDecodeExtras& extras, bool withIptc);

struct JpegEncodeOptions {
    int Quality = 88;
    bool Progressive = false;
    // Huffman tables made for this picture: a smaller file with the same pixels,
    // at the cost of holding all its coefficients in memory while it is written.
    bool OptimizeCoding = false;
    QByteArray Comment;  // written followed by a zero byte
    // Written as APP1 (EXIF, XMP), APP2 (the colour profile) and APP13 (IPTC)
    // segments; an EXIF, XMP or IPTC block too large for one segment is left out.
    TPictureMetadata Metadata;
};

// Encodes a Format_BGR888 image (other formats are converted). Raises
// EWriteError carrying the library's error text on failure.
QByteArray JpegEncode(const QImage& image, const JpegEncodeOptions& options);
