#include "imaging/metadata/IptcEdit.h"

#include <QtEndian>

namespace {

struct Dataset {
    int Record = 0;
    int Number = 0;
    QByteArray Value;
};

constexpr char Tag = 0x1C;

// Reads the dataset at Pos and moves Pos past it; false at the end or on
// damage. Extended lengths (above 32 767 bytes) are not used by the fields
// kept here, so they end the reading too.
bool NextDataset(const QByteArray& iptc, qsizetype& pos, Dataset& d)
{
    if (pos + 5 > iptc.size() || iptc[pos] != Tag)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(iptc.constData()) + pos;
    const int length = qFromBigEndian<quint16>(p + 3);
    if ((length & 0x8000) != 0 || pos + 5 + length > iptc.size())
        return false;
    d.Record = p[1];
    d.Number = p[2];
    d.Value = iptc.mid(pos + 5, length);
    pos += 5 + length;
    return true;
}

void Append(QByteArray& out, int record, int number, const QByteArray& value)
{
    out.append(Tag);
    out.append(char(record));
    out.append(char(number));
    uchar length[2];
    qToBigEndian<quint16>(quint16(value.size()), length);
    out.append(reinterpret_cast<const char*>(length), 2);
    out.append(value);
}

bool Kept(const Dataset& d)
{
    return d.Record == 2 && (d.Number == 80 || d.Number == 116);
}

}  // namespace

QByteArray IptcCopyrightOnly(const QByteArray& iptc)
{
    QByteArray charset;
    QByteArray fields;
    Dataset d;
    for (qsizetype pos = 0; NextDataset(iptc, pos, d);) {
        if (d.Record == 1 && d.Number == 90)
            charset = d.Value;
        else if (Kept(d))
            Append(fields, d.Record, d.Number, d.Value);
    }
    if (fields.isEmpty())
        return {};
    QByteArray out;
    if (!charset.isEmpty())
        Append(out, 1, 90, charset);
    Append(out, 2, 0, QByteArray("\x00\x04", 2));  // record version 4
    return out + fields;
}

QByteArray IptcApp13Payload(const QByteArray& iptc)
{
    QByteArray out("Photoshop 3.0", 14);  // with its terminating zero
    out.append("8BIM");
    out.append("\x04\x04", 2);      // resource 0x0404: IPTC-NAA records
    out.append("\x00\x00", 2);      // empty name, padded to an even length
    uchar size[4];
    qToBigEndian<quint32>(quint32(iptc.size()), size);
    out.append(reinterpret_cast<const char*>(size), 4);
    out.append(iptc);
    if (iptc.size() % 2 != 0)
        out.append('\0');
    return out;
}

namespace {
// Text without a character set of its own, in what writers use then:
// Windows-1252, Latin-1 with printable characters where Latin-1 has controls
// (the curly quotes and dashes of word processors).
QString FromWindows1252(const QByteArray& bytes)
{
    static constexpr char16_t High[32] = {
        u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
        u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
        u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
        u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};
    QString text = QString::fromLatin1(bytes);
    for (QChar& c : text)
        if (c.unicode() >= 0x80 && c.unicode() < 0xA0)
            c = QChar(High[c.unicode() - 0x80]);
    return text;
}
}  // namespace

QString IptcText(const QByteArray& iptc, int number)
{
    bool utf8 = false;
    Dataset d;
    for (qsizetype pos = 0; NextDataset(iptc, pos, d);) {
        if (d.Record == 1 && d.Number == 90)
            utf8 = d.Value == QByteArray("\x1B%G");
        if (d.Record != 2 || d.Number != number)
            continue;
        const QString text = QString::fromUtf8(d.Value);
        return utf8 || !text.contains(QChar::ReplacementCharacter) ? text : FromWindows1252(d.Value);
    }
    return {};
}
