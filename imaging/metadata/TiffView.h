// A TIFF structure (an EXIF block, or a whole TIFF file) read where it lies,
// in either byte order, every read inside its bytes: what the walk for a
// file's metadata and the blanking of its location both read.
#pragma once

#include <QtGlobal>

struct TTiffView {
    static constexpr qint64 EntrySize = 12;

    const uchar* Data = nullptr;
    qint64 Size = 0;
    bool BigEndian = false;

    // False for bytes that are no classic TIFF header (BigTIFF's entries are wider).
    bool Open(const uchar* data, qint64 size);

    bool Has(qint64 at, qint64 count) const { return at >= 0 && count >= 0 && at <= Size && count <= Size - at; }
    // Bytes (1 to 4) at At, which Has(At, Bytes) must hold.
    quint32 Read(qint64 at, int bytes) const;

    // IFD 0's offset, and entry I of the directory at At.
    qint64 FirstDirectory() const { return Read(4, 4); }
    static qint64 Entry(qint64 directory, qint64 i) { return directory + 2 + EntrySize * i; }
    // An entry's tag; the bytes its value takes (its count times its type's
    // size) and where they are (inside the entry for four bytes or fewer).
    quint32 Tag(qint64 entry) const { return Read(entry, 2); }
    qint64 ValueBytes(qint64 entry) const;
    qint64 ValueAt(qint64 entry) const { return ValueBytes(entry) > 4 ? Read(entry + 8, 4) : entry + 8; }
};
