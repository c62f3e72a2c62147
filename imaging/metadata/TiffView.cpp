/*
 * Reads the numbers of a TIFF block in the block's own byte order. Open settles that order, and
 * the later reads depend on it.
 */
#include "imaging/metadata/TiffView.h"

namespace {

qint64 TypeSize(quint32 type)
{
    switch (type) {
    case 3: case 8: return 2;                    // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4;  // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: return 8;          // RATIONAL, SRATIONAL, DOUBLE
    default: return 1;                           // BYTE, ASCII, SBYTE, UNDEFINED and unknown
    }
}

}  // namespace

bool TTiffView::Open(const uchar* data, qint64 size)
{
    *this = {data, size, size >= 2 && data[0] == 'M' && data[1] == 'M'};
    if (size < 8 || !((data[0] == 'I' && data[1] == 'I') || BigEndian))
        return false;
    // BigEndian has to be set by now: the bytes 0, 42 give 42 only when read high byte first.
    return Read(2, 2) == 42;
}

quint32 TTiffView::Read(qint64 at, int bytes) const
{
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i) {
        const quint32 byte = Data[at + i];
        value |= BigEndian ? byte << (8 * (bytes - 1 - i)) : byte << (8 * i);
    }
    return value;
}

qint64 TTiffView::ValueBytes(qint64 entry) const
{
    // Multiplied in 64 bits: 0x20000000 values of 8 bytes make 4 GiB, which 32 bits would wrap to
    // 0.
    return TypeSize(Read(entry + 2, 2)) * qint64(Read(entry + 4, 4));
}
