#include "imaging/formats/GifCodec.h"

#include "imaging/core/ByteSink.h"
#include "imaging/core/CDeleter.h"
#include "imaging/core/Picture.h"
#include "imaging/core/PixelFormats.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <gif_lib.h>
#include <libimagequant.h>

namespace {

[[noreturn]] void ReadFailure(const char* what)
{
    throw EReadError(std::string("Error reading GIF: ") + what);
}

constexpr const char* EndsEarly = "the picture's data ends early";

[[noreturn]] void EndsEarlyFailure()
{
    throw EDamagedPicture(std::string("Error reading GIF: ") + EndsEarly);
}

[[noreturn]] void WriteFailure(const char* what)
{
    throw EWriteError(std::string("Error writing GIF: ") + what);
}

// The file's bytes. giflib reads the header, the screen with its colour map
// and the extensions through ReadBytes; the first image's descriptor and
// pixel data are read here, from where giflib stopped, because giflib's image
// reader fails on images of zero width or height and on LZW code sizes above
// 8, both of which the GIF readers in use accept.
struct Source {
    const uchar* data = nullptr;
    qint64 size = 0;
    qint64 pos = 0;

    qint64 Left() const { return size - pos; }
};

// giflib's failure: a file that ran out is damaged, anything else unreadable.
[[noreturn]] void GiflibFailure(const Source& source, int error)
{
    if (source.Left() == 0)
        EndsEarlyFailure();
    ReadFailure(GifErrorString(error));
}

int ReadBytes(GifFileType* gif, GifByteType* out, int count)
{
    auto* source = static_cast<Source*>(gif->UserData);
    const qint64 n = std::clamp<qint64>(source->Left(), 0, std::max(count, 0));
    std::memcpy(out, source->data + source->pos, static_cast<size_t>(n));
    source->pos += n;
    return static_cast<int>(n);
}

struct DecoderCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using DecoderHandle = std::unique_ptr<GifFileType, DecoderCloser>;

struct Palette {
    std::array<QRgb, 256> colors{};
    int count = 0;
};

Palette PaletteOf(const ColorMapObject* map)
{
    Palette palette;
    if (!map || !map->Colors)
        return palette;
    palette.count = std::clamp(map->ColorCount, 0, 256);
    for (int i = 0; i < palette.count; ++i) {
        const GifColorType& c = map->Colors[i];
        palette.colors[static_cast<size_t>(i)] = qRgb(c.Red, c.Green, c.Blue);
    }
    return palette;
}

// --- the image's LZW data -----------------------------------------------------

// The bytes of the data sub-blocks, one after the other. The data ends at the
// empty block or at the end of the file, whichever comes first.
class BlockReader {
public:
    explicit BlockReader(Source& source) : source_(source) {}

    // -1 once the data has ended.
    // True once the file ended inside the data, before its empty block.
    bool Truncated() const { return truncated_; }

    int NextByte()
    {
        if (left_ == 0 && !ended_)
            left_ = TakeByte();  // the next block's length; 0 ends the data
        if (left_ <= 0) {
            ended_ = true;
            return -1;
        }
        --left_;
        const int byte = TakeByte();
        ended_ = byte < 0;
        return byte;
    }

private:
    int TakeByte()
    {
        if (source_.Left() < 1) {
            truncated_ = true;
            return -1;
        }
        return source_.data[source_.pos++];
    }

    Source& source_;
    int left_ = 0;
    bool ended_ = false;
    bool truncated_ = false;
};

// Keeps what was decoded when the data ends early or lacks its end code.
// Codes beyond the table are an error, and so is a pixel outside the colour
// map unless it is the transparent index.
class LzwDecoder {
public:
    static constexpr int MaxCodes = 4096;

    LzwDecoder(BlockReader& in, int minCodeSize, int colorCount, int transparent)
        : in_(in), clear_(1 << minCodeSize), colorCount_(colorCount), transparent_(transparent),
          minCodeSize_(minCodeSize)
    {
        Reset();
    }

    // Fills Out with at most Capacity pixels, as far as the data goes; returns
    // the count of pixels decoded. Extra pixels are dropped. Out grows with
    // the pixels decoded, never to the declared size of data that is not there.
    qint64 Decode(std::vector<uchar>& out, qint64 capacity)
    {
        out_ = &out;
        capacity_ = capacity;
        int code;
        while (pos_ < capacity_ && (code = ReadCode()) >= 0) {
            if (code == clear_) {
                Reset();
            } else if (code == clear_ + 1) {
                break;
            } else {
                Step(code);
            }
        }
        return std::min(pos_, capacity_);
    }

private:
    void Reset()
    {
        codeSize_ = minCodeSize_ + 1;
        next_ = clear_ + 2;
        previous_ = -1;
    }

    int ReadCode()
    {
        while (bits_ < codeSize_) {
            const int byte = in_.NextByte();
            if (byte < 0)
                return -1;
            buffer_ |= static_cast<quint32>(byte) << bits_;
            bits_ += 8;
        }
        const int code = static_cast<int>(buffer_ & ((1u << codeSize_) - 1));
        buffer_ >>= codeSize_;
        bits_ -= codeSize_;
        return code;
    }

    void CheckLiteral(int code) const
    {
        if (code >= colorCount_ && code != transparent_)
            ReadFailure("a pixel's colour index is outside the colour map");
    }

    void Step(int code)
    {
        if (code < clear_)
            CheckLiteral(code);
        if (previous_ < 0) {
            if (code > clear_)
                ReadFailure("invalid LZW code");
            Emit(code);
            previous_ = code;
            return;
        }
        int first;
        if (code < next_) {
            Emit(code);
            first = First(code);
        } else if (code == next_) {
            // The string of the previous code followed by its own first pixel.
            Emit(previous_);
            first = First(previous_);
            Put(pos_++, static_cast<uchar>(first));
        } else {
            ReadFailure("invalid LZW code");
        }
        AddEntry(first);
        previous_ = code;
    }

    void AddEntry(int first)
    {
        if (next_ >= MaxCodes)
            return;  // the table stays full until the next clear code
        prefix_[next_] = static_cast<quint16>(previous_);
        suffix_[next_] = static_cast<uchar>(first);
        first_[next_] = static_cast<uchar>(First(previous_));
        length_[next_] = static_cast<quint16>(Length(previous_) + 1);
        ++next_;
        if (next_ == (1 << codeSize_) && codeSize_ < 12)
            ++codeSize_;
    }

    int Length(int code) const { return code < clear_ ? 1 : length_[code]; }
    int First(int code) const { return code < clear_ ? code : first_[code]; }

    void Put(qint64 at, uchar value)
    {
        if (at >= capacity_)
            return;
        if (at >= static_cast<qint64>(out_->size()))
            Grow(at + 1);
        (*out_)[static_cast<size_t>(at)] = value;
    }

    void Grow(qint64 needed)
    {
        constexpr qint64 FirstSize = 1 << 16;
        const qint64 size = std::min(capacity_, std::max({needed, FirstSize, 2 * qint64(out_->size())}));
        try {
            out_->resize(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            ReadFailure("not enough memory");
        }
    }

    // Writes the string of Code, last pixel first.
    void Emit(int code)
    {
        const qint64 end = pos_ + Length(code);
        for (qint64 at = end - 1; at >= pos_; --at) {
            Put(at, code < clear_ ? static_cast<uchar>(code) : suffix_[code]);
            if (code >= clear_)
                code = prefix_[code];
        }
        pos_ = end;
    }

    BlockReader& in_;
    const int clear_;
    const int colorCount_;
    const int transparent_;
    const int minCodeSize_;
    int codeSize_ = 0;
    int next_ = 0;
    int previous_ = -1;
    quint32 buffer_ = 0;
    int bits_ = 0;
    std::array<quint16, MaxCodes> prefix_{};
    std::array<uchar, MaxCodes> suffix_{};
    std::array<uchar, MaxCodes> first_{};
    std::array<quint16, MaxCodes> length_{};
    std::vector<uchar>* out_ = nullptr;
    qint64 capacity_ = 0;
    qint64 pos_ = 0;
};

// --- the first image, drawn onto the screen ------------------------------------

struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    int transparent = NO_TRANSPARENT_COLOR;
    Palette palette;
};

int Word(const uchar* at)
{
    return at[0] | (at[1] << 8);
}

// The row of the picture that the I-th row of an interlaced image holds.
qint64 InterlacedRow(qint64 i, qint64 height)
{
    static constexpr int start[] = {0, 4, 2, 1};
    static constexpr int step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const qint64 count = height > start[pass] ? (height - start[pass] + step[pass] - 1) / step[pass] : 0;
        if (i < count)
            return start[pass] + i * step[pass];
        i -= count;
    }
    return height;
}

// Reads the image descriptor and the local colour map. False for an image
// with no pixels, which leaves the screen as it is.
bool ReadFrameHeader(Source& source, const Palette& global, Frame& frame)
{
    constexpr int DescriptorSize = 9;
    if (source.Left() < DescriptorSize)
        EndsEarlyFailure();
    const uchar* d = source.data + source.pos;
    frame.left = Word(d);
    frame.top = Word(d + 2);
    frame.width = Word(d + 4);
    frame.height = Word(d + 6);
    const int flags = d[8];
    source.pos += DescriptorSize;
    if (frame.width == 0 || frame.height == 0)
        return false;
    CheckPictureSize(frame.width, frame.height);
    frame.interlaced = (flags & 0x40) != 0;
    frame.palette = global;
    if (flags & 0x80) {
        const int count = 2 << (flags & 7);
        if (source.Left() < 3 * count)
            EndsEarlyFailure();
        for (int i = 0; i < count; ++i) {
            const uchar* c = source.data + source.pos + 3 * i;
            frame.palette.colors[static_cast<size_t>(i)] = qRgb(c[0], c[1], c[2]);
        }
        frame.palette.count = count;
        source.pos += 3 * count;
    }
    return true;
}

// The first image: its frame and the colour indices its data delivered.
struct FirstImage {
    bool record = false;   // an image record was met (else the trailer)
    bool present = false;  // with pixels
    Frame frame;
    std::vector<uchar> indices;
    qint64 decoded = 0;
    bool endsEarly = false;  // the file ended before the image was complete
};

std::vector<uchar> ReadIndices(Source& source, const Frame& frame, int transparent, qint64& decoded,
                               bool& endsEarly)
{
    if (source.Left() < 1)
        EndsEarlyFailure();
    const int minCodeSize = source.data[source.pos++];
    // Codes are at most 12 bits wide and start one bit wider than this.
    if (minCodeSize < 1 || minCodeSize > 11)
        ReadFailure("invalid LZW code size");
    std::vector<uchar> indices;
    const qint64 pixels = qint64(frame.width) * frame.height;
    BlockReader blocks(source);
    auto lzw = std::make_unique<LzwDecoder>(blocks, minCodeSize, frame.palette.count, transparent);
    decoded = lzw->Decode(indices, pixels);
    endsEarly = decoded < pixels && blocks.Truncated();
    return indices;
}

// Pixels outside the screen are cut, transparent ones leave the screen as
// it is, and so do pixels the data did not reach.
void DrawFrame(QImage& screen, const Frame& frame, const std::vector<uchar>& indices, qint64 decoded, int transparent)
{
    const qint64 rows = (decoded + frame.width - 1) / frame.width;
    for (qint64 i = 0; i < rows; ++i) {
        const qint64 y = frame.top + (frame.interlaced ? InterlacedRow(i, frame.height) : i);
        if (y >= screen.height())
            continue;
        auto* out = reinterpret_cast<QRgb*>(screen.scanLine(static_cast<int>(y)));
        const uchar* in = indices.data() + i * frame.width;
        const qint64 count = std::min<qint64>(frame.width, decoded - i * frame.width);
        const qint64 visible = std::min<qint64>(count, screen.width() - frame.left);
        for (qint64 x = 0; x < visible; ++x) {
            if (in[x] != transparent)
                out[frame.left + x] = frame.palette.colors[in[x]];
        }
    }
}

FirstImage ReadFirstImage(Source& source, const Palette& global, int transparent)
{
    FirstImage image;
    image.present = ReadFrameHeader(source, global, image.frame);
    if (image.present)
        image.indices = ReadIndices(source, image.frame, transparent, image.decoded, image.endsEarly);
    return image;
}

int TransparentIndex(const GifByteType* extension)
{
    GraphicsControlBlock gcb;
    if (DGifExtensionToGCB(extension[0], extension + 1, &gcb) != GIF_OK)
        return NO_TRANSPARENT_COLOR;
    return gcb.TransparentColor;
}

// Reads one extension; returns the transparent index of a graphic control
// extension, Current for any other.
int ReadExtension(GifFileType* gif, int current)
{
    int code = 0;
    GifByteType* block = nullptr;
    const Source& source = *static_cast<const Source*>(gif->UserData);
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
        GiflibFailure(source, gif->Error);
    int transparent = current;
    if (code == GRAPHICS_EXT_FUNC_CODE && block)
        transparent = TransparentIndex(block);
    while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
            GiflibFailure(source, gif->Error);
    }
    return transparent;
}

void CheckScreen(const GifFileType* gif)
{
    if (gif->SWidth <= 0 || gif->SHeight <= 0)
        ReadFailure("the logical screen is empty");
    CheckPictureSize(gif->SWidth, gif->SHeight);
}

// Reads the records up to the first image (or the trailer); the transparent
// index is that of the last graphic control extension before it.
FirstImage ReadRecords(GifFileType* gif, Source& source, const Palette& global)
{
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            GiflibFailure(source, gif->Error);
        if (type == EXTENSION_RECORD_TYPE) {
            transparent = ReadExtension(gif, transparent);
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            // Only the first image counts; the rest of the file is not read.
            FirstImage image = ReadFirstImage(source, global, transparent);
            image.frame.transparent = transparent;
            image.record = true;
            return image;
        } else {
            return {};  // the trailer: a file without images shows its screen
        }
    }
}

QImage BlankScreen(const GifFileType* gif, const Palette& global)
{
    QImage screen(gif->SWidth, gif->SHeight, QImage::Format_RGB32);
    if (screen.isNull())
        ReadFailure("not enough memory");
    const int background = gif->SBackGroundColor;
    screen.fill(background >= 0 && background < global.count ? global.colors[static_cast<size_t>(background)]
                                                             : qRgb(0, 0, 0));
    return screen;
}

// --- writing -------------------------------------------------------------------

using AttrDeleter = CDeleter<liq_attr_destroy>;
using ImageDeleter = CDeleter<liq_image_destroy>;
using ResultDeleter = CDeleter<liq_result_destroy>;

struct Quantized {
    std::vector<QRgb> palette;
    std::vector<uchar> indices;  // width x height, row after row
    int transparent = -1;        // the palette entry of transparent pixels, if any
};

// A picture with alpha as one transparent colour and opaque ones: alpha below
// 128 becomes 0x00000000, anything else keeps its colour at alpha 255.
QImage Keyed(const QImage& source)
{
    QImage keyed = source.convertToFormat(QImage::Format_ARGB32);
    if (keyed.isNull())
        WriteFailure("not enough memory");
    for (int y = 0; y < keyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            row[x] = qAlpha(row[x]) < 128 ? 0u : row[x] | 0xFF000000u;
    }
    return keyed;
}

// The quantizer's speed: its slower settings pay off on small pictures only
// (a 12-megapixel photo takes about 5 s of processor time at its default 4,
// 1.4 s at 8). Speed 8 drops the lowest bit of each channel before building
// the palette, which nobody sees in a picture of more than 256 colours;
// pictures with fewer never reach the quantizer.
int QuantizerSpeed(const QImage& image)
{
    constexpr qint64 SmallPicture = 500'000;
    return qint64(image.width()) * image.height() <= SmallPicture ? 4 : 8;
}

// A picture of at most 256 colours keeps them all, exactly. False, with Q
// left unusable, when there are more. Rgb32 is Format_RGB32, or Keyed's
// Format_ARGB32 when Keyed.
bool TakeColoursAsTheyAre(const QImage& rgb32, bool keyed, Quantized& q)
{
    QHash<QRgb, uchar> index;
    q.palette.clear();
    q.indices.resize(static_cast<size_t>(qint64(rgb32.width()) * rgb32.height()));
    uchar* out = q.indices.data();
    for (int y = 0; y < rgb32.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb32.constScanLine(y));
        for (int x = 0; x < rgb32.width(); ++x) {
            // Transparent pixels of a keyed picture are 0, a colour of its own.
            const QRgb colour = row[x] == 0 && keyed ? 0u : row[x] | 0xFF000000u;
            auto it = index.constFind(colour);
            if (it == index.constEnd()) {
                if (q.palette.size() == 256)
                    return false;
                if (colour == 0)
                    q.transparent = int(q.palette.size());
                it = index.insert(colour, static_cast<uchar>(q.palette.size()));
                q.palette.push_back(colour);
            }
            *out++ = it.value();
        }
    }
    return true;
}

Quantized Reduce(const QImage& source, int maxColours)
{
    QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull())
        WriteFailure("not enough memory");
    std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
    if (!attr)
        WriteFailure("not enough memory");
    liq_set_max_colors(attr.get(), maxColours);
    liq_set_speed(attr.get(), QuantizerSpeed(source));
    std::vector<void*> rows(static_cast<size_t>(rgba.height()));
    for (int y = 0; y < rgba.height(); ++y)
        rows[static_cast<size_t>(y)] = rgba.scanLine(y);
    std::unique_ptr<liq_image, ImageDeleter> image(
        liq_image_create_rgba_rows(attr.get(), rows.data(), rgba.width(), rgba.height(), 0));
    if (!image)
        WriteFailure("cannot prepare the colour reduction");
    liq_result* raw = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK || !raw)
        WriteFailure("the colour reduction failed");
    std::unique_ptr<liq_result, ResultDeleter> result(raw);
    liq_set_dithering_level(result.get(), 0);  // each pixel takes its nearest palette colour

    Quantized q;
    q.indices.resize(static_cast<size_t>(qint64(rgba.width()) * rgba.height()));
    if (liq_write_remapped_image(result.get(), image.get(), q.indices.data(), q.indices.size()) != LIQ_OK)
        WriteFailure("the colour reduction failed");
    const liq_palette* palette = liq_get_palette(result.get());  // final only after remapping
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        if (c.a < 128 && q.transparent < 0)
            q.transparent = int(i);
        q.palette.push_back(qRgb(c.r, c.g, c.b));
    }
    return q;
}

// The quantizer maps every transparent pixel to a transparent entry; make
// sure they share the one the file names, and that no opaque pixel takes it.
void PinTransparentPixels(const QImage& keyed, Quantized& q)
{
    if (q.transparent < 0) {
        if (q.palette.size() >= 256)
            WriteFailure("no palette entry left for transparency");
        q.transparent = int(q.palette.size());
        q.palette.push_back(qRgb(0, 0, 0));
    }
    uchar* index = q.indices.data();
    for (int y = 0; y < keyed.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(keyed.constScanLine(y));
        for (int x = 0; x < keyed.width(); ++x, ++index)
            if (row[x] == 0)
                *index = uchar(q.transparent);
    }
}

bool HasClearPixel(const QImage& keyed)
{
    for (int y = 0; y < keyed.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(keyed.constScanLine(y));
        if (std::find(row, row + keyed.width(), 0u) != row + keyed.width())
            return true;
    }
    return false;
}

Quantized Quantize(const QImage& source)
{
    const QImage pixels = FormatHasAlpha(source) ? Keyed(source) : source.convertToFormat(QImage::Format_RGB32);
    if (pixels.isNull())
        WriteFailure("not enough memory");
    // A picture with alpha but no pixel below half opacity needs no transparent entry.
    const bool keyed = FormatHasAlpha(source) && HasClearPixel(pixels);
    Quantized q;
    if (TakeColoursAsTheyAre(pixels, keyed, q))
        return q;
    // One entry kept free for the transparent pixels, however few they are.
    q = Reduce(pixels, keyed ? 255 : 256);
    if (keyed)
        PinTransparentPixels(pixels, q);
    return q;
}

void PutTransparency(GifFileType* gif, int transparent)
{
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.TransparentColor = transparent;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&gcb, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_ERROR)
        WriteFailure(GifErrorString(gif->Error));
}

int WriteBytes(GifFileType* gif, const GifByteType* data, int count)
{
    return AppendBytes(*static_cast<QByteArray*>(gif->UserData), data, std::size_t(count)) ? count : 0;
}

struct EncoderCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};
using MapDeleter = CDeleter<GifFreeMapObject>;

// giflib wants a colour map of 2, 4, ... 256 entries; the rest stay black.
std::unique_ptr<ColorMapObject, MapDeleter> ColorMap(const std::vector<QRgb>& palette, int& bits)
{
    bits = 1;
    while ((1u << bits) < palette.size())
        ++bits;
    std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(1 << bits, nullptr));
    if (!map)
        WriteFailure("not enough memory");
    for (int i = 0; i < map->ColorCount; ++i) {
        const QRgb c = i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : qRgb(0, 0, 0);
        map->Colors[i] = GifColorType{static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)),
                                      static_cast<GifByteType>(qBlue(c))};
    }
    return map;
}

QByteArray WriteGif(Quantized& q, int width, int height)
{
    QByteArray bytes;
    int error = 0;
    std::unique_ptr<GifFileType, EncoderCloser> gif(EGifOpen(&bytes, WriteBytes, &error));
    if (!gif)
        WriteFailure(GifErrorString(error));
    int bits = 0;
    const auto map = ColorMap(q.palette, bits);
    if (q.transparent >= 0)
        EGifSetGifVersion(gif.get(), true);  // transparency needs GIF89a
    if (EGifPutScreenDesc(gif.get(), width, height, bits, 0, map.get()) == GIF_ERROR)
        WriteFailure(GifErrorString(gif->Error));
    if (q.transparent >= 0)
        PutTransparency(gif.get(), q.transparent);
    if (EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR)
        WriteFailure(GifErrorString(gif->Error));
    for (int y = 0; y < height; ++y) {
        if (EGifPutLine(gif.get(), q.indices.data() + qint64(y) * width, width) == GIF_ERROR)
            WriteFailure(GifErrorString(gif->Error));
    }
    if (EGifCloseFile(gif.release(), &error) == GIF_ERROR)  // writes the trailer
        WriteFailure(GifErrorString(error));
    return bytes;
}

}  // namespace

QImage DecodeGif(const QByteArray& data, bool keepAlpha, QString* damage)
{
    Source source{reinterpret_cast<const uchar*>(data.constData()), data.size(), 0};
    int error = 0;
    DecoderHandle gif(DGifOpen(&source, ReadBytes, &error));
    if (!gif)
        GiflibFailure(source, error);
    CheckScreen(gif.get());
    const Palette global = PaletteOf(gif->SColorMap);
    // The screen is only allocated once the data has delivered its image:
    // a header alone never costs the size it declares.
    const FirstImage image = ReadRecords(gif.get(), source, global);
    if (image.endsEarly && !damage)
        EndsEarlyFailure();
    // What the image leaves of the screen is background: a large screen
    // needs its image to paint a fair share of it.
    CheckDataPaintsPicture(gif->SWidth, gif->SHeight, image.present ? image.decoded : 0);
    // With KeepAlpha, a transparent index makes the screen transparent outside
    // what the frame draws.
    const bool alpha = keepAlpha && image.record && image.frame.transparent != NO_TRANSPARENT_COLOR;
    QImage screen = alpha ? QImage(gif->SWidth, gif->SHeight, QImage::Format_ARGB32) : BlankScreen(gif.get(), global);
    if (screen.isNull())
        ReadFailure("not enough memory");
    if (alpha)
        screen.fill(Qt::transparent);
    if (image.present)
        DrawFrame(screen, image.frame, image.indices, image.decoded, image.frame.transparent);
    if (image.endsEarly)
        *damage = QStringLiteral("Error reading GIF: ") + QString::fromLatin1(EndsEarly);
    return alpha ? KeepAlphaIfAny(screen) : screen;
}

QByteArray EncodeGif(const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        WriteFailure("the picture is empty");
    if (image.width() > 65535 || image.height() > 65535)
        WriteFailure("the picture is too large for a GIF file");
    Quantized q = Quantize(image);
    return WriteGif(q, image.width(), image.height());
}
