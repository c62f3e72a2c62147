// IPTC-IIM records: the copyright subset, the Photoshop resource block that
// carries them in a JPEG's APP13 segment, and their texts.
#pragma once

#include <QByteArray>
#include <QString>

// New records holding only the By-line (2:80) and Copyright Notice (2:116)
// datasets of Iptc, with its character set (1:90) if it names one. Empty when
// it holds neither or cannot be read.
QByteArray IptcCopyrightOnly(const QByteArray& iptc);
// The APP13 payload ("Photoshop 3.0" and one IPTC resource) for Iptc.
QByteArray IptcApp13Payload(const QByteArray& iptc);

// The text of the first record-2 dataset Number (Headline 105, Caption 120),
// UTF-8 when the records say so (1:90 "ESC % G") or the bytes are valid UTF-8,
// else Latin-1. Empty when absent or unreadable.
QString IptcText(const QByteArray& iptc, int number);
