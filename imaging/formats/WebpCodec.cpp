/*
 * Decodes WebP stills and the first frame of animations into 32-bit QImages, and encodes stills
 * and animations, over libwebp. Decoding checks the header and the chunk structure, copies out the
 * metadata, then either composes the first frame on its canvas or decodes a still straight into
 * the QImage's memory. Encoding sets up a configuration, imports each QImage into libwebp's own
 * picture and collects the output; a still passes through the muxer only when it has metadata to
 * carry. Failures leave as exceptions, so libwebp's decoders, encoders and pictures sit in owners
 * that free them on the way out.
 */
#include "imaging/formats/WebpCodec.h"

#include "imaging/core/ByteSink.h"
#include "imaging/core/CDeleter.h"
#include "imaging/metadata/Orientation.h"
#include "imaging/core/Picture.h"

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

[[noreturn]] void Damaged(const char* what)
{
    throw EDamagedPicture(std::string("Error reading WebP: ") + what);
}

[[noreturn]] void WriteFailed(const std::string& what)
{
    throw EWriteError("Error writing WebP: " + what);
}

using DemuxDeleter = CDeleter<WebPDemuxDelete>;
using AnimDecoderDeleter = CDeleter<WebPAnimDecoderDelete>;
using AnimEncoderDeleter = CDeleter<WebPAnimEncoderDelete>;

using MuxDeleter = CDeleter<WebPMuxDelete>;

// Owns the planes an import allocates and frees them when an exception leaves early, too. The
// initialisation has to come before any field is set. A copy would free the same planes twice,
// hence no copying.
struct Picture {
    WebPPicture p;
    Picture() { WebPPictureInit(&p); }
    ~Picture() { WebPPictureFree(&p); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

// libwebp calls this repeatedly with successive pieces of the output. The picture's custom_ptr
// must point to the receiving QByteArray; returning 0 makes the encoder stop with an error.
int WriteBytes(const uint8_t* data, std::size_t size, const WebPPicture* picture)
{
    return AppendBytes(*static_cast<QByteArray*>(picture->custom_ptr), data, size) ? 1 : 0;
}

// A view, not a copy: the bytes must outlive it and stay unchanged while it is in use.
WebPData DataOf(const QByteArray& bytes)
{
    return {reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

// Gives the first chunk of that name, or an empty array when there is none. The name is compared
// as four characters, so "XMP " needs its trailing space. The payload is copied, because the
// iterator points into the file's bytes.
QByteArray Chunk(const WebPDemuxer* demux, const char* fourcc)
{
    WebPChunkIterator it;
    QByteArray bytes;
    if (WebPDemuxGetChunk(demux, fourcc, 1, &it))
        bytes = QByteArray(reinterpret_cast<const char*>(it.chunk.bytes), qsizetype(it.chunk.size));
    WebPDemuxReleaseChunkIterator(&it);
    return bytes;
}

// The size is checked before the allocation, so a header's claim alone cannot take the memory.
QImage NewImage(int width, int height, bool alpha)
{
    CheckPictureSize(width, height);
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        throw EReadError(QStringLiteral("Not enough memory for a %1 x %2 picture").arg(width).arg(height));
    return image;
}

// The canvas beyond the first frame is background, and libwebp allocates the
// whole canvas before it decodes: a large canvas needs its first frame to
// cover a fair share of it.
void CheckFirstFrameCoversCanvas(const WebPDemuxer* demux)
{
    // Frames count from 1, and a missing one covers 0 pixels. A 400 x 300 frame on a 4000 x 3000
    // canvas hands on 120,000 covered pixels out of 12,000,000.
    WebPIterator frame;
    const qint64 covered = WebPDemuxGetFrame(demux, 1, &frame) ? qint64(frame.width) * frame.height : 0;
    WebPDemuxReleaseIterator(&frame);
    CheckDataPaintsPicture(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH), WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT),
                           covered);
}

// The first frame of an animation, composed on the whole canvas.
QImage FirstFrame(const WebPData& data, bool& alpha)
{
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    // On a little-endian machine these bytes are Format_ARGB32's words, so the rows below can be
    // copied unconverted.
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&data, &options));
    if (!decoder)
        Damaged("the animation cannot be read");
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info))
        Damaged("the animation cannot be read");
    QImage image = NewImage(int(info.canvas_width), int(info.canvas_height), true);
    uint8_t* pixels = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &pixels, &timestamp))
        Damaged("the first frame cannot be decoded");
    // The pixels belong to the decoder and go with it, so they are copied out. Its rows are
    // packed: with a canvas 100 pixels wide, row 2 starts at byte 800.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), pixels + std::size_t(y) * info.canvas_width * 4, info.canvas_width * 4);
    // Set without looking at the pixels: the canvas around the frame can be transparent.
    alpha = true;
    return image;
}

QImage StillPicture(const QByteArray& bytes, const WebPBitstreamFeatures& features, QSize size)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        Damaged("libwebp version mismatch");
    // For an opaque file MODE_BGRA writes 255 as the fourth byte, which is what Format_RGB32
    // expects there.
    const bool alpha = features.has_alpha;
    QImage image = NewImage(size.width(), size.height(), alpha);
    config.options.use_threads = 0;
    // libwebp scales while decoding: a 4000 x 3000 file wanted at 1000 x 750 needs a QImage of the
    // smaller size only.
    if (size != QSize(features.width, features.height)) {
        config.options.use_scaling = 1;
        config.options.scaled_width = size.width();
        config.options.scaled_height = size.height();
    }
    config.output.colorspace = MODE_BGRA;  // QImage's 32-bit layout in memory (little-endian)
    // The decoder writes into the QImage itself, which saves a second buffer and a copy. Stride
    // and size tell it how far it may write.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.bits();
    config.output.u.RGBA.stride = int(image.bytesPerLine());
    config.output.u.RGBA.size = std::size_t(image.sizeInBytes());
    const VP8StatusCode status =
        WebPDecode(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size()), &config);
    // Frees only what libwebp allocated, not the QImage's memory. It comes before the status
    // checks because they throw.
    WebPFreeDecBuffer(&config.output);
    if (status == VP8_STATUS_NOT_ENOUGH_DATA)
        Damaged("the file ends early");
    if (status != VP8_STATUS_OK)
        Damaged("the picture data is corrupt");
    return image;
}

}  // namespace

TDecodedPicture DecodeWebp(const QByteArray& bytes, int boxWidth, int boxHeight)
{
    // The demuxer and the animation decoder read through this view, so it must stay valid until
    // both are done.
    const WebPData data = DataOf(bytes);
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data.bytes, data.size, &features) != VP8_STATUS_OK)
        Damaged("the header cannot be read");
    // The demuxer checks that every chunk is complete, so a cut file fails here.
    std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&data));
    if (!demux)
        Damaged("the file ends early or its chunks are corrupt");
    TDecodedPicture result;
    result.IccProfile = Chunk(demux.get(), "ICCP");
    result.Exif = Chunk(demux.get(), "EXIF");
    result.Xmp = Chunk(demux.get(), "XMP ");
    // Only reported: the pixels are returned as stored, not turned.
    result.Orientation = ExifOrientation(result.Exif);
    if (features.has_animation) {
        CheckFirstFrameCoversCanvas(demux.get());
        result.Image = FirstFrame(data, result.HasAlpha);
        // The box plays no part for an animation, so the full size is that of the decoded canvas.
        result.FullSize = result.Image.size();
        return result;
    }
    result.FullSize = QSize(features.width, features.height);
    result.HasAlpha = features.has_alpha;
    result.Image = StillPicture(bytes, features, CoveringSize(result.FullSize, boxWidth, boxHeight));
    return result;
}

namespace {

void InitConfig(WebPConfig& config, const TWebpOptions& options)
{
    const float quality = float(std::clamp(options.Quality, 0, 100));
    // The preset fills the whole configuration and must come first; it would overwrite the
    // settings below. A quality of 150 is taken as 100. With lossless coding, quality steers
    // effort and file size, not the look.
    if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, quality))
        WriteFailed("libwebp version mismatch");
    if (options.Lossless) {
        config.lossless = 1;
        // Lets the encoder change the colour under fully transparent pixels for a smaller file, so
        // lossless holds for what is visible.
        config.exact = 0;
    }
    // The same bytes, sooner: the analysis pass and the alpha plane are coded
    // on a second thread beside the main one.
    config.thread_level = 1;
}

// Imports Image into Picture (ARGB for lossless, as the encoder wants it),
// from its own layout where libwebp reads it.
void Import(const QImage& image, WebPPicture& picture, bool lossless)
{
    // These three fields must be set before the import, which allocates its planes by them.
    picture.width = image.width();
    picture.height = image.height();
    picture.use_argb = lossless ? 1 : 0;
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32
                                  : image.format() == QImage::Format_BGR888 ? QImage::Format_BGR888
                                                                           : QImage::Format_RGB32;
    // Shares the pixels when the format already fits. The rows can be padded, so the stride comes
    // from the image: 101 BGR888 pixels take 303 bytes in a row of 304.
    const QImage source = image.convertToFormat(format);
    const auto* bits = reinterpret_cast<const uint8_t*>(source.constBits());
    const int stride = int(source.bytesPerLine());
    // Each importer matches one byte layout; the BGRX one ignores the fourth byte. The pixels are
    // copied, so the source may go when this returns.
    const int ok = format == QImage::Format_ARGB32 ? WebPPictureImportBGRA(&picture, bits, stride)
                   : format == QImage::Format_BGR888 ? WebPPictureImportBGR(&picture, bits, stride)
                                                     : WebPPictureImportBGRX(&picture, bits, stride);
    if (!ok)
        WriteFailed("not enough memory");
}

}  // namespace

namespace {

// The file with the metadata's chunks added (colour profile, EXIF, XMP; WebP
// has no place for IPTC) and the extended header they need.
QByteArray WithMetadata(const QByteArray& file, const TPictureMetadata& metadata)
{
    const std::pair<const char*, const QByteArray*> chunks[] = {
        {"ICCP", &metadata.IccProfile}, {"EXIF", &metadata.Exif}, {"XMP ", &metadata.Xmp}};
    const WebPData bitstream = DataOf(file);
    // The 0 here and in WebPMuxSetChunk means no copy is made: the file and the metadata must stay
    // alive until the assembly is done.
    std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxCreate(&bitstream, 0));
    if (!mux)
        WriteFailed("the metadata cannot be added");
    for (const auto& [fourcc, bytes] : chunks) {
        const WebPData chunk = DataOf(*bytes);
        // Empty blocks are skipped, so no chunk without content is written.
        if (!bytes->isEmpty() && WebPMuxSetChunk(mux.get(), fourcc, &chunk, 0) != WEBP_MUX_OK)
            WriteFailed("the metadata cannot be added");
    }
    WebPData assembled;
    WebPDataInit(&assembled);
    if (WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK)
        WriteFailed("the metadata cannot be added");
    // The assembled bytes are libwebp's memory, so they are copied into the result before being
    // released.
    QByteArray result(reinterpret_cast<const char*>(assembled.bytes), qsizetype(assembled.size));
    WebPDataClear(&assembled);
    return result;
}

}  // namespace

QByteArray EncodeWebp(const QImage& image, const TWebpOptions& options, const TPictureMetadata& metadata)
{
    if (image.isNull() || image.width() > WEBP_MAX_DIMENSION || image.height() > WEBP_MAX_DIMENSION)
        WriteFailed("the picture is empty or too large");
    WebPConfig config;
    InitConfig(config, options);
    Picture picture;
    Import(image, picture.p, options.Lossless);
    QByteArray file;
    // Both must be set before WebPEncode, which delivers its output only through this callback.
    picture.p.writer = WriteBytes;
    picture.p.custom_ptr = &file;
    if (!WebPEncode(&config, &picture.p))
        WriteFailed("encoder error " + std::to_string(int(picture.p.error_code)));
    return metadata.Exif.isEmpty() && metadata.Xmp.isEmpty() && metadata.IccProfile.isEmpty()
               ? file
               : WithMetadata(file, metadata);
}

QByteArray EncodeAnimatedWebp(QSize canvas, const TFrameSource& next, const TWebpOptions& options)
{
    if (canvas.isEmpty() || canvas.width() > WEBP_MAX_DIMENSION || canvas.height() > WEBP_MAX_DIMENSION)
        WriteFailed("the picture is empty or too large");
    WebPAnimEncoderOptions animOptions;
    if (!WebPAnimEncoderOptionsInit(&animOptions))
        WriteFailed("libwebp version mismatch");
    // 0 repeats the animation without end.
    animOptions.anim_params.loop_count = 0;
    std::unique_ptr<WebPAnimEncoder, AnimEncoderDeleter> encoder(
        WebPAnimEncoderNew(canvas.width(), canvas.height(), &animOptions));
    if (!encoder)
        WriteFailed("not enough memory");
    WebPConfig config;
    InitConfig(config, options);
    int timestamp = 0;
    TAnimationFrame frame;
    while (next(frame)) {
        Picture picture;
        // A frame of another size is fitted at the top left: on a 200 x 100 canvas a 180 x 120
        // frame gains 20 zero-filled columns and loses 20 rows. The import is ARGB even for lossy
        // output, since the animation encoder works on ARGB; the configuration decides how it is
        // coded.
        Import(frame.Image.size() == canvas ? frame.Image : frame.Image.copy(QRect(QPoint(0, 0), canvas)), picture.p,
               true);
        if (!WebPAnimEncoderAdd(encoder.get(), &picture.p, timestamp, &config))
            WriteFailed(WebPAnimEncoderGetError(encoder.get()));
        // Each frame is added with its start time, which must grow, so a delay below 1 counts as 1
        // ms. Delays of 100, 0 and 50 give starts at 0, 100 and 101 and an end at 151.
        timestamp += std::max(frame.DelayMs, 1);
    }
    // Each frame adds at least 1, so 0 means that the source gave none.
    if (timestamp == 0)
        WriteFailed("the animation is empty");
    // The null frame marks the end time, which gives the last frame its own delay; without it
    // libwebp would estimate one.
    if (!WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr))
        WriteFailed(WebPAnimEncoderGetError(encoder.get()));
    WebPData assembled;
    WebPDataInit(&assembled);
    if (!WebPAnimEncoderAssemble(encoder.get(), &assembled))
        WriteFailed(WebPAnimEncoderGetError(encoder.get()));
    QByteArray result(reinterpret_cast<const char*>(assembled.bytes), qsizetype(assembled.size));
    WebPDataClear(&assembled);
    return result;
}
