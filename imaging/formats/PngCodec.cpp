#include "imaging/formats/PngCodec.h"

#include "imaging/core/Picture.h"
#include "imaging/core/PictureMetadata.h"
#include "imaging/formats/PngDirect.h"
#include "imaging/core/PixelFormats.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <png.h>
#include <zlib.h>

namespace {

// libpng reports errors through the error callback, which must not return.
// It jumps back into the small C-style functions below, which hold only
// plain locals; the C++ callers turn the failure into an exception.
struct ErrorState {
    char message[256];
};

void OnError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

struct MemorySource {
    const png_byte* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

void ReadBytes(png_structp png, png_bytep out, size_t count)
{
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (count > source->size - source->pos)
        png_error(png, "the file is truncated");
    std::memcpy(out, source->data + source->pos, count);
    source->pos += count;
}

struct Reader {
    ErrorState err{};
    MemorySource source;
    png_structp png = nullptr;
    png_infop info = nullptr;
    Reader()
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, OnError, OnWarning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
};

// --- setjmp functions: plain locals only -------------------------------------

int ReadInfoRaw(Reader* r)
{
    if (setjmp(png_jmpbuf(r->png)))
        return -1;
    // A damaged chunk of any kind fails the load; by default libpng only
    // warns about ancillary ones and drops them.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // The fuzzer cannot mend checksums: without this it would never reach the pixels.
    png_set_crc_action(r->png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#else
    png_set_crc_action(r->png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
#endif
    png_set_read_fn(r->png, &r->source, ReadBytes);
    png_read_info(r->png, r->info);
    return 0;
}

// Every colour type and depth comes out as 8-bit blue, green, red (and
// alpha when the file has any transparency).
int SetTransformsRaw(Reader* r)
{
    if (setjmp(png_jmpbuf(r->png)))
        return -1;
    png_set_expand(r->png);
    png_set_strip_16(r->png);
    png_set_gray_to_rgb(r->png);
    png_set_bgr(r->png);
    png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    return 0;
}

// Reads the chunks after the pixels too, so that damage there is seen (and
// a late eXIf or iTXt found).
int ReadImageRaw(Reader* r, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(r->png)))
        return -1;
    png_read_image(r->png, rows);
    png_read_end(r->png, r->info);
    return 0;
}

// The blocks the writers may carry over; a chunk libpng refused is simply absent.
void ReadMetadata(Reader* r, TPictureMetadata& metadata)
{
    png_uint_32 exifLength = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(r->png, r->info, &exifLength, &exif) != 0 && exif)
        metadata.Exif = QByteArray(reinterpret_cast<const char*>(exif), static_cast<qsizetype>(exifLength));
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(r->png, r->info, &name, &compression, &profile, &profileLength) != 0 && profile)
        metadata.IccProfile = QByteArray(reinterpret_cast<const char*>(profile), static_cast<qsizetype>(profileLength));
    png_textp texts = nullptr;
    const int count = png_get_text(r->png, r->info, &texts, nullptr);
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(texts[i].key, "XML:com.adobe.xmp") == 0 && texts[i].compression >= PNG_ITXT_COMPRESSION_NONE)
            metadata.Xmp = QByteArray(texts[i].text, static_cast<qsizetype>(texts[i].itxt_length));
    }
}

[[noreturn]] void ReadFailure(const char* what)
{
    throw EReadError(std::string("Error reading PNG: ") + what);
}

std::vector<png_bytep> RowPointers(QImage& image)
{
    std::vector<png_bytep> rows(static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        rows[static_cast<size_t>(y)] = image.scanLine(y);
    return rows;
}

// --- writing -------------------------------------------------------------------

struct Writer {
    ErrorState err{};
    QByteArray bytes;
    png_structp png = nullptr;
    png_infop info = nullptr;
    Writer()
    {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, OnError, OnWarning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~Writer() { png_destroy_write_struct(&png, info ? &info : nullptr); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
};

void WriteBytes(png_structp png, png_bytep data, size_t count)
{
    auto* writer = static_cast<Writer*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        writer->bytes.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    if (!stored)
        png_error(png, "not enough memory");
}

void FlushBytes(png_structp) {}

// The metadata and text chunks, as libpng takes them.
struct Chunks {
    png_text xmp{};
    bool hasXmp = false;
    std::vector<png_text> texts;
    png_bytep exif = nullptr;
    png_uint_32 exifSize = 0;
    png_const_bytep profile = nullptr;
    png_uint_32 profileSize = 0;
};

// Whether an RGB PNG can carry Profile: a whole ICC header with its signature,
// the length the header declares and RGB colours. Older libpng checked this in
// png_set_iCCP and left a bad profile out; libpng 1.6.48 takes any bytes, then
// fails the whole write on a short profile or writes one of the wrong colours.
bool FitsRgbPng(const QByteArray& profile)
{
    if (profile.size() < 132)
        return false;
    const auto* bytes = reinterpret_cast<png_const_bytep>(profile.constData());
    return png_get_uint_32(bytes) == static_cast<png_uint_32>(profile.size()) &&
           std::memcmp(bytes + 36, "acsp", 4) == 0 && std::memcmp(bytes + 16, "RGB ", 4) == 0 &&
           (bytes[8] < 4 || profile.size() % 4 == 0);
}

Chunks ChunksOf(const TPictureMetadata* m)
{
    Chunks c;
    if (!m)
        return c;
    if (!m->Xmp.isEmpty()) {
        c.hasXmp = true;
        c.xmp.compression = PNG_ITXT_COMPRESSION_NONE;
        c.xmp.key = const_cast<png_charp>("XML:com.adobe.xmp");
        c.xmp.text = const_cast<png_charp>(m->Xmp.constData());
        c.xmp.itxt_length = static_cast<size_t>(m->Xmp.size());
    }
    // libpng only reads the EXIF block (its parameter is not const).
    c.exif = reinterpret_cast<png_bytep>(const_cast<char*>(m->Exif.constData()));
    c.exifSize = static_cast<png_uint_32>(m->Exif.size());
    if (FitsRgbPng(m->IccProfile)) {
        c.profile = reinterpret_cast<png_const_bytep>(m->IccProfile.constData());
        c.profileSize = static_cast<png_uint_32>(m->IccProfile.size());
    }
    return c;
}

// Texts' keys and values, held for libpng as Latin-1 or UTF-8.
struct TextBytes {
    std::vector<QByteArray> held;
    void Add(Chunks& c, const QString& key, const QString& value)
    {
        png_text text{};
        bool latin1 = true;
        for (QChar ch : value)
            latin1 = latin1 && ch.unicode() < 256;
        held.push_back(key.toLatin1());
        text.key = held.back().data();
        held.push_back(latin1 ? value.toLatin1() : value.toUtf8());
        text.text = held.back().data();
        text.compression = latin1 ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
        if (latin1)
            text.text_length = static_cast<size_t>(held.back().size());
        else
            text.itxt_length = static_cast<size_t>(held.back().size());
        c.texts.push_back(text);
    }
};

void SetChunks(Writer* w, Chunks* c)
{
    if (c->hasXmp)
        png_set_text(w->png, w->info, &c->xmp, 1);
    if (!c->texts.empty())
        png_set_text(w->png, w->info, c->texts.data(), static_cast<int>(c->texts.size()));
    if (c->exifSize > 0)
        png_set_eXIf_1(w->png, w->info, c->exifSize, c->exif);
    // A profile libpng finds unusable is left out (a warning), not a failed write.
    png_set_benign_errors(w->png, 1);
    if (c->profileSize > 0)
        png_set_iCCP(w->png, w->info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, c->profile, c->profileSize);
}

// Layout: how the rows hold their pixels.
enum RowLayout { Bgr = 0, Bgrx = 1, Bgra = 2 };

int EncodeRaw(Writer* w, png_bytepp rows, int width, int height, int interlaced, int quick, int layout,
              Chunks* chunks)
{
    if (setjmp(png_jmpbuf(w->png)))
        return -1;
    png_set_write_fn(w->png, w, WriteBytes, FlushBytes);
    png_set_IHDR(w->png, w->info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 layout == Bgra ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (quick) {
        png_set_filter(w->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_compression_level(w->png, 1);
        png_set_compression_strategy(w->png, Z_RLE);
    }
    SetChunks(w, chunks);
    png_write_info(w->png, w->info);
    png_set_bgr(w->png);
    if (layout == Bgrx)
        png_set_filler(w->png, 0, PNG_FILLER_AFTER);  // drops the fourth byte of RGB32
    png_write_image(w->png, rows);
    // Without the info: libpng would write the eXIf chunk a second time.
    png_write_end(w->png, nullptr);
    return 0;
}

// libpng's own way, row by row, for every kind of PNG.
QImage DecodeRows(Reader& r, int width, int height, bool alpha)
{
    if (SetTransformsRaw(&r) != 0)
        ReadFailure(r.err.message);
    if (png_get_channels(r.png, r.info) != (alpha ? 4 : 3) || png_get_bit_depth(r.png, r.info) != 8)
        ReadFailure("unexpected pixel layout");
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    if (image.isNull())
        ReadFailure("not enough memory");
    std::vector<png_bytep> rows = RowPointers(image);
    if (ReadImageRaw(&r, rows.data()) != 0)
        ReadFailure(r.err.message);
    return image;
}

}  // namespace

QImage DecodePng(const QByteArray& data)
{
    return DecodePng(data, false, nullptr);
}

QImage DecodePng(QByteArray data, bool keepAlpha, TPictureMetadata* metadata)
{
    Reader r;
    if (!r.png || !r.info)
        ReadFailure("not enough memory");
    r.source.data = reinterpret_cast<const png_byte*>(data.constData());
    r.source.size = static_cast<size_t>(data.size());
    if (ReadInfoRaw(&r) != 0)
        ReadFailure(r.err.message);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(r.png, r.info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    CheckPictureSize(width, height);
    const bool transparentColour = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparentColour;
    QImage image;
    if (depth == 8 && interlace == PNG_INTERLACE_NONE && !transparentColour &&
        (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA)) {
        // libpng has read the first IDAT chunk's length and type.
        image = DecodePngPixels(data, static_cast<qsizetype>(r.source.pos) - 8, static_cast<int>(width),
                                static_cast<int>(height), alpha);
        r.source.data = reinterpret_cast<const png_byte*>(data.constData());  // the same bytes, maybe moved
    }
    if (image.isNull())
        image = DecodeRows(r, static_cast<int>(width), static_cast<int>(height), alpha);
    if (metadata)
        ReadMetadata(&r, *metadata);
    if (!alpha)
        return image;
    return keepAlpha ? KeepAlphaIfAny(image) : ComposeOverWhite(image);
}

QByteArray EncodePng(const QImage& source, bool interlaced, const TPictureMetadata* metadata)
{
    TPngWriteOptions options;
    options.Interlaced = interlaced;
    return EncodePng(source, options, metadata);
}

QByteArray EncodePng(const QImage& source, const TPngWriteOptions& options, const TPictureMetadata* metadata)
{
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        throw EWriteError("Error writing PNG: the picture is empty");
    const bool alpha = FormatHasAlpha(source);
    const bool wide = source.format() == QImage::Format_RGB32;
    QImage image = alpha ? source.convertToFormat(QImage::Format_ARGB32)
                   : wide || source.format() == QImage::Format_BGR888 ? source
                                                                      : source.convertToFormat(QImage::Format_BGR888);
    const int layout = alpha ? Bgra : wide ? Bgrx : Bgr;
    // libpng copies each row before working on it; the pixels stay untouched.
    std::vector<png_bytep> rows(static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(image.constScanLine(y));
    Chunks chunks = ChunksOf(metadata);
    TextBytes texts;
    for (const auto& [key, value] : options.Texts)
        texts.Add(chunks, key, value);
    Writer w;
    if (!w.png || !w.info)
        throw EWriteError("Error writing PNG: not enough memory");
    if (EncodeRaw(&w, rows.data(), image.width(), image.height(), options.Interlaced ? 1 : 0, options.Quick ? 1 : 0,
                  layout, &chunks) != 0)
        throw EWriteError(std::string("Error writing PNG: ") + w.err.message);
    return w.bytes;
}
