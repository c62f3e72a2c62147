// What written files may carry over from their source, as raw blocks.
#pragma once

#include <QByteArray>

struct TPictureMetadata {
    QByteArray Exif;        // TIFF-structured EXIF (without the "Exif\0\0" marker prefix)
    QByteArray Xmp;         // the XMP packet
    QByteArray Iptc;        // IPTC-IIM records
    QByteArray IccProfile;  // the source's embedded colour profile

    bool Empty() const { return Exif.isEmpty() && Xmp.isEmpty() && Iptc.isEmpty() && IccProfile.isEmpty(); }
};
