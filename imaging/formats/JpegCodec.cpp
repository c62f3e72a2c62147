#include "imaging/formats/JpegCodec.h"

#include "imaging/metadata/IptcEdit.h"
#include "imaging/formats/JpegEighth.h"
#include "imaging/core/Picture.h"
#include "imaging/core/PixelFormats.h"
#include "base/SafeWrite.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// Progressive files can hold thousands of tiny scans, each costing a full
// pass; no real encoder writes more than a few dozen.
constexpr int MaxScans = 1000;
constexpr int CommentBufferSize = 1024;

// libjpeg reports errors through error_exit, which must not return. It jumps
// back into the small C-style functions below, which hold only plain locals;
// the C++ callers turn the failure into an exception.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // What libjpeg's warnings said of the data: it fills what is missing with
    // grey and goes on, so the damage is only known from them.
    bool endsEarly = false;
    bool corrupt = false;
};

void ErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

void SilentMessage(j_common_ptr, int) {}

// Warnings (level -1) that mean the data is damaged; the others (an unknown
// JFIF revision, say) leave a sound picture.
void NoteDamage(j_common_ptr cinfo, int level)
{
    if (level != -1)
        return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
        err->endsEarly = true;
        break;
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
        err->corrupt = true;
        break;
    default:
        break;
    }
}

void ScanLimit(j_common_ptr cinfo)
{
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->is_decompressor && dinfo->input_scan_number > MaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "Too many scans in a progressive JPEG");
        longjmp(err->jump, 1);
    }
}

struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    Decompressor()
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = ErrorExit;
        err.pub.emit_message = NoteDamage;
        jpeg_create_decompress(&cinfo);
        progress.progress_monitor = ScanLimit;
        cinfo.progress = &progress;
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

// A file source with a larger buffer than libjpeg's own (4 KB): its fast
// Huffman decoder only runs while a few KB of data are buffered ahead, so
// with small buffers most blocks go through the slow one.
constexpr size_t FileBufferSize = 256 * 1024;

struct FileSource {
    jpeg_source_mgr pub;
    FILE* file;
    JOCTET* buffer;
    bool startOfFile;
};

void InitFileSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<FileSource*>(cinfo->src)->startOfFile = true;
}

boolean FillFileBuffer(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<FileSource*>(cinfo->src);
    size_t count = std::fread(src->buffer, 1, FileBufferSize, src->file);
    if (count == 0) {
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A fake end marker, so that what was read still makes a picture.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        count = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = count;
    src->startOfFile = false;
    return TRUE;
}

void SkipFileData(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0)
        return;
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        FillFileBuffer(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
}

void EndFileSource(j_decompress_ptr) {}

void UseFileSource(j_decompress_ptr cinfo, FILE* file)
{
    auto* src = static_cast<FileSource*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(FileSource)));
    src->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, FileBufferSize));
    src->file = file;
    src->startOfFile = true;
    src->pub.init_source = InitFileSource;
    src->pub.fill_input_buffer = FillFileBuffer;
    src->pub.skip_input_data = SkipFileData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = EndFileSource;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    cinfo->src = &src->pub;
}

// --- setjmp functions: plain locals only -------------------------------------

// Which markers a header read keeps besides the comment.
enum MarkerSet { CommentOnly = 0, WithMetadata = 1, WithIptc = 2 };

int ReadHeaderRaw(Decompressor* d, const unsigned char* data, unsigned long size, FILE* file, int markers)
{
    if (setjmp(d->err.jump))
        return -1;
    if (file)
        UseFileSource(&d->cinfo, file);
    else
        jpeg_mem_src(&d->cinfo, data, size);
    jpeg_save_markers(&d->cinfo, JPEG_COM, 0xFFFF);
    if (markers & WithMetadata) {
        jpeg_save_markers(&d->cinfo, JPEG_APP0 + 1, 0xFFFF);
        jpeg_save_markers(&d->cinfo, JPEG_APP0 + 2, 0xFFFF);
    }
    if (markers & WithIptc)
        jpeg_save_markers(&d->cinfo, JPEG_APP0 + 13, 0xFFFF);
    jpeg_read_header(&d->cinfo, TRUE);
    return 0;
}

// The joined APP2 profile (malloc'ed, for the caller to free), or nothing.
int ReadIccRaw(Decompressor* d, unsigned char** icc, unsigned* length)
{
    if (setjmp(d->err.jump))
        return -1;
    if (!jpeg_read_icc_profile(&d->cinfo, icc, length))
        *icc = nullptr;
    return 0;
}

bool IsCmyk(const jpeg_decompress_struct& cinfo)
{
    return cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
}

int StartDecodeRaw(Decompressor* d, int scale)
{
    if (setjmp(d->err.jump))
        return -1;
    d->cinfo.scale_num = 1;
    d->cinfo.scale_denom = 1u << scale;
    d->cinfo.out_color_space = IsCmyk(d->cinfo) ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(&d->cinfo);
    return 0;
}

// Rows go straight into the picture, or through Scratch for CMYK turned into
// blue-green-red (without Scratch, CMYK rows are kept as they are).
int ReadRowsRaw(Decompressor* d, unsigned char* pixels, long stride, unsigned char* scratch)
{
    if (setjmp(d->err.jump))
        return -1;
    const bool cmyk = d->cinfo.out_color_space == JCS_CMYK && scratch;
    // Adobe's writers store CMYK inverted (0 = full ink) and say so with their marker.
    const bool inverted = d->cinfo.saw_Adobe_marker;
    while (d->cinfo.output_scanline < d->cinfo.output_height) {
        unsigned char* row = pixels + stride * static_cast<long>(d->cinfo.output_scanline);
        JSAMPROW target = cmyk ? scratch : row;
        jpeg_read_scanlines(&d->cinfo, &target, 1);
        if (cmyk) {
            for (JDIMENSION x = 0; x < d->cinfo.output_width; ++x) {
                const unsigned char* s = scratch + 4 * x;
                const int k = inverted ? s[3] : 255 - s[3];
                for (int c = 0; c < 3; ++c) {
                    const int v = inverted ? s[c] : 255 - s[c];
                    row[3 * x + 2 - c] = static_cast<unsigned char>((v * k + 127) / 255);
                }
            }
        }
    }
    jpeg_finish_decompress(&d->cinfo);
    return 0;
}

}  // namespace

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

QByteArray FirstComment(const jpeg_decompress_struct& cinfo)
{
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker != JPEG_COM)
            continue;
        const auto length = std::min<unsigned>(m->data_length, CommentBufferSize - 1);
        const char* text = reinterpret_cast<const char*>(m->data);
        return QByteArray(text, static_cast<qsizetype>(strnlen(text, length)));
    }
    return {};
}

// A decompressor with its header read from Source; false when unreadable.
bool OpenAndReadHeader(const JpegSource& source, Decompressor& d, FileHandle& file, int markers = CommentOnly)
{
    if (!source.FileName.isEmpty()) {
        int fd = -1;
        try {
            fd = OpenRegularFile(source.FileName);
        } catch (const EImageError&) {
            return false;
        }
        file.reset(::fdopen(fd, "rb"));
        if (!file) {
            ::close(fd);
            return false;
        }
        return ReadHeaderRaw(&d, nullptr, 0, file.get(), markers) == 0;
    }
    if (!source.Bytes || source.Bytes->isEmpty())
        return false;
    return ReadHeaderRaw(&d, reinterpret_cast<const unsigned char*>(source.Bytes->constData()),
                         static_cast<unsigned long>(source.Bytes->size()), nullptr, markers) == 0;
}

QByteArray MarkerBytes(const jpeg_marker_struct& m, qsizetype skip)
{
    return QByteArray(reinterpret_cast<const char*>(m.data) + skip, static_cast<qsizetype>(m.data_length) - skip);
}

bool StartsWith(const jpeg_marker_struct& m, const char* prefix, qsizetype length)
{
    return m.data_length >= static_cast<unsigned>(length) && std::memcmp(m.data, prefix, length) == 0;
}

quint32 BigEndian(const QByteArray& bytes, qsizetype at, int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The IPTC-IIM records of an APP13 block: its image resource 0x0404. Each
// resource is "8BIM", an id, an even-padded Pascal name, a size and the
// even-padded data.
QByteArray IptcOfPhotoshopBlock(const QByteArray& block)
{
    static constexpr char Signature[] = "Photoshop 3.0";  // and its zero
    if (!block.startsWith(QByteArray(Signature, sizeof Signature)))
        return {};
    qsizetype at = sizeof Signature;
    while (at + 8 <= block.size() && block.mid(at, 4) == "8BIM") {
        const quint32 id = BigEndian(block, at + 4, 2);
        const qsizetype nameLength = static_cast<unsigned char>(block[at + 6]);
        at += 6 + ((nameLength + 2) & ~qsizetype(1));
        if (at + 4 > block.size())
            break;
        const qsizetype size = BigEndian(block, at, 4);
        at += 4;
        if (size > block.size() - at)
            break;
        if (id == 0x0404)
            return block.mid(at, size);
        at += (size + 1) & ~qsizetype(1);
    }
    return {};
}

// The first Exif and XMP blocks, and the first IPTC one when it was kept.
void CollectMetadata(const jpeg_decompress_struct& cinfo, JpegDecodeExtras& extras)
{
    static constexpr char ExifPrefix[] = "Exif\0";  // with the literal's own zero: 6 bytes
    static constexpr char XmpPrefix[] = "http://ns.adobe.com/xap/1.0/";  // and its zero
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && extras.Exif.isEmpty() && StartsWith(*m, ExifPrefix, sizeof ExifPrefix))
            extras.Exif = MarkerBytes(*m, sizeof ExifPrefix);
        else if (m->marker == JPEG_APP0 + 1 && extras.Xmp.isEmpty() && StartsWith(*m, XmpPrefix, sizeof XmpPrefix))
            extras.Xmp = MarkerBytes(*m, sizeof XmpPrefix);
        else if (m->marker == JPEG_APP0 + 13 && extras.Iptc.isEmpty())
            extras.Iptc = IptcOfPhotoshopBlock(MarkerBytes(*m, 0));
    }
}

QByteArray ReadIcc(Decompressor& d)
{
    unsigned char* icc = nullptr;
    unsigned length = 0;
    if (ReadIccRaw(&d, &icc, &length) != 0 || !icc)
        return {};
    QByteArray profile(reinterpret_cast<const char*>(icc), static_cast<qsizetype>(length));
    std::free(icc);
    return profile;
}

void FillHeader(const jpeg_decompress_struct& cinfo, JpegHeader& header)
{
    header.Width = static_cast<int>(cinfo.image_width);
    header.Height = static_cast<int>(cinfo.image_height);
    header.Channels = cinfo.num_components;
    header.Comment = FirstComment(cinfo);
}

qint64 SourceSize(const JpegSource& source, FILE* file)
{
    if (!file)
        return source.Bytes ? source.Bytes->size() : 0;
    struct stat info {};
    return ::fstat(::fileno(file), &info) == 0 ? info.st_size : 0;
}

// Huffman-coded data spends at least one bit on each block of the largest
// component (its DC difference). Data shorter than that cannot hold the
// picture its header declares: decoding it would cost the declared size to
// show grey, so it is refused before anything is allocated. (Arithmetic
// coding has no such floor.)
bool TooShortForItsSize(const jpeg_decompress_struct& cinfo, qint64 dataSize)
{
    if (cinfo.arith_code)
        return false;
    qint64 blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i) {
        const jpeg_component_info& c = cinfo.comp_info[i];
        blocks = std::max(blocks, qint64(c.width_in_blocks) * c.height_in_blocks);
    }
    return dataSize < blocks / 8;
}

constexpr char EndsEarlyText[] = "Error reading JPEG: the picture's data ends early";
constexpr char CorruptText[] = "Error reading JPEG: the picture's data is corrupt";

}  // namespace

bool JpegReadHeader(const JpegSource& source, JpegHeader& header)
{
    Decompressor d;
    FileHandle file;
    if (!OpenAndReadHeader(source, d, file))
        return false;
    FillHeader(d.cinfo, header);
    return true;
}

bool JpegReadHeader(const QByteArray& data, JpegHeader& header)
{
    return JpegReadHeader(JpegSource{&data, {}}, header);
}

namespace {

constexpr char ReadFailureText[] = "Error reading JPEG";

// A header that could not be read: a file cut within it says so.
[[noreturn]] void ThrowUnreadHeader(const Decompressor& d)
{
    throw EReadError(d.err.endsEarly ? EndsEarlyText : ReadFailureText);
}

// Decodes the picture whose header D has read; with Extras, a CMYK picture
// that carries a profile is kept raw.
QImage DecodeAfterHeader(Decompressor& d, FILE* file, qint64 dataSize, int scale, JpegDecodeExtras* extras)
{
    CheckPictureSize(d.cinfo.image_width, d.cinfo.image_height);
    if (TooShortForItsSize(d.cinfo, dataSize))
        throw EDamagedPicture(EndsEarlyText);
    if (scale == 3) {
        QImage eighth = DecodeJpegEighth(d.cinfo, file);
        if (!eighth.isNull())
            return eighth;
    }
    // From here on the file is a JPEG: a failure means its data is damaged.
    if (StartDecodeRaw(&d, scale) != 0)
        throw EDamagedPicture(ReadFailureText);
    const bool raw = extras && extras->RawCmyk;
    QImage image(static_cast<int>(d.cinfo.output_width), static_cast<int>(d.cinfo.output_height),
                 raw ? QImage::Format_RGB32 : QImage::Format_BGR888);
    if (image.isNull())
        throw EReadError(ReadFailureText);
    std::vector<unsigned char> scratch;
    if (d.cinfo.out_color_space == JCS_CMYK && !raw)
        scratch.resize(4 * static_cast<size_t>(d.cinfo.output_width));
    if (extras)
        extras->InvertedCmyk = d.cinfo.saw_Adobe_marker;
    if (ReadRowsRaw(&d, image.bits(), static_cast<long>(image.bytesPerLine()), scratch.empty() ? nullptr : scratch.data()) != 0)
        throw EDamagedPicture(ReadFailureText);
    const char* damage = d.err.endsEarly ? EndsEarlyText : d.err.corrupt ? CorruptText : nullptr;
    if (damage && !(extras && extras->AcceptDamaged))
        throw EDamagedPicture(damage);
    if (damage)
        extras->Damage = QString::fromLatin1(damage);
    return image;
}

}  // namespace

QImage JpegDecode(const JpegSource& source, int scale)
{
    if (scale < 0 || scale > 3)
        throw EReadError(ReadFailureText);
    Decompressor d;
    FileHandle file;
    if (!OpenAndReadHeader(source, d, file))
        ThrowUnreadHeader(d);
    return DecodeAfterHeader(d, file.get(), SourceSize(source, file.get()), scale, nullptr);
}

QImage JpegDecode(const QByteArray& data, int scale)
{
    return JpegDecode(JpegSource{&data, {}}, scale);
}

QImage JpegDecode(const JpegSource& source, const std::function<int(const JpegDecodeExtras&)>& chooseScale,
                  JpegDecodeExtras& extras, bool withIptc)
{
    Decompressor d;
    FileHandle file;
    if (!OpenAndReadHeader(source, d, file, WithMetadata | (withIptc ? WithIptc : CommentOnly)))
        ThrowUnreadHeader(d);
    FillHeader(d.cinfo, extras.Header);
    CollectMetadata(d.cinfo, extras);
    extras.Icc = ReadIcc(d);
    extras.RawCmyk = IsCmyk(d.cinfo) && !extras.Icc.isEmpty();
    const int scale = chooseScale(extras);
    if (scale < 0 || scale > 3)
        throw EReadError(ReadFailureText);
    return DecodeAfterHeader(d, file.get(), SourceSize(source, file.get()), scale, &extras);
}

namespace {

struct Compressor {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    Compressor()
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = ErrorExit;
        err.pub.emit_message = SilentMessage;
        jpeg_create_compress(&cinfo);
    }
    ~Compressor()
    {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
};

// One marker segment to write after the frame header.
struct Segment {
    int Code = 0;
    QByteArray Payload;
};

constexpr qsizetype MaxSegmentPayload = 65533;

std::vector<Segment> MetadataSegments(const TPictureMetadata& m)
{
    std::vector<Segment> segments;
    auto add = [&](int code, const QByteArray& prefix, const QByteArray& block) {
        if (!block.isEmpty() && prefix.size() + block.size() <= MaxSegmentPayload)
            segments.push_back({code, prefix + block});
    };
    add(JPEG_APP0 + 1, QByteArray("Exif\0\0", 6), m.Exif);
    add(JPEG_APP0 + 1, QByteArray("http://ns.adobe.com/xap/1.0/", 29), m.Xmp);  // with its zero byte
    if (!m.Iptc.isEmpty())
        add(JPEG_APP0 + 13, {}, IptcApp13Payload(m.Iptc));
    return segments;
}

struct EncodeExtras {
    const unsigned char* comment = nullptr;
    unsigned commentLength = 0;
    const Segment* segments = nullptr;
    size_t segmentCount = 0;
    const unsigned char* profile = nullptr;
    unsigned profileLength = 0;
};

void WriteExtras(jpeg_compress_struct* cinfo, const EncodeExtras& x)
{
    for (size_t i = 0; i < x.segmentCount; ++i) {
        const Segment& s = x.segments[i];
        jpeg_write_marker(cinfo, s.Code, reinterpret_cast<const JOCTET*>(s.Payload.constData()),
                          static_cast<unsigned>(s.Payload.size()));
    }
    if (x.profileLength > 0)
        jpeg_write_icc_profile(cinfo, x.profile, x.profileLength);
    if (x.commentLength > 0)
        jpeg_write_marker(cinfo, JPEG_COM, x.comment, x.commentLength);
}

int EncodeRaw(Compressor* c, const unsigned char* pixels, long stride, int width, int height, int quality,
              int progressive, int optimize, const EncodeExtras* extras)
{
    if (setjmp(c->err.jump))
        return -1;
    jpeg_mem_dest(&c->cinfo, &c->buffer, &c->size);
    c->cinfo.image_width = static_cast<JDIMENSION>(width);
    c->cinfo.image_height = static_cast<JDIMENSION>(height);
    c->cinfo.input_components = 3;
    c->cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c->cinfo);
    jpeg_set_quality(&c->cinfo, quality, TRUE);
    c->cinfo.optimize_coding = optimize ? TRUE : FALSE;
    if (progressive)
        jpeg_simple_progression(&c->cinfo);
    jpeg_start_compress(&c->cinfo, TRUE);
    WriteExtras(&c->cinfo, *extras);
    while (c->cinfo.next_scanline < c->cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pixels + stride * static_cast<long>(c->cinfo.next_scanline));
        jpeg_write_scanlines(&c->cinfo, &row, 1);
    }
    jpeg_finish_compress(&c->cinfo);
    return 0;
}

}  // namespace

QByteArray JpegEncode(const QImage& source, const JpegEncodeOptions& options)
{
    const QImage image = ToBGR888(source);
    // The comment goes out with a terminating zero byte; the reader stops at it,
    // so a comment read back and saved again does not grow.
    QByteArray comment = options.Comment;
    if (!comment.isEmpty())
        comment.append('\0');
    const std::vector<Segment> segments = MetadataSegments(options.Metadata);
    EncodeExtras extras;
    extras.comment = reinterpret_cast<const unsigned char*>(comment.constData());
    extras.commentLength = static_cast<unsigned>(std::min<qsizetype>(comment.size(), MaxSegmentPayload));
    extras.segments = segments.data();
    extras.segmentCount = segments.size();
    extras.profile = reinterpret_cast<const unsigned char*>(options.Metadata.IccProfile.constData());
    extras.profileLength = static_cast<unsigned>(options.Metadata.IccProfile.size());
    Compressor c;
    if (EncodeRaw(&c, image.constBits(), static_cast<long>(image.bytesPerLine()), image.width(), image.height(),
                  std::clamp(options.Quality, 0, 100), options.Progressive ? 1 : 0, options.OptimizeCoding ? 1 : 0,
                  &extras) != 0)
        throw EWriteError(std::string(c.err.message));
    return QByteArray(reinterpret_cast<const char*>(c.buffer), static_cast<qsizetype>(c.size));
}
