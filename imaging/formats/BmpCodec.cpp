/*
 * Decodes BMP data into a QImage and encodes a QImage as a BMP with a 40-byte header. Reading
 * starts in ReadHeader, which checks the fields and locates masks, palette and pixels;
 * DecodePixels then picks a decoder by compression and depth. The decoders rely on those checks
 * and make sure that the pixel data is there before they allocate the picture. DecodeBmp settles
 * the alpha last. Refused files raise EReadError, and pictures that cannot be written raise
 * EWriteError.
 */
#include "imaging/formats/BmpCodec.h"

#include "imaging/core/Picture.h"
#include "imaging/core/PixelFormats.h"

#include <QColor>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

// Our own reader rather than Qt's: Qt widens 5- and 6-bit channels by a
// plain shift (white comes out as 248) and accepts RLE pictures stored top
// down, which no writer may produce.

namespace {

constexpr qint64 FileHeaderSize = 14;
constexpr int CoreHeaderSize = 12;  // OS/2 1.x: 16-bit sizes, 3-byte palette entries

enum Compression { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3, BiAlphaBitfields = 6 };

[[noreturn]] void Fail(const char* what)
{
    throw EReadError(std::string("Error reading BMP: ") + what);
}

// One colour channel held under a bit mask, widened to 8 bits.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    // Highest value under the mask and the divisor when widening; 0 marks an absent channel, which
    // reads as 0. It has 64 bits so that v * 255 cannot overflow, even for a mask of all 32 bits.
    quint64 max = 0;

    explicit Channel(quint32 m = 0) : mask(m)
    {
        if (mask != 0) {
            // Mask 0x7C00 gives shift 10 and max 31. A zero mask must stay out: its shift would be
            // 32, which is undefined for a 32-bit value.
            shift = std::countr_zero(mask);
            max = mask >> shift;
        }
    }
    int operator()(quint32 pixel) const
    {
        if (max == 0)
            return 0;
        const quint64 v = (pixel & mask) >> shift;
        // Scaling with rounding takes the top value to 255: with max 31, v 31 gives (7905 + 15) /
        // 31 = 255, and v 16 gives (4080 + 15) / 31 = 132.
        return static_cast<int>((v * 255 + max / 2) / max);
    }
};

struct BmpHeader {
    qint64 width = 0;
    qint64 height = 0;  // always positive; TopDown tells the row order
    bool topDown = false;
    int bitCount = 0;
    int compression = BiRgb;
    std::array<quint32, 4> masks{};  // red, green, blue, alpha
    bool hasAlpha = false;
    // Both offsets count from the start of the file.
    qint64 paletteOffset = 0;
    // Stays 0 above 8 bits per pixel.
    qint64 paletteCount = 0;
    int paletteEntrySize = 4;
    qint64 pixelOffset = 0;

    // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, and (240 + 31) / 32 * 4 = 32
    // bytes.
    qint64 Stride() const { return (width * bitCount + 31) / 32 * 4; }
    bool Rle() const { return compression == BiRle8 || compression == BiRle4; }
};

// A view of the caller's data, which must outlive it. The readers below check no range, so each
// caller first makes sure that the bytes exist. They work at any alignment, which the fields after
// the 14-byte file header need.
struct Bytes {
    const uchar* data;
    qint64 size;
    quint32 U32(qint64 at) const { return qFromLittleEndian<quint32>(data + at); }
    qint32 S32(qint64 at) const { return qFromLittleEndian<qint32>(data + at); }
    quint16 U16(qint64 at) const { return qFromLittleEndian<quint16>(data + at); }
};

bool KnownHeaderSize(quint32 size)
{
    // 16 and 64 are OS/2 2.x, 40 to 124 the Windows versions.
    switch (size) {
    case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124:
        return true;
    default:
        return false;
    }
}

void ReadSizeFields(const Bytes& in, quint32 headerSize, BmpHeader& h, int& planes)
{
    const qint64 at = FileHeaderSize;
    // This header has unsigned sizes, so its pictures are bottom-up, and no compression field, so
    // BiRgb stays.
    if (headerSize == CoreHeaderSize) {
        h.width = in.U16(at + 4);
        h.height = in.U16(at + 6);
        planes = in.U16(at + 8);
        h.bitCount = in.U16(at + 10);
        h.paletteEntrySize = 3;
        return;
    }
    h.width = in.S32(at + 4);
    h.height = in.S32(at + 8);
    planes = in.U16(at + 12);
    h.bitCount = in.U16(at + 14);
    // The 16-byte header ends just before this field. A value too large for int turns negative and
    // is refused by CheckFormat.
    h.compression = headerSize >= 20 ? static_cast<int>(in.U32(at + 16)) : BiRgb;
    // OS/2 2.x reuses 3 and 4 for Huffman and RLE24, which we do not read.
    if (headerSize == 64 && (h.compression == 3 || h.compression == 4))
        Fail("OS/2 Huffman and RLE24 compression are not supported");
    // The height has 64 bits here, so even -2147483648 can be negated.
    if (h.height < 0) {
        h.height = -h.height;
        h.topDown = true;
    }
}

void CheckFormat(const BmpHeader& h, int planes)
{
    if (planes != 1)
        Fail("the plane count is not 1");
    if (h.width <= 0 || h.height == 0)
        Fail("the picture size is invalid");
    static constexpr int depths[] = {1, 2, 4, 8, 16, 24, 32};
    if (std::find(std::begin(depths), std::end(depths), h.bitCount) == std::end(depths))
        Fail("unsupported number of bits per pixel");
    // Compression and depth are checked as a pair, so that DecodePixels meets no odd combination,
    // such as run lengths at 24 bits or masks at 8.
    const bool ok = (h.compression == BiRgb) || (h.compression == BiRle8 && h.bitCount == 8) ||
                    (h.compression == BiRle4 && h.bitCount == 4) ||
                    ((h.compression == BiBitfields || h.compression == BiAlphaBitfields) &&
                     (h.bitCount == 16 || h.bitCount == 32));
    if (!ok)
        Fail("unsupported compression");
    if (h.Rle() && h.topDown)
        Fail("a compressed picture cannot be stored top down");
}

// Masks sit inside the larger headers, or right after the 40-byte one.
// Returns where the palette starts.
qint64 ReadMasks(const Bytes& in, quint32 headerSize, BmpHeader& h)
{
    qint64 next = FileHeaderSize + headerSize;
    const bool bitfields = h.compression == BiBitfields || h.compression == BiAlphaBitfields;
    if (!bitfields) {
        // Without masks in the file, 16 bits means 5 bits per channel with the top bit ignored,
        // and 32 bits means a byte per channel with the fourth ignored.
        if (h.bitCount == 16)
            h.masks = {0x7C00, 0x03E0, 0x001F, 0};
        else if (h.bitCount == 32)
            h.masks = {0xFF0000, 0xFF00, 0xFF, 0};
        return next;
    }
    // One offset serves both cases: the masks start at byte 54 of the file, whether they belong to
    // a larger header or follow the 40-byte one.
    qint64 maskAt = FileHeaderSize + 40;
    int count = h.compression == BiAlphaBitfields ? 4 : 3;
    // Headers of this size have room for the alpha mask, whatever the compression says.
    if (headerSize >= 56)
        count = 4;
    // Masks outside the header push back what follows: a 40-byte header with three masks ends at
    // 54 + 12 = 66.
    if (headerSize < 52)
        next += 4 * count;
    // ReadHeader has checked that the header is present, but not masks that follow it.
    if (maskAt + 4 * count > in.size)
        Fail("the file is truncated");
    for (int i = 0; i < count; ++i)
        h.masks[i] = in.U32(maskAt + 4 * i);
    h.hasAlpha = h.masks[3] != 0;
    return next;
}

BmpHeader ReadHeader(const Bytes& in)
{
    // The extra 4 bytes are the header size field read next. The length is tested first, so that
    // short data is never indexed.
    if (in.size < FileHeaderSize + 4 || in.data[0] != 'B' || in.data[1] != 'M')
        Fail("not a BMP file");
    const quint32 headerSize = in.U32(FileHeaderSize);
    if (!KnownHeaderSize(headerSize))
        Fail("unknown header size");
    // From here on the size fields can be read without further range checks.
    if (FileHeaderSize + headerSize > in.size)
        Fail("the file is truncated");
    BmpHeader h;
    int planes = 0;
    ReadSizeFields(in, headerSize, h, planes);
    CheckFormat(h, planes);
    // With both sides at least 1 and the area at most 2^28, each side fits an int, and the stride
    // and offset sums below cannot overflow 64 bits.
    CheckPictureSize(h.width, h.height);

    h.paletteOffset = ReadMasks(in, headerSize, h);
    if (h.bitCount <= 8) {
        // Headers under 36 bytes have no colour count. No count, or a count of 0, means a full
        // palette: 16 entries at 4 bits, 256 at 8.
        const qint64 used = headerSize >= 36 ? in.U32(FileHeaderSize + 32) : 0;
        h.paletteCount = used != 0 ? used : qint64(1) << h.bitCount;
        // A count above the depth's range passes if the file holds that many entries, as they
        // still take up room before the pixels.
        if (h.paletteOffset + h.paletteCount * h.paletteEntrySize > in.size)
            Fail("the palette size is invalid");
    }
    h.pixelOffset = in.U32(10);
    // An offset of 0 is read as pixels that directly follow the palette.
    if (h.pixelOffset == 0)
        h.pixelOffset = h.paletteOffset + h.paletteCount * h.paletteEntrySize;
    if (h.pixelOffset >= in.size)
        Fail("the file holds no pixel data");
    return h;
}

// Missing and out-of-range entries stay black.
std::array<QRgb, 256> ReadPalette(const Bytes& in, const BmpHeader& h)
{
    // 256 entries whatever the file's count, so that an index of up to 8 bits needs no check.
    std::array<QRgb, 256> palette;
    palette.fill(qRgb(0, 0, 0));
    const qint64 count = std::min<qint64>(h.paletteCount, 256);
    for (qint64 i = 0; i < count; ++i) {
        const uchar* e = in.data + h.paletteOffset + i * h.paletteEntrySize;
        // Entries are stored blue, green, red; a fourth byte, where there is one, is not read.
        palette[i] = qRgb(e[2], e[1], e[0]);
    }
    return palette;
}

void PutBgr(uchar* out, QRgb c)
{
    out[0] = static_cast<uchar>(qBlue(c));
    out[1] = static_cast<uchar>(qGreen(c));
    out[2] = static_cast<uchar>(qRed(c));
}

int ImageRow(const BmpHeader& h, qint64 fileRow)
{
    // Rows are stored from the bottom unless topDown is set: at height 10, file row 0 is image row
    // 9.
    return static_cast<int>(h.topDown ? fileRow : h.height - 1 - fileRow);
}

void CheckRowsPresent(const Bytes& in, const BmpHeader& h)
{
    // The last row may lack its padding: some writers leave it out.
    const qint64 rowBytes = (h.width * h.bitCount + 7) / 8;
    // For 10 pixels at 1 bit and 5 rows, the stride is 4 and a bare row 2 bytes, so 4 * 4 + 2 = 18
    // bytes must follow the offset.
    if (h.pixelOffset + h.Stride() * (h.height - 1) + rowBytes > in.size)
        Fail("the pixel data is truncated");
}

QImage DecodeIndexed(const Bytes& in, const BmpHeader& h)
{
    CheckRowsPresent(in, h);
    const auto palette = ReadPalette(in, h);
    QImage image(static_cast<int>(h.width), static_cast<int>(h.height), QImage::Format_BGR888);
    if (image.isNull())
        Fail("not enough memory");
    const int bits = h.bitCount;
    const int perByte = 8 / bits;
    const int valueMask = (1 << bits) - 1;
    for (qint64 r = 0; r < h.height; ++r) {
        const uchar* src = in.data + h.pixelOffset + r * h.Stride();
        uchar* out = image.scanLine(ImageRow(h, r));
        for (qint64 x = 0; x < h.width; ++x) {
            // The leftmost pixel sits in the highest bits: at 4 bits, x 0 shifts by 4 and x 1 by
            // 0; at 1 bit, x 0 shifts by 7.
            const int shift = 8 - bits * (1 + static_cast<int>(x % perByte));
            PutBgr(out + 3 * x, palette[(src[x / perByte] >> shift) & valueMask]);
        }
    }
    return image;
}

// RLE pictures: pixels the codes skip take palette entry 0. Runs past the
// row's end are cut. Without an image, only follows the codes.
class RleDecoder {
public:
    // The data, header and image are referred to, not copied, and must outlive the decoder.
    // Position and count are not reset, so an object serves for one Run.
    RleDecoder(const Bytes& in, const BmpHeader& h, QImage* image)
        : in_(in), h_(h), image_(image), palette_(ReadPalette(in, h))
    {
    }

    // False when the data runs out (or breaks) before its end code and before
    // the last row is full: the rest of the picture is missing.
    bool Run()
    {
        if (image_)
            image_->fill(QColor(palette_[0]));
        qint64 p = h_.pixelOffset;
        // Codes are byte pairs, so both bytes must be present. A line end after the last row also
        // stops the loop, with no end code needed.
        while (p + 1 < in_.size && row_ < h_.height) {
            const int n = in_.data[p];
            const int c = in_.data[p + 1];
            p += 2;
            if (n > 0) {
                // At 8 bits the run repeats c; at 4 bits it alternates between the two halves of
                // c, so n 5 with c 0x12 gives 1 2 1 2 1.
                for (int i = 0; i < n; ++i)
                    Put(Nibble(c, i));
                continue;
            }
            if (c == 0) {
                x_ = 0;
                ++row_;
            } else if (c == 1) {
                // The end code may come early; the pixels not reached keep the fill colour.
                return true;
            } else if (c == 2) {
                if (p + 1 >= in_.size)
                    return false;
                // Two more bytes move the position right and on by rows. It never moves back, so
                // no pixel is painted twice and painted_ cannot exceed the picture's area.
                x_ += in_.data[p];
                row_ += in_.data[p + 1];
                p += 2;
            } else if (!Literal(p, c)) {
                return false;
            }
        }
        return row_ >= h_.height || (row_ == h_.height - 1 && x_ >= h_.width);
    }

    // The pixels the codes painted; skips and what the end code leaves out
    // are not counted.
    qint64 Painted() const { return painted_; }

private:
    bool Rle4() const { return h_.compression == BiRle4; }
    int Nibble(int byte, int i) const { return !Rle4() ? byte : (i % 2 == 0 ? byte >> 4 : byte & 15); }

    bool Literal(qint64& p, int count)
    {
        // Two pixels share a byte at 4 bits, so 5 pixels take 3 bytes.
        const qint64 bytes = Rle4() ? (count + 1) / 2 : count;
        if (p + bytes > in_.size)
            return false;
        for (int i = 0; i < count; ++i)
            Put(Nibble(in_.data[p + (Rle4() ? i / 2 : i)], i));
        // 3 bytes become 4. The padding is not required to be present: p may pass the end of the
        // data, and the loop in Run then stops.
        p += (bytes + 1) & ~qint64(1);  // literal runs are padded to 16 bits
        return true;
    }

    void Put(int index)
    {
        if (x_ < h_.width && row_ < h_.height) {
            ++painted_;
            if (image_)
                PutBgr(image_->scanLine(ImageRow(h_, row_)) + 3 * x_, palette_[index]);
        }
        // Counted past the edge too, so that surplus pixels are dropped instead of wrapping into
        // the next row.
        ++x_;
    }

    const Bytes& in_;
    const BmpHeader& h_;
    QImage* image_;
    std::array<QRgb, 256> palette_;
    qint64 x_ = 0;
    // Counts in file order; ImageRow turns it into a row of the image.
    qint64 row_ = 0;
    qint64 painted_ = 0;
};

QImage DecodeRle(const Bytes& in, const BmpHeader& h)
{
    // The codes are followed once without a picture: data that stops short,
    // or that paints too little of a large picture, is refused before the
    // declared size is allocated, as plain rows are.
    RleDecoder codes(in, h, nullptr);
    if (!codes.Run())
        Fail("the pixel data is truncated");
    CheckDataPaintsPicture(h.width, h.height, codes.Painted());
    QImage image(static_cast<int>(h.width), static_cast<int>(h.height), QImage::Format_BGR888);
    if (image.isNull())
        Fail("not enough memory");
    // The result needs no check, since the first pass followed the same codes to a good end.
    RleDecoder(in, h, &image).Run();
    return image;
}

QImage Decode24(const Bytes& in, const BmpHeader& h)
{
    CheckRowsPresent(in, h);
    QImage image(static_cast<int>(h.width), static_cast<int>(h.height), QImage::Format_BGR888);
    if (image.isNull())
        Fail("not enough memory");
    // File rows already have the byte order of BGR888. The copy leaves the padding out, as the
    // last row may lack it.
    for (qint64 r = 0; r < h.height; ++r)
        std::memcpy(image.scanLine(ImageRow(h, r)), in.data + h.pixelOffset + r * h.Stride(),
                    static_cast<size_t>(3 * h.width));
    return image;
}

// 16 and 32 bits per pixel through bit masks; with an alpha mask the result
// is Format_ARGB32, straight alpha.
QImage DecodeMasked(const Bytes& in, const BmpHeader& h)
{
    CheckRowsPresent(in, h);
    // 16-bit pictures without alpha fit in 24 bits, since each channel is widened to 8 bits.
    const QImage::Format format = h.hasAlpha         ? QImage::Format_ARGB32
                                  : h.bitCount == 32 ? QImage::Format_RGB32
                                                     : QImage::Format_BGR888;
    QImage image(static_cast<int>(h.width), static_cast<int>(h.height), format);
    if (image.isNull())
        Fail("not enough memory");
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);
    const int bytes = h.bitCount / 8;
    for (qint64 r = 0; r < h.height; ++r) {
        const uchar* src = in.data + h.pixelOffset + r * h.Stride();
        uchar* out = image.scanLine(ImageRow(h, r));
        for (qint64 x = 0; x < h.width; ++x) {
            const quint32 v = bytes == 4 ? qFromLittleEndian<quint32>(src + 4 * x)
                                         : qFromLittleEndian<quint16>(src + 2 * x);
            // Without an alpha mask the channel would read as 0, fully transparent, so 255 is put
            // in.
            const QRgb colour = qRgba(red(v), green(v), blue(v), h.hasAlpha ? alpha(v) : 255);
            if (format == QImage::Format_BGR888)
                PutBgr(out + 3 * x, colour);
            else
                reinterpret_cast<QRgb*>(out)[x] = colour;
        }
    }
    return image;
}

QImage DecodePixels(const Bytes& in, const BmpHeader& h)
{
    // This test must come first: run-length pictures have 4 or 8 bits and would otherwise be read
    // as plain indexed rows. After all the tests, 16 and 32 bits remain.
    if (h.Rle())
        return DecodeRle(in, h);
    if (h.bitCount <= 8)
        return DecodeIndexed(in, h);
    if (h.bitCount == 24)
        return Decode24(in, h);
    return DecodeMasked(in, h);
}

// --- writing -----------------------------------------------------------------

void PutU16(uchar* at, quint16 v) { qToLittleEndian(v, at); }
void PutU32(uchar* at, quint32 v) { qToLittleEndian(v, at); }

constexpr int InfoHeaderSize = 40;
constexpr quint32 PixelsPerMetre = 2835;  // 72 dots per inch

// Fills the first 54 bytes of out. The sizes must already fit their 32-bit fields, which EncodeBmp
// checks.
void WriteHeaders(uchar* out, int width, int height, int bitCount, quint32 imageSize)
{
    out[0] = 'B';
    out[1] = 'M';
    PutU32(out + 2, FileHeaderSize + InfoHeaderSize + imageSize);
    PutU32(out + 6, 0);
    PutU32(out + 10, FileHeaderSize + InfoHeaderSize);
    uchar* info = out + FileHeaderSize;
    PutU32(info, InfoHeaderSize);
    PutU32(info + 4, static_cast<quint32>(width));
    // A positive height declares bottom-up rows, the order in which EncodeBmp stores them.
    PutU32(info + 8, static_cast<quint32>(height));
    PutU16(info + 12, 1);
    PutU16(info + 14, static_cast<quint16>(bitCount));
    PutU32(info + 16, BiRgb);
    PutU32(info + 20, imageSize);
    PutU32(info + 24, PixelsPerMetre);
    PutU32(info + 28, PixelsPerMetre);
    // Zero colour counts, as no palette is written.
    PutU32(info + 32, 0);
    PutU32(info + 36, 0);
}

}  // namespace

QImage DecodeBmp(const QByteArray& data, bool keepAlpha)
{
    const Bytes in{reinterpret_cast<const uchar*>(data.constData()), data.size()};
    const BmpHeader h = ReadHeader(in);
    const QImage image = DecodePixels(in, h);
    if (image.format() != QImage::Format_ARGB32)
        return image;
    if (keepAlpha)
        return KeepAlphaIfAny(image);
    // The result follows the file's depth: RGB32 for 32 bits, BGR888 for 16.
    return h.bitCount == 32 ? ComposeOverWhite(image) : ToBGR888(image);
}

QByteArray EncodeBmp(const QImage& source)
{
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        throw EWriteError("Error writing BMP: the picture is empty");
    // ARGB32 does not count as wide, so a picture with alpha is flattened and written at 24 bits.
    const bool wide = source.format() == QImage::Format_RGB32;
    const QImage image = wide || source.format() == QImage::Format_BGR888
                             ? source
                             : ToBGR888(source);  // alpha composed over white
    const int bitCount = wide ? 32 : 24;
    const qint64 rowBytes = qint64(image.width()) * (bitCount / 8);
    const qint64 stride = (rowBytes + 3) & ~qint64(3);
    const qint64 imageSize = stride * image.height();
    // The sum is made in 64 bits, so that an oversized picture is caught here instead of wrapping
    // in the header fields.
    if (FileHeaderSize + InfoHeaderSize + imageSize > std::numeric_limits<qint32>::max())
        throw EWriteError("Error writing BMP: the picture is too large for a BMP file");

    // The zero fill also sets the row padding, which the loop below skips: 10 pixels at 24 bits
    // copy 30 bytes of a 32-byte row.
    QByteArray file(FileHeaderSize + InfoHeaderSize + imageSize, '\0');
    auto* out = reinterpret_cast<uchar*>(file.data());
    WriteHeaders(out, image.width(), image.height(), bitCount, static_cast<quint32>(imageSize));
    uchar* pixels = out + FileHeaderSize + InfoHeaderSize;
    for (int y = 0; y < image.height(); ++y)  // bottom-up
        std::memcpy(pixels + stride * (image.height() - 1 - y), image.constScanLine(y),
                    static_cast<size_t>(rowBytes));
    return file;
}
