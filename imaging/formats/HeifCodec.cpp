#include "imaging/formats/HeifCodec.h"

#include "imaging/core/ByteSink.h"
#include "imaging/core/CDeleter.h"
#include "imaging/core/Picture.h"
#include "imaging/colour/ColourProfile.h"
#include "imaging/resample/YCbCrShrink.h"
#include "imaging/resample/YCbCrSplit.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// libheif's plug-ins are registered once for the whole program.
struct HeifLibrary {
    HeifLibrary() { heif_init(nullptr); }
    ~HeifLibrary() { heif_deinit(); }
};

void EnsureLibrary()
{
    static HeifLibrary library;
}

using ContextDeleter = CDeleter<heif_context_free>;
using HandleDeleter = CDeleter<heif_image_handle_release>;
using ImageDeleter = CDeleter<heif_image_release>;
using EncoderDeleter = CDeleter<heif_encoder_release>;
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<const heif_image_handle, HandleDeleter>;
using Image = std::unique_ptr<const heif_image, ImageDeleter>;

void CheckRead(const heif_error& error)
{
    if (error.code == heif_error_Ok)
        return;
    const std::string message = std::string("Error reading HEIF: ") + (error.message ? error.message : "");
    switch (error.code) {
    case heif_error_Unsupported_feature:
    case heif_error_Unsupported_filetype:
    case heif_error_Plugin_loading_error:
        throw EReadError(message);
    case heif_error_Memory_allocation_error:
        throw EReadError(message);
    default:
        throw EDamagedPicture(message);
    }
}

void CheckWrite(const heif_error& error)
{
    if (error.code != heif_error_Ok)
        throw EWriteError(std::string("Error writing AVIF: ") + (error.message ? error.message : ""));
}

Handle PrimaryHandle(heif_context* context)
{
    heif_image_handle* handle = nullptr;
    CheckRead(heif_context_get_primary_image_handle(context, &handle));
    return Handle(handle);
}

// The smallest stored thumbnail that still covers the box, else null.
Handle CoveringThumbnail(const heif_image_handle* primary, int boxWidth, int boxHeight)
{
    if (boxWidth <= 0 || boxHeight <= 0)
        return nullptr;
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    std::vector<heif_item_id> ids(std::size_t(std::max(count, 0)));
    heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    Handle best;
    for (const heif_item_id id : ids) {
        heif_image_handle* thumb = nullptr;
        if (heif_image_handle_get_thumbnail(primary, id, &thumb).code != heif_error_Ok)
            continue;
        Handle candidate(thumb);
        const QSize size(heif_image_handle_get_width(thumb), heif_image_handle_get_height(thumb));
        if (Covers(size, boxWidth, boxHeight)
            && (!best || size.width() < heif_image_handle_get_width(best.get())))
            best = std::move(candidate);
    }
    return best;
}

QByteArray IccProfile(const heif_image_handle* handle)
{
    const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
    if (size == 0)
        return {};
    QByteArray profile(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok)
        return {};
    return profile;
}

TPrimaries PrimariesOf(const heif_color_profile_nclx& nclx)
{
    return {{nclx.color_primary_red_x, nclx.color_primary_red_y},
            {nclx.color_primary_green_x, nclx.color_primary_green_y},
            {nclx.color_primary_blue_x, nclx.color_primary_blue_y},
            {nclx.color_primary_white_x, nclx.color_primary_white_y}};
}

using Nclx = std::unique_ptr<heif_color_profile_nclx, decltype(&heif_nclx_color_profile_free)>;

// The handle's colour description, or null. An unknown value in it is
// refused after the record was handed out: it is ours to free whatever the
// answer.
Nclx NclxOf(const heif_image_handle* handle)
{
    heif_color_profile_nclx* given = nullptr;
    const heif_error error = heif_image_handle_get_nclx_color_profile(handle, &given);
    Nclx nclx(given, heif_nclx_color_profile_free);
    if (error.code != heif_error_Ok)
        nclx.reset();
    return nclx;
}

QByteArray NclxProfile(const heif_image_handle* handle)
{
    const Nclx nclx = NclxOf(handle);
    if (!nclx)
        return {};
    const auto primaries = nclx->color_primaries;
    const bool srgb = primaries == heif_color_primaries_ITU_R_BT_709_5
                      || primaries == heif_color_primaries_unspecified;
    return srgb ? QByteArray() : ProfileOfPrimaries(PrimariesOf(*nclx));
}

QByteArray ColourProfile(const heif_image_handle* handle)
{
    switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC:
        return IccProfile(handle);
    case heif_color_profile_type_nclx:
        return NclxProfile(handle);
    default:
        return {};
    }
}

QByteArray MetadataBlock(const heif_image_handle* handle, heif_item_id id)
{
    QByteArray block(qsizetype(heif_image_handle_get_metadata_size(handle, id)), Qt::Uninitialized);
    if (block.isEmpty() || heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
        return {};
    return block;
}

// HEIF's EXIF block starts with the offset of its TIFF header.
QByteArray TiffStructuredExif(const QByteArray& block)
{
    if (block.size() < 4)
        return {};
    const auto* bytes = reinterpret_cast<const uchar*>(block.constData());
    const quint32 offset = quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
    return offset < quint32(block.size() - 4) ? block.mid(4 + qsizetype(offset)) : QByteArray();
}

// The first EXIF and XMP blocks of the picture. Its EXIF orientation is left
// unread: libheif applies the file's own transforms.
void ReadMetadata(const heif_image_handle* handle, TDecodedPicture& result)
{
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle, nullptr);
    std::vector<heif_item_id> ids(std::size_t(std::max(count, 0)));
    heif_image_handle_get_list_of_metadata_block_IDs(handle, nullptr, ids.data(), count);
    for (const heif_item_id id : ids) {
        const std::string type = heif_image_handle_get_metadata_type(handle, id);
        const std::string content = heif_image_handle_get_metadata_content_type(handle, id);
        if (type == "Exif" && result.Exif.isEmpty())
            result.Exif = TiffStructuredExif(MetadataBlock(handle, id));
        else if (type == "mime" && content == "application/rdf+xml" && result.Xmp.isEmpty())
            result.Xmp = MetadataBlock(handle, id);
    }
}

struct TPlane {
    const uint8_t* Bytes;
    int Stride, Width, Height;
};

TPlane InterleavedPlane(const heif_image* decoded)
{
    TPlane plane{nullptr, 0, heif_image_get_width(decoded, heif_channel_interleaved),
                 heif_image_get_height(decoded, heif_channel_interleaved)};
    plane.Bytes = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &plane.Stride);
    if (!plane.Bytes || plane.Width <= 0 || plane.Height <= 0)
        throw EDamagedPicture("Error reading HEIF: the decoder gave no picture");
    CheckPictureSize(plane.Width, plane.Height);
    return plane;
}

QImage NewImage(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    if (image.isNull())
        throw EReadError(QStringLiteral("Not enough memory for a %1 x %2 picture").arg(width).arg(height));
    return image;
}

QImage RgbaToArgb(const TPlane& in)
{
    QImage image = NewImage(in.Width, in.Height, QImage::Format_ARGB32);
    for (int y = 0; y < in.Height; ++y) {
        const uint8_t* p = in.Bytes + std::size_t(y) * std::size_t(in.Stride);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < in.Width; ++x, p += 4)
            out[x] = qRgba(p[0], p[1], p[2], p[3]);
    }
    return image;
}

// The decoder's own buffer, its red and blue swapped in place, handed out as
// a BGR888 picture that releases the buffer with its last copy: a whole
// photo is never copied, nor its memory taken twice.
QImage WrappedAsBgr(Image decoded, const TPlane& in)
{
    int stride = 0;
    uint8_t* bytes = heif_image_get_plane(const_cast<heif_image*>(decoded.get()), heif_channel_interleaved, &stride);
    for (int y = 0; y < in.Height; ++y) {
        uint8_t* p = bytes + std::size_t(y) * std::size_t(stride);
        for (int x = 0; x < in.Width; ++x, p += 3)
            std::swap(p[0], p[2]);
    }
    auto release = [](void* image) { heif_image_release(static_cast<const heif_image*>(image)); };
    QImage image(bytes, in.Width, in.Height, stride, QImage::Format_BGR888, release,
                 const_cast<heif_image*>(decoded.get()));
    if (image.isNull())
        throw EReadError("Error reading HEIF: not enough memory");
    decoded.release();  // now the picture's
    return image;
}

// For a box: the whole factor that leaves the picture within twice the box,
// so that the resampler still has pixels to filter; 1 for the full size.
int ShrinkFactor(const heif_image_handle* handle, int boxWidth, int boxHeight)
{
    if (boxWidth <= 0 || boxHeight <= 0)
        return 1;
    const int factor = std::min(heif_image_handle_get_width(handle) / boxWidth,
                                heif_image_handle_get_height(handle) / boxHeight) / 2;
    return std::max(factor, 1);
}

using DecodingOptions = std::unique_ptr<heif_decoding_options, decltype(&heif_decoding_options_free)>;

Image Decoded(const heif_image_handle* handle, heif_colorspace space, heif_chroma chroma)
{
    DecodingOptions options(heif_decoding_options_alloc(), heif_decoding_options_free);
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    CheckRead(heif_decode_image(handle, &decoded, space, chroma, options.get()));
    return Image(decoded);
}

// The matrix the picture's numbers are coded with, as libheif takes it: the
// file's description, else BT.601 at full range. False for one not handled here.
bool MatrixOf(const heif_image_handle* handle, TYCbCrMatrix& matrix)
{
    const Nclx nclx = NclxOf(handle);
    if (!nclx)
        return YCbCrMatrixOf(heif_matrix_coefficients_ITU_R_BT_601_6, true, matrix);
    return YCbCrMatrixOf(nclx->matrix_coefficients, nclx->full_range_flag != 0, matrix);
}

// An 8-bit opaque picture shrunk by Factor from the decoder's own YCbCr
// planes (4:2:0, what cameras and encoders write; libheif brings other
// layouts to it), never made whole in RGB. Null when its coding is not one
// handled here (more bits, another matrix) or the factor is too small.
QImage ShrunkFromPlanes(const heif_image_handle* handle, int factor)
{
    factor &= ~1;  // even: a chroma sample never straddles two blocks
    TYCbCrMatrix matrix;
    if (factor < 2 || heif_image_handle_get_luma_bits_per_pixel(handle) != 8
        || heif_image_handle_get_chroma_bits_per_pixel(handle) > 8 || !MatrixOf(handle, matrix))
        return {};
    const Image decoded = Decoded(handle, heif_colorspace_YCbCr, heif_chroma_420);
    const heif_image* image = decoded.get();
    TYCbCrPlanes planes;
    planes.ShiftX = planes.ShiftY = 1;
    planes.Y = heif_image_get_plane_readonly(image, heif_channel_Y, &planes.YStride);
    planes.Cb = heif_image_get_plane_readonly(image, heif_channel_Cb, &planes.CStride);
    int crStride = 0;
    planes.Cr = heif_image_get_plane_readonly(image, heif_channel_Cr, &crStride);
    planes.Width = heif_image_get_width(image, heif_channel_Y);
    planes.Height = heif_image_get_height(image, heif_channel_Y);
    if (!planes.Y || !planes.Cb || !planes.Cr || crStride != planes.CStride || planes.Width <= 0 || planes.Height <= 0)
        throw EDamagedPicture("Error reading HEIF: the decoder gave no picture");
    CheckPictureSize(planes.Width, planes.Height);
    return ShrunkYCbCr(planes, matrix, factor);
}

// A picture with alpha comes whole; an opaque one shrinks by Factor on its
// way out of the decoder when its coding allows (else it comes whole too).
QImage DecodeHandle(const heif_image_handle* handle, bool alpha, int factor)
{
    if (!alpha) {
        const QImage shrunk = ShrunkFromPlanes(handle, factor);
        if (!shrunk.isNull())
            return shrunk;
    }
    Image decoded = Decoded(handle, heif_colorspace_RGB, alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    const TPlane plane = InterleavedPlane(decoded.get());
    return alpha ? RgbaToArgb(plane) : WrappedAsBgr(std::move(decoded), plane);
}

// libheif makes a grid's canvas as large as the grid's own record says,
// whatever its tiles hold, so a few hundred bytes can cost hundreds of
// megabytes. Nothing decoded may be much larger than the size the picture
// declares, before or after its crop and turn (the room left is for the
// coding blocks).
void LimitToDeclaredSize(heif_context* context, const heif_image_handle* handle)
{
    const int side = std::max({heif_image_handle_get_width(handle), heif_image_handle_get_height(handle),
                               heif_image_handle_get_ispe_width(handle), heif_image_handle_get_ispe_height(handle)});
    heif_context_set_maximum_image_size_limit(context, std::min(side + 256, 1 << 15));
}

}  // namespace

TDecodedPicture DecodeHeif(const QByteArray& data, int boxWidth, int boxHeight)
{
    EnsureLibrary();
    const Context context(heif_context_alloc());
    if (!context)
        throw EReadError("Error reading HEIF: not enough memory");
    heif_context_set_maximum_image_size_limit(context.get(), 1 << 15);
    CheckRead(heif_context_read_from_memory_without_copy(context.get(), data.constData(),
                                                         std::size_t(data.size()), nullptr));
    const Handle primary = PrimaryHandle(context.get());
    TDecodedPicture result;
    result.FullSize = QSize(heif_image_handle_get_width(primary.get()), heif_image_handle_get_height(primary.get()));
    CheckPictureSize(result.FullSize.width(), result.FullSize.height());
    result.HasAlpha = heif_image_handle_has_alpha_channel(primary.get()) != 0;
    result.IccProfile = ColourProfile(primary.get());
    ReadMetadata(primary.get(), result);
    const Handle thumbnail = CoveringThumbnail(primary.get(), boxWidth, boxHeight);
    const heif_image_handle* chosen = thumbnail ? thumbnail.get() : primary.get();
    LimitToDeclaredSize(context.get(), chosen);
    result.Image = DecodeHandle(chosen, result.HasAlpha && heif_image_handle_has_alpha_channel(chosen),
                                ShrinkFactor(chosen, boxWidth, boxHeight));
    if (result.HasAlpha && !result.Image.hasAlphaChannel())
        result.Image = result.Image.convertToFormat(QImage::Format_ARGB32);
    return result;
}

namespace {

heif_error WriteBytes(heif_context*, const void* data, size_t size, void* target)
{
    if (!AppendBytes(*static_cast<QByteArray*>(target), data, size))
        return heif_error{heif_error_Memory_allocation_error, heif_suberror_Unspecified, "not enough memory"};
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

// What the planes hold: BT.601 at full range over sRGB.
void DeclareSrgbYCbCr(heif_image* image)
{
    const Nclx nclx(heif_nclx_color_profile_alloc(), heif_nclx_color_profile_free);
    if (!nclx)
        throw EWriteError("Error writing AVIF: not enough memory");
    nclx->color_primaries = heif_color_primaries_ITU_R_BT_709_5;
    nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
    nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
    nclx->full_range_flag = 1;
    CheckWrite(heif_image_set_nclx_color_profile(image, nclx.get()));
}

uint8_t* AddPlane(heif_image* image, heif_channel channel, int width, int height, int& stride)
{
    CheckWrite(heif_image_add_plane(image, channel, width, height, 8));
    return heif_image_get_plane(image, channel, &stride);
}

// The planes are made here rather than by libheif, which would take one
// pixel of four for the chroma and hold an RGB copy of the picture besides.
std::unique_ptr<heif_image, ImageDeleter> ToHeifImage(const QImage& image)
{
    const bool alpha = image.hasAlphaChannel();
    const int width = image.width(), height = image.height();
    heif_image* created = nullptr;
    CheckWrite(heif_image_create(width, height, heif_colorspace_YCbCr, heif_chroma_420, &created));
    std::unique_ptr<heif_image, ImageDeleter> owner(created);
    DeclareSrgbYCbCr(created);
    TYCbCrTarget target;
    target.Y = AddPlane(created, heif_channel_Y, width, height, target.YStride);
    target.Cb = AddPlane(created, heif_channel_Cb, (width + 1) / 2, (height + 1) / 2, target.CbStride);
    target.Cr = AddPlane(created, heif_channel_Cr, (width + 1) / 2, (height + 1) / 2, target.CrStride);
    const QImage source = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    SplitYCbCr420(source, target);
    if (alpha) {
        int stride = 0;
        uint8_t* plane = AddPlane(created, heif_channel_Alpha, width, height, stride);
        for (int y = 0; y < height; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            uint8_t* out = plane + std::size_t(y) * std::size_t(stride);
            for (int x = 0; x < width; ++x)
                out[x] = uint8_t(qAlpha(in[x]));
        }
    }
    return owner;
}

// Handed to libaom as they are; another encoder ignores them. Each must be a key
// of aom_codec_set_option: libheif 1.23 fails the write for an unknown one (1.15
// ignored it).
void SetSearch(heif_encoder* encoder, const TAv1Search& search)
{
    if (!search.ScreenTools) {
        heif_encoder_set_parameter(encoder, "aom:enable-intrabc", "0");
        heif_encoder_set_parameter(encoder, "aom:enable-palette", "0");
    }
    if (search.Threads > 0)
        heif_encoder_set_parameter_integer(encoder, "threads", search.Threads);
    if (search.QuickPartitions) {
        heif_encoder_set_parameter(encoder, "aom:enable-rect-partitions", "0");
        heif_encoder_set_parameter(encoder, "aom:min-partition-size", "8");
    }
}

}  // namespace

QByteArray EncodeAvif(QImage image, const TAvifOptions& options, const TPictureMetadata& metadata)
{
    if (image.isNull())
        throw EWriteError("Error writing AVIF: the picture is empty");
    EnsureLibrary();
    const Context context(heif_context_alloc());
    if (!context)
        throw EWriteError("Error writing AVIF: not enough memory");
    heif_encoder* created = nullptr;
    // Newer libheif has its encoders in plugins that a minimal install leaves out.
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_AV1, &created).code != heif_error_Ok)
        throw EWriteError("Error writing AVIF: libheif has no AV1 encoder here (Debian's package: libheif-plugin-aomenc)");
    const std::unique_ptr<heif_encoder, EncoderDeleter> encoder(created);
    CheckWrite(heif_encoder_set_lossy_quality(created, std::clamp(options.Quality, 0, 100)));
    // Not every AV1 encoder knows "speed"; its default then applies.
    heif_encoder_set_parameter_integer(created, "speed", std::clamp(options.Speed, 0, 9));
    SetSearch(created, options.Search);
    const auto picture = ToHeifImage(image);
    image = QImage();
    const QByteArray& profile = metadata.IccProfile;
    if (!profile.isEmpty())
        CheckWrite(heif_image_set_raw_color_profile(picture.get(), "prof", profile.constData(),
                                                    std::size_t(profile.size())));
    heif_image_handle* encoded = nullptr;
    CheckWrite(heif_context_encode_image(context.get(), picture.get(), created, nullptr, &encoded));
    const Handle handle(encoded);
    // libheif puts the offset of the TIFF header before the EXIF block itself.
    if (!metadata.Exif.isEmpty())
        CheckWrite(heif_context_add_exif_metadata(context.get(), encoded, metadata.Exif.constData(),
                                                  int(metadata.Exif.size())));
    if (!metadata.Xmp.isEmpty())
        CheckWrite(heif_context_add_XMP_metadata(context.get(), encoded, metadata.Xmp.constData(),
                                                 int(metadata.Xmp.size())));
    QByteArray bytes;
    heif_writer writer{1, WriteBytes};
    CheckWrite(heif_context_write(context.get(), &writer, &bytes));
    return bytes;
}
