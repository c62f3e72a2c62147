#include "imaging/formats/PngDirect.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <QtEndian>

#include <libdeflate.h>

namespace {

void FreeBuffer(void* buffer)
{
    std::free(buffer);
}

bool CrcMatches(const uchar* typeAndData, size_t size, quint32 expected)
{
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // libpng's checks are off in fuzz builds too: the fuzzer reaches the pixels.
    (void)typeAndData, (void)size, (void)expected;
    return true;
#else
    return libdeflate_crc32(0, typeAndData, size) == expected;
#endif
}

struct TChunk {
    const uchar* Data = nullptr;
    quint32 Length = 0;
    char Type[5] = {};
};

// The chunk at Pos, when it fits in the file and its checksum is right.
bool ReadChunk(const QByteArray& file, qsizetype pos, TChunk& chunk)
{
    if (pos < 0 || file.size() - pos < 12)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(file.constData()) + pos;
    chunk.Length = qFromBigEndian<quint32>(p);
    if (chunk.Length > 0x7fffffffu || quint64(file.size() - pos - 12) < chunk.Length)
        return false;
    std::memcpy(chunk.Type, p + 4, 4);
    chunk.Data = p + 8;
    return CrcMatches(p + 4, size_t(chunk.Length) + 4, qFromBigEndian<quint32>(p + 8 + chunk.Length));
}

bool IsType(const TChunk& chunk, const char* type)
{
    return std::memcmp(chunk.Type, type, 4) == 0;
}

// Where the IDAT chunks' data lies in the file.
struct TPart {
    qsizetype Offset = 0;
    size_t Length = 0;
};

// The IDAT run from Pos, then up to IEND only chunks that give nothing the
// pictures need and that libpng passes over without failing the file.
bool FindIdat(const QByteArray& file, qsizetype pos, std::vector<TPart>& parts)
{
    const auto* begin = reinterpret_cast<const uchar*>(file.constData());
    TChunk chunk;
    while (ReadChunk(file, pos, chunk) && IsType(chunk, "IDAT")) {
        parts.push_back(TPart{chunk.Data - begin, chunk.Length});
        pos += 12 + qsizetype(chunk.Length);
    }
    for (;;) {
        if (parts.empty() || !ReadChunk(file, pos, chunk))
            return false;
        if (IsType(chunk, "IEND"))
            return chunk.Length == 0;
        if (!IsType(chunk, "tEXt") && !IsType(chunk, "zTXt") && !IsType(chunk, "tIME"))
            return false;
        pos += 12 + qsizetype(chunk.Length);
    }
}

// The compressed pixels in one run, as the inflater wants them. Several
// chunks' data are moved together in the file's own bytes (a copy would cost
// as much fresh memory again) and put back as they were when this ends.
class TJoinedIdat {
public:
    TJoinedIdat(QByteArray& file, const std::vector<TPart>& parts) : parts_(parts)
    {
        if (parts.size() == 1) {
            Data = reinterpret_cast<const uchar*>(file.constData()) + parts[0].Offset;
            Size = parts[0].Length;
            return;
        }
        bytes_ = reinterpret_cast<uchar*>(file.data());
        // Each move ends before the next chunk's header and checksum, which are kept first.
        gaps_.resize(parts.size() * 12);
        size_t end = size_t(parts[0].Offset) + parts[0].Length;
        for (size_t i = 1; i < parts.size(); ++i) {
            std::memcpy(&gaps_[i * 12], bytes_ + parts[i].Offset - 12, 12);
            std::memmove(bytes_ + end, bytes_ + parts[i].Offset, parts[i].Length);
            end += parts[i].Length;
        }
        Data = bytes_ + parts[0].Offset;
        Size = end - size_t(parts[0].Offset);
    }
    ~TJoinedIdat()
    {
        if (!bytes_)
            return;
        // Last first: each part goes back beyond where the earlier ones still lie.
        size_t end = size_t(parts_[0].Offset) + Size;
        for (size_t i = parts_.size() - 1; i >= 1; --i) {
            end -= parts_[i].Length;
            std::memmove(bytes_ + parts_[i].Offset, bytes_ + end, parts_[i].Length);
            std::memcpy(bytes_ + parts_[i].Offset - 12, &gaps_[i * 12], 12);
        }
    }
    TJoinedIdat(const TJoinedIdat&) = delete;
    TJoinedIdat& operator=(const TJoinedIdat&) = delete;

    const uchar* Data = nullptr;
    size_t Size = 0;

private:
    const std::vector<TPart>& parts_;
    uchar* bytes_ = nullptr;
    std::vector<uchar> gaps_;
};

// Exactly the filtered rows, from a zlib stream that declares the usual 32 KB
// window (libpng refuses a reference beyond a smaller declared one, libdeflate
// would not) and has nothing after its end.
bool Inflate(const TJoinedIdat& idat, uchar* out, size_t size)
{
    if (idat.Size < 2 || idat.Data[0] != 0x78)
        return false;
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!inflater)
        return false;
    size_t in = 0, produced = 0;
    return libdeflate_zlib_decompress_ex(inflater.get(), idat.Data, idat.Size, out, size, &in, &produced) ==
               LIBDEFLATE_SUCCESS &&
           in == idat.Size && produced == size;
}

// Paeth's predictor without branches: the nearest of left, up and upper left
// to left + up - upper left, ties in that order.
inline uchar Paeth(int left, int up, int upLeft)
{
    const int threshold = upLeft * 3 - (left + up);
    const int low = left < up ? left : up;
    const int high = left < up ? up : left;
    const int nearer = high <= threshold ? low : upLeft;
    return uchar(threshold <= low ? high : nearer);
}

// One row in place; Prior is the row above, already unfiltered, or null for
// the first row (all zero).
bool UnfilterRow(int filter, uchar* row, const uchar* prior, size_t n, size_t bpp)
{
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (size_t i = bpp; i < n; ++i)
            row[i] = uchar(row[i] + row[i - bpp]);
        return true;
    case 2:
        if (prior)
            for (size_t i = 0; i < n; ++i)
                row[i] = uchar(row[i] + prior[i]);
        return true;
    case 3:
        if (!prior) {
            for (size_t i = bpp; i < n; ++i)
                row[i] = uchar(row[i] + (row[i - bpp] >> 1));
            return true;
        }
        for (size_t i = 0; i < bpp; ++i)
            row[i] = uchar(row[i] + (prior[i] >> 1));
        for (size_t i = bpp; i < n; ++i)
            row[i] = uchar(row[i] + ((row[i - bpp] + prior[i]) >> 1));
        return true;
    case 4:
        if (!prior)
            return UnfilterRow(1, row, prior, n, bpp);  // Paeth over zeros is the left neighbour
        for (size_t i = 0; i < bpp; ++i)
            row[i] = uchar(row[i] + prior[i]);
        for (size_t i = bpp; i < n; ++i)
            row[i] = uchar(row[i] + Paeth(row[i - bpp], prior[i], prior[i - bpp]));
        return true;
    default:
        return false;
    }
}

// Red and blue change places: RGB(A) as stored becomes Qt's BGR888 and
// (little-endian) ARGB32.
void SwapRedBlue(uchar* row, size_t n, size_t bpp)
{
    for (size_t i = 0; i + 2 < n; i += bpp)
        std::swap(row[i], row[i + 2]);
}

// The rows come out of the inflater one byte longer (the filter type) than a
// picture row. They are inflated at Offset in the buffer, far enough along
// that each row moves back to its place (Stride apart) before anything is
// written over it, then unfiltered there, top to bottom.
bool UnfilterInPlace(uchar* buffer, size_t offset, size_t stride, size_t height, size_t rowBytes, size_t bpp)
{
    for (size_t y = 0; y < height; ++y) {
        const uchar* source = buffer + offset + y * (rowBytes + 1);
        const int filter = source[0];
        uchar* row = buffer + y * stride;
        std::memmove(row, source + 1, rowBytes);
        if (!UnfilterRow(filter, row, y > 0 ? row - stride : nullptr, rowBytes, bpp))
            return false;
        if (y > 0)
            SwapRedBlue(row - stride, rowBytes, bpp);  // the row above is no longer needed as stored
    }
    SwapRedBlue(buffer + (height - 1) * stride, rowBytes, bpp);
    return true;
}

}  // namespace

QImage DecodePngPixels(QByteArray& file, qsizetype firstIdat, int width, int height, bool alpha)
{
    std::vector<TPart> parts;
    if (width <= 0 || height <= 0 || !FindIdat(file, firstIdat, parts))
        return {};
    const size_t bpp = alpha ? 4 : 3;
    const size_t rowBytes = size_t(width) * bpp;
    const size_t stride = (rowBytes + 3) & ~size_t(3);
    const size_t rows = size_t(height);
    const size_t inflated = rows * (rowBytes + 1);
    const size_t offset = stride > rowBytes + 1 ? (rows - 1) * (stride - rowBytes - 1) : 0;
    const size_t bufferSize = std::max(rows * stride, offset + inflated);
    std::unique_ptr<uchar, void (*)(void*)> buffer(static_cast<uchar*>(std::malloc(bufferSize)), FreeBuffer);
    if (!buffer || !Inflate(TJoinedIdat(file, parts), buffer.get() + offset, inflated) ||
        !UnfilterInPlace(buffer.get(), offset, stride, rows, rowBytes, bpp))
        return {};
    uchar* pixels = buffer.release();
    return QImage(pixels, width, height, qsizetype(stride), alpha ? QImage::Format_ARGB32 : QImage::Format_BGR888,
                  FreeBuffer, pixels);
}
