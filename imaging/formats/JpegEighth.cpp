#include "imaging/formats/JpegEighth.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int LookBits = 10;
constexpr int StepBits = 12;
constexpr size_t ChunkSize = 256 * 1024;
constexpr int EndOfData = 0x100;  // in place of a marker code
constexpr int EndOfImage = 0xD9;
constexpr int FirstRestart = 0xD0;

// Where the coefficient at each zigzag position goes in a block.
constexpr std::array<uint8_t, 64> NaturalOrder = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

bool HasFFByte(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    v = ~v;  // an 0xFF byte is now a zero byte
    return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0;
}

// The entropy-coded bytes with their 0xFF 0x00 stuffing taken out, first from
// libjpeg's buffer, then from the file. A marker (or the end of the data)
// stops them; zero bits are fed after it and counted, so that a decoder
// reading into them is caught.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size, FILE* file) : p(data), end(data + size), file(file) {}

    // Leaves at least 56 bits to take.
    void Refill()
    {
        if (bits > 56)
            return;
        if (marker == 0 && end - p >= 8 && !HasFFByte(p)) [[likely]] {
            // Eight bytes go in at once and as many whole ones as fit are
            // counted; the rest of the last is the same bits the next refill
            // brings again.
            uint64_t v;
            std::memcpy(&v, p, sizeof v);
            acc |= __builtin_bswap64(v) >> bits;
            p += (63 - bits) >> 3;
            bits |= 56;
            return;
        }
        RefillSlowly();
    }
    // Count (1 to 32) bits, from the top of the accumulator.
    unsigned Peek(int count) const { return static_cast<unsigned>(acc >> (64 - count)); }
    void Skip(int count)
    {
        acc <<= count;
        bits -= count;
    }
    unsigned Take(int count)
    {
        const unsigned value = Peek(count);
        Skip(count);
        return value;
    }
    int Available() const { return bits; }
    // Bits of data proper still held; negative once the decoder read past a marker.
    int DataBits() const { return bits - padding; }
    int Marker() const { return marker; }
    // After a restart marker: the bits left of the byte before it are dropped.
    void Restart()
    {
        acc = 0;
        bits = 0;
        padding = 0;
        marker = 0;
    }

private:
    [[gnu::noinline]] void RefillSlowly()
    {
        while (bits <= 56) {
            acc |= uint64_t(NextByte()) << (56 - bits);
            bits += 8;
        }
    }
    int ReadByte()
    {
        if (p == end && !NextChunk())
            return -1;
        return *p++;
    }
    bool NextChunk()
    {
        if (!file)
            return false;
        chunk.resize(ChunkSize);
        const size_t count = std::fread(chunk.data(), 1, chunk.size(), file);
        if (count == 0)
            return false;
        p = chunk.data();
        end = p + count;
        return true;
    }
    unsigned NextByte()
    {
        if (marker == 0) {
            const int b = ReadByte();
            if (b >= 0 && b != 0xFF)
                return static_cast<unsigned>(b);
            int next = b;
            while (next == 0xFF)  // fill bytes may precede a marker
                next = ReadByte();
            if (b == 0xFF && next == 0)
                return 0xFF;
            marker = next < 0 ? EndOfData : next;
        }
        padding += 8;
        return 0;
    }

    const uint8_t* p;
    const uint8_t* end;
    FILE* file;
    std::vector<uint8_t> chunk;
    uint64_t acc = 0;  // the next bits first, from its top bit
    int bits = 0;
    int padding = 0;
    int marker = 0;
};

int Extend(unsigned value, int size)
{
    const int v = static_cast<int>(value);
    return v < (1 << (size - 1)) ? v - (1 << size) + 1 : v;
}

// A Huffman table ready for decoding: codes of up to LookBits bits in one
// look-up, longer ones the canonical way.
struct HuffTable {
    // (length << 8) | symbol, or 0 for a longer (or no) code.
    std::array<uint16_t, 1 << LookBits> fast{};
    // For stepping over an AC coefficient: the bits of its code and value
    // together, how far the position moves (run + 1, or 16) and whether the
    // block ends here (bit 15); 0 when the code is longer.
    std::array<uint16_t, 1 << LookBits> step{};
    // For decoding an AC coefficient whose code and value fit in LookBits
    // bits together: the value (bits 16-31), the zeros before it (bits 5-9),
    // whether the block ends here (bit 4) and the bits taken (bits 0-3); 0
    // otherwise.
    std::array<int32_t, 1 << LookBits> coefficient{};
    // For stepping over several AC coefficients at once: the codes and values
    // that fit whole in the next StepBits bits, up to the end of the block:
    // their bits (bits 0-3), whether they end the block (bit 4) and how far
    // the position moves (bits 5-12); 0 when not even one fits.
    std::array<uint16_t, 1 << StepBits> steps{};
    std::array<int, 18> maxCode{};
    std::array<int, 17> valueOffset{};
    std::array<uint8_t, 256> values{};

    bool Build(const JHUFF_TBL* table, bool dc)
    {
        if (!table)
            return false;
        int count = 0;
        for (int length = 1; length <= 16; ++length)
            count += table->bits[length];
        if (count > 256)
            return false;
        std::memcpy(values.data(), table->huffval, static_cast<size_t>(count));
        int code = 0;
        int index = 0;
        for (int length = 1; length <= 16; ++length) {
            const int n = table->bits[length];
            valueOffset[length] = index - code;
            for (int i = 0; i < n; ++i, ++code, ++index) {
                if (code >= (1 << length) || (dc && values[index] > 15))
                    return false;  // more codes than the length holds
                if (length <= LookBits)
                    Fill(code, length, values[index]);
            }
            maxCode[length] = n ? code - 1 : -1;
            if (code >= (1 << length))  // no code may be all ones
                return false;
            code <<= 1;
        }
        maxCode[17] = 0x7FFFFFFF;
        if (!dc)
            FillSteps();
        return true;
    }

    // The next symbol, or -1 for a code the table does not hold.
    int Decode(BitReader& in) const
    {
        const unsigned entry = fast[in.Peek(LookBits)];
        if (entry) {
            in.Skip(static_cast<int>(entry >> 8));
            return static_cast<int>(entry & 0xFF);
        }
        for (int length = LookBits + 1; length <= 16; ++length) {
            const int code = static_cast<int>(in.Peek(length));
            if (code <= maxCode[length]) {
                in.Skip(length);
                return values[static_cast<size_t>(valueOffset[length] + code)];
            }
        }
        return -1;
    }

private:
    // The symbol whose code starts Used bits into Window (StepBits wide), or
    // -1 when no whole code is there.
    int SymbolIn(unsigned window, int used, int& length) const
    {
        for (length = 1; length <= StepBits - used; ++length) {
            const int code = static_cast<int>((window >> (StepBits - used - length)) & ((1u << length) - 1));
            if (code <= maxCode[static_cast<size_t>(length)])
                return values[static_cast<size_t>(valueOffset[static_cast<size_t>(length)] + code)];
        }
        return -1;
    }

    void FillSteps()
    {
        for (unsigned window = 0; window < steps.size(); ++window) {
            int used = 0, advance = 0;
            bool endOfBlock = false;
            for (;;) {
                int length = 0;
                const int symbol = SymbolIn(window, used, length);
                const int size = symbol & 15, run = symbol >> 4;
                if (symbol < 0 || used + length + size > StepBits)
                    break;
                used += length + size;
                if (!size && run != 15) {
                    endOfBlock = true;
                    break;
                }
                advance += size ? run + 1 : 16;
                if (advance >= 63)
                    break;
            }
            if (used)
                steps[window] = static_cast<uint16_t>(used | (endOfBlock ? 16 : 0) | (advance << 5));
        }
    }

    void Fill(int code, int length, uint8_t symbol)
    {
        const int spare = LookBits - length;
        const int size = symbol & 15, run = symbol >> 4;
        const bool endOfBlock = size == 0 && run != 15;
        const int total = length + size;
        for (int i = 0; i < (1 << spare); ++i) {
            const int at = (code << spare) | i;
            fast[static_cast<size_t>(at)] = static_cast<uint16_t>((length << 8) | symbol);
            const int advance = size ? run + 1 : 16;
            step[static_cast<size_t>(at)] = static_cast<uint16_t>(total | (advance << 6) | (endOfBlock ? 0x8000 : 0));
            if (total <= LookBits) {
                const unsigned raw = static_cast<unsigned>(i >> (spare - size)) & ((1u << size) - 1);
                const int value = size ? Extend(raw, size) : 0;  // a run of 16 zeros is 15 and a zero
                coefficient[static_cast<size_t>(at)] =
                    static_cast<int32_t>(static_cast<uint32_t>(value) << 16) | (run << 5) | (endOfBlock ? 16 : 0) | total;
            }
        }
    }
};

// libjpeg's clamp after its reduced transforms (values are taken modulo 1024).
uint8_t IdctLimit(int value)
{
    const int i = value & 1023;
    if (i < 128)
        return static_cast<uint8_t>(i + 128);
    if (i < 512)
        return 255;
    if (i < 896)
        return 0;
    return static_cast<uint8_t>(i - 896);
}

int Descale(int64_t value, int shift)
{
    return static_cast<int>((value + (int64_t(1) << (shift - 1))) >> shift);
}

// The 2 x 2 picture of a block, by the reduced transform libjpeg uses for
// chroma at 1/8 (only the odd frequencies below 8 and the DC matter).
// A block's coefficients (natural order) and which of them are not zero.
struct Block {
    std::array<int16_t, 64> coef{};
    uint64_t nonzero = 0;  // bit N for coef[N]

    void Set(int at, int value)
    {
        coef[static_cast<size_t>(at)] = static_cast<int16_t>(value);
        nonzero |= uint64_t(1) << at;
    }
    // Back to all zeros, touching only what was set.
    void Clear()
    {
        for (uint64_t left = nonzero; left; left &= left - 1)
            coef[static_cast<size_t>(__builtin_ctzll(left))] = 0;
        nonzero = 0;
    }
};

// The coefficients the 2 x 2 transform reads besides the DC: rows and
// columns 0, 1, 3, 5 and 7.
constexpr uint64_t ReducedMask()
{
    uint64_t mask = 0;
    for (int row : {0, 1, 3, 5, 7})
        for (int col : {0, 1, 3, 5, 7})
            mask |= uint64_t(1) << (row * 8 + col);
    return mask & ~uint64_t(1);
}

// Rows 1, 3, 5 and 7 of column 0.
constexpr uint64_t OddRowsOfColumn0 = 0x0100010001000100ull;

void Idct2x2(const Block& block, const uint16_t* quant, uint8_t* out, int stride)
{
    constexpr int64_t C1 = 29692, C3 = -10426, C5 = 6967, C7 = -5906;  // 13-bit fixed point
    constexpr int Columns[5] = {0, 1, 3, 5, 7};
    const int16_t* coef = block.coef.data();
    auto z = [&](int row, int col) { return int64_t(coef[row * 8 + col]) * quant[row * 8 + col]; };
    if (!(block.nonzero & ReducedMask())) {  // the DC alone: four equal pixels
        const uint8_t value = IdctLimit(Descale(z(0, 0) * 4, 5));
        out[0] = out[1] = out[stride] = out[stride + 1] = value;
        return;
    }
    int work[2][8] = {};
    for (int col : Columns) {
        if (!(block.nonzero & (OddRowsOfColumn0 << col))) {
            work[0][col] = work[1][col] = static_cast<int>(z(0, col) * 4);
            continue;
        }
        const int64_t even = z(0, col) * (1 << 15);
        const int64_t odd = z(7, col) * C7 + z(5, col) * C5 + z(3, col) * C3 + z(1, col) * C1;
        work[0][col] = Descale(even + odd, 13);
        work[1][col] = Descale(even - odd, 13);
    }
    for (int row = 0; row < 2; ++row) {
        const int* w = work[row];
        uint8_t* o = out + row * stride;
        if (!w[1] && !w[3] && !w[5] && !w[7]) {
            o[0] = o[1] = IdctLimit(Descale(w[0], 5));
            continue;
        }
        const int64_t even = int64_t(w[0]) * (1 << 15);
        const int64_t odd = w[7] * C7 + w[5] * C5 + w[3] * C3 + w[1] * C1;
        o[0] = IdctLimit(Descale(even + odd, 20));
        o[1] = IdctLimit(Descale(even - odd, 20));
    }
}

// What a block becomes at 1/8, as libjpeg makes it: one pixel from its DC;
// for the chroma of 4:2:2 that pixel twice across (libjpeg does not smooth
// at this size); for the chroma of 4:2:0 a 2 x 2 reduced transform.
enum class BlockPixels { One, Wide, TwoByTwo };

struct Component {
    HuffTable dc, ac;
    const uint16_t* quant = nullptr;
    int h = 1, v = 1;  // blocks per MCU across and down
    BlockPixels pixels = BlockPixels::One;
    int pred = 0;
    std::vector<uint8_t> plane;
};

struct Frame {
    std::array<Component, 3> comps;
    int count = 0;
    int mcuColumns = 0, mcuRows = 0;
    int mcuWidth = 1, mcuHeight = 1;  // in pixels at 1/8
    int stride = 0;  // of every plane: pixels across all MCUs
    unsigned restartInterval = 0;
    Block block;  // a chroma block of 4:2:0 being decoded
};

[[gnu::always_inline]] inline bool DecodeDc(BitReader& in, Component& c, int& dc)
{
    const int size = c.dc.Decode(in);
    if (size < 0)
        return false;
    if (size)
        c.pred += Extend(in.Take(size), size);
    if (c.pred < -2048 || c.pred > 2047)  // no 8-bit encoder writes such a DC
        return false;
    dc = c.pred;
    return true;
}

// The DC of a block whose other coefficients are only stepped over.
bool StepOverBlock(BitReader& in, Component& c, int& dc)
{
    if (in.Available() < 32)
        in.Refill();
    if (!DecodeDc(in, c, dc))
        return false;
    for (int k = 1; k < 64;) {
        if (in.Available() < 32)
            in.Refill();
        const unsigned steps = c.ac.steps[in.Peek(StepBits)];
        if (steps && k + static_cast<int>(steps >> 5) < 64) {  // every code inside the block
            in.Skip(static_cast<int>(steps & 15));
            if (steps & 16)
                break;
            k += static_cast<int>(steps >> 5);
            continue;
        }
        unsigned step = c.ac.step[in.Peek(LookBits)];
        if (!step) {
            const int symbol = c.ac.Decode(in);
            if (symbol < 0)
                return false;
            const int size = symbol & 15, run = symbol >> 4;
            if (!size && run != 15)
                break;
            in.Skip(size);
            k += size ? run + 1 : 16;
            continue;
        }
        in.Skip(static_cast<int>(step & 63));
        if (step & 0x8000)
            break;
        k += static_cast<int>((step >> 6) & 31);
    }
    return true;
}

// A block's coefficients into Block, which starts all zeros.
bool DecodeBlock(BitReader& in, Component& c, Block& block)
{
    if (in.Available() < 32)
        in.Refill();
    int dc = 0;
    if (!DecodeDc(in, c, dc))
        return false;
    block.Set(0, dc);
    for (int k = 1; k < 64; ++k) {
        if (in.Available() < 32)
            in.Refill();
        if (const int32_t e = c.ac.coefficient[in.Peek(LookBits)]) {
            in.Skip(e & 15);
            if (e & 16)
                break;
            k += (e >> 5) & 15;
            if (k > 63)
                return false;
            block.Set(NaturalOrder[static_cast<size_t>(k)], e >> 16);
            continue;
        }
        const int symbol = c.ac.Decode(in);
        if (symbol < 0)
            return false;
        const int size = symbol & 15, run = symbol >> 4;
        if (!size) {
            if (run != 15)
                break;
            k += 15;
            continue;
        }
        k += run;
        if (k > 63)
            return false;
        block.Set(NaturalOrder[static_cast<size_t>(k)], Extend(in.Take(size), size));
    }
    return true;
}

bool DecodeMcu(BitReader& in, Frame& f, int mx, int my)
{
    for (int ci = 0; ci < f.count; ++ci) {
        Component& c = f.comps[static_cast<size_t>(ci)];
        for (int by = 0; by < c.v; ++by) {
            for (int bx = 0; bx < c.h; ++bx) {
                if (c.pixels == BlockPixels::TwoByTwo) {
                    const bool decoded = DecodeBlock(in, c, f.block);
                    if (decoded)
                        Idct2x2(f.block, c.quant, &c.plane[static_cast<size_t>(2 * my * f.stride + 2 * mx)], f.stride);
                    f.block.Clear();
                    if (!decoded)
                        return false;
                    continue;
                }
                int dc = 0;
                if (!StepOverBlock(in, c, dc))
                    return false;
                const uint8_t value = IdctLimit(Descale(int64_t(dc) * c.quant[0], 3));
                if (c.pixels == BlockPixels::Wide) {
                    uint8_t* at = &c.plane[static_cast<size_t>(my * f.stride + 2 * mx)];
                    at[0] = at[1] = value;
                    continue;
                }
                const int x = mx * c.h + bx, y = my * c.v + by;
                c.plane[static_cast<size_t>(y * f.stride + x)] = value;
            }
        }
    }
    return true;
}

bool AtRestart(BitReader& in, Frame& f, unsigned& restarts)
{
    in.Refill();
    if (in.DataBits() < 0 || in.DataBits() >= 8 || in.Marker() != FirstRestart + static_cast<int>(restarts & 7))
        return false;
    ++restarts;
    in.Restart();
    for (int ci = 0; ci < f.count; ++ci)
        f.comps[static_cast<size_t>(ci)].pred = 0;
    return true;
}

bool DecodeScan(BitReader& in, Frame& f)
{
    unsigned restarts = 0;
    unsigned untilRestart = f.restartInterval;
    for (int my = 0; my < f.mcuRows; ++my) {
        for (int mx = 0; mx < f.mcuColumns; ++mx) {
            if (f.restartInterval && untilRestart == 0) {
                if (!AtRestart(in, f, restarts))
                    return false;
                untilRestart = f.restartInterval;
            }
            if (!DecodeMcu(in, f, mx, my))
                return false;
            --untilRestart;
        }
        if (in.DataBits() < 0)
            return false;
    }
    in.Refill();
    return in.DataBits() >= 0 && in.DataBits() < 8 && in.Marker() == EndOfImage;
}

bool Sampled(const jpeg_component_info& c, int h, int v)
{
    return c.h_samp_factor == h && c.v_samp_factor == v;
}

bool SetUpComponent(const jpeg_decompress_struct& cinfo, const jpeg_component_info& info, Component& c)
{
    const JQUANT_TBL* quant = info.quant_tbl_no < NUM_QUANT_TBLS ? cinfo.quant_tbl_ptrs[info.quant_tbl_no] : nullptr;
    if (!quant || info.dc_tbl_no >= NUM_HUFF_TBLS || info.ac_tbl_no >= NUM_HUFF_TBLS)
        return false;
    c.quant = quant->quantval;
    return c.dc.Build(cinfo.dc_huff_tbl_ptrs[info.dc_tbl_no], true) &&
           c.ac.Build(cinfo.ac_huff_tbl_ptrs[info.ac_tbl_no], false);
}

// The layout of the kinds handled; false for the others.
bool SetUpFrame(const jpeg_decompress_struct& cinfo, Frame& f)
{
    if (cinfo.progressive_mode || cinfo.arith_code || cinfo.data_precision != 8 || cinfo.CCIR601_sampling ||
        cinfo.comps_in_scan != cinfo.num_components || cinfo.image_width == 0 || cinfo.image_height == 0)
        return false;
    const bool grey = cinfo.num_components == 1 && cinfo.jpeg_color_space == JCS_GRAYSCALE;
    const bool colour = cinfo.num_components == 3 && cinfo.jpeg_color_space == JCS_YCbCr;
    if (!grey && !colour)
        return false;
    f.count = cinfo.num_components;
    f.restartInterval = cinfo.restart_interval;
    const int width = static_cast<int>(cinfo.image_width), height = static_cast<int>(cinfo.image_height);
    if (grey) {
        // One component alone: its blocks, not MCUs, and only those of the picture.
        f.mcuColumns = (width + 7) / 8;
        f.mcuRows = (height + 7) / 8;
    } else {
        const jpeg_component_info* c = cinfo.comp_info;
        if (!Sampled(c[1], 1, 1) || !Sampled(c[2], 1, 1))
            return false;
        if (!Sampled(c[0], 2, 2) && !Sampled(c[0], 2, 1) && !Sampled(c[0], 1, 1))
            return false;
        f.mcuWidth = c[0].h_samp_factor;
        f.mcuHeight = c[0].v_samp_factor;
        f.mcuColumns = (width + 8 * f.mcuWidth - 1) / (8 * f.mcuWidth);
        f.mcuRows = (height + 8 * f.mcuHeight - 1) / (8 * f.mcuHeight);
    }
    f.stride = f.mcuColumns * f.mcuWidth;
    for (int ci = 0; ci < f.count; ++ci) {
        // The scan's components are the frame's, in its order.
        const jpeg_component_info* info = cinfo.cur_comp_info[ci];
        if (!info || info != &cinfo.comp_info[ci])
            return false;
        Component& c = f.comps[static_cast<size_t>(ci)];
        if (!SetUpComponent(cinfo, *info, c))
            return false;
        c.h = grey ? 1 : info->h_samp_factor;
        c.v = grey ? 1 : info->v_samp_factor;
        if (ci > 0 && f.mcuWidth == 2)
            c.pixels = f.mcuHeight == 2 ? BlockPixels::TwoByTwo : BlockPixels::Wide;
        c.plane.assign(static_cast<size_t>(f.stride) * static_cast<size_t>(f.mcuRows * f.mcuHeight), 0);
    }
    return true;
}

// libjpeg's YCbCr to RGB conversion (16-bit fixed point, rounded the same way).
struct YccTables {
    int crR[256], cbB[256], crG[256], cbG[256];
    YccTables()
    {
        constexpr int Bits = 16;
        constexpr int64_t Half = int64_t(1) << (Bits - 1);
        auto fix = [](double x) { return static_cast<int64_t>(x * (1 << Bits) + 0.5); };
        for (int i = 0; i < 256; ++i) {
            const int64_t x = i - 128;
            crR[i] = static_cast<int>((fix(1.40200) * x + Half) >> Bits);
            cbB[i] = static_cast<int>((fix(1.77200) * x + Half) >> Bits);
            crG[i] = static_cast<int>(-fix(0.71414) * x);
            cbG[i] = static_cast<int>(-fix(0.34414) * x + Half);
        }
    }
};

uint8_t Clamp(int v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

QImage ToImage(const Frame& f, int width, int height)
{
    QImage image(width, height, QImage::Format_BGR888);
    if (image.isNull())
        return image;
    static const YccTables t;
    for (int y = 0; y < height; ++y) {
        uint8_t* out = image.scanLine(y);
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(f.stride);
        const uint8_t* yy = f.comps[0].plane.data() + row;
        if (f.count == 1) {
            for (int x = 0; x < width; ++x)
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = yy[x];
            continue;
        }
        const uint8_t* cb = f.comps[1].plane.data() + row;
        const uint8_t* cr = f.comps[2].plane.data() + row;
        for (int x = 0; x < width; ++x) {
            const int l = yy[x];
            out[3 * x] = Clamp(l + t.cbB[cb[x]]);
            out[3 * x + 1] = Clamp(l + ((t.cbG[cb[x]] + t.crG[cr[x]]) >> 16));
            out[3 * x + 2] = Clamp(l + t.crR[cr[x]]);
        }
    }
    return image;
}

}  // namespace

QImage DecodeJpegEighth(jpeg_decompress_struct& cinfo, FILE* file)
{
    Frame frame;
    if (!cinfo.src || !SetUpFrame(cinfo, frame))
        return {};
    const long start = file ? std::ftell(file) : 0;
    if (start < 0)
        return {};
    BitReader in(cinfo.src->next_input_byte, cinfo.src->bytes_in_buffer, file);
    QImage image;
    if (DecodeScan(in, frame))
        image = ToImage(frame, static_cast<int>((cinfo.image_width + 7) / 8), static_cast<int>((cinfo.image_height + 7) / 8));
    if (image.isNull() && file)
        std::fseek(file, start, SEEK_SET);
    return image;
}
