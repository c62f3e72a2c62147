// WebP, HEIF (HEIC, AVIF) and TIFF: detection by content, decoding at the
// cheapest covering size, alpha, and damaged files failing cleanly. Samples
// are made here with the same libraries.
#include "tests/TestUtil.h"

#include "imaging/core/Bitmap.h"
#include "imaging/ops/PictureOps.h"
#include "imaging/formats/SaveOptions.h"
#include "imaging/formats/HeifCodec.h"
#include "imaging/formats/HeifImage.h"
#include "imaging/formats/PictureFactory.h"
#include "tests/PhotoFixtures.h"
#include "imaging/load/PictureForBox.h"
#include "imaging/formats/TiffCodec.h"
#include "imaging/formats/WebpCodec.h"
#include "imaging/formats/WebpImage.h"
#include "imaging/resample/YCbCrShrink.h"
#include "imaging/resample/YCbCrSplit.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <lcms2.h>
#include <libheif/heif.h>
#include <tiffio.h>
#include <webp/demux.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>

namespace {

// The tests fill this with designated initializers, which C++ accepts only in declaration order,
// so .DisplayP3 has to come before .Coding. Moving a field means revisiting each call.
struct THeifSample {
    int ThumbWidth = 0;  // a stored thumbnail of this width when > 0
    heif_orientation Orientation = heif_orientation_normal;  // written as irot/imir
    bool DisplayP3 = false;                                   // nclx primaries of Display P3
    heif_compression_format Coding = heif_compression_HEVC;
};

// A HEIF file of Image, by default a HEIC one (HEVC pictures).
QByteArray EncodeHeic(const QImage& image, const THeifSample& sample = {})
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    // EXPECT and not ASSERT here and in the other helpers that return a value: ASSERT leaves with
    // a bare return, which compiles only in a void function.
    EXPECT_EQ(heif_context_get_encoder_for_format(context, sample.Coding, &encoder).code, heif_error_Ok);
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image* picture = nullptr;
    heif_image_create(image.width(), image.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &picture);
    heif_image_add_plane(picture, heif_channel_interleaved, image.width(), image.height(), 8);
    int stride = 0;
    // The pointer exists only once the plane has been added, and libheif picks the row length:
    // stride may exceed width * 3, so each row is addressed through it and not by counting pixels.
    uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            uint8_t* out = plane + y * stride + x * 3;
            out[0] = uint8_t(qRed(p)), out[1] = uint8_t(qGreen(p)), out[2] = uint8_t(qBlue(p));
        }
    // Allocated for each picture but attached only for Display P3. Without the attachment the test
    // states no primaries of its own, and the record is freed below either way.
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    if (sample.DisplayP3) {
        heif_nclx_color_profile_set_color_primaries(nclx, heif_color_primaries_SMPTE_EG_432_1);
        // Display P3 shares sRGB's transfer curve, so only the primaries set it apart from sRGB.
        heif_nclx_color_profile_set_transfer_characteristics(nclx, heif_transfer_characteristic_IEC_61966_2_1);
        heif_image_set_nclx_color_profile(picture, nclx);
    }
    heif_encoding_options* options = heif_encoding_options_alloc();
    // The pixels are encoded as they lie and the turn is only recorded beside them. A 40 x 20
    // image with a quarter turn is stored as 40 x 20 and has to come out of a reader as 20 x 40.
    options->image_orientation = sample.Orientation;
    heif_image_handle* handle = nullptr;
    EXPECT_EQ(heif_context_encode_image(context, picture, encoder, options, &handle).code, heif_error_Ok);
    heif_encoding_options_free(options);
    heif_nclx_color_profile_free(nclx);
    if (sample.ThumbWidth > 0) {
        heif_image_handle* thumb = nullptr;
        // libheif takes this number as the side of a square the thumbnail must fit in, so it is
        // the width only of a picture at least as wide as high: 160 makes 160 x 120 from 400 x
        // 300.
        heif_context_encode_thumbnail(context, picture, handle, encoder, nullptr, sample.ThumbWidth, &thumb);
        heif_image_handle_release(thumb);
    }
    QByteArray bytes;
    // libheif hands the file over through this callback, with the last argument of
    // heif_context_write as target. The lambda captures nothing, which lets it convert to the
    // plain function pointer the struct holds; each call appends, so data may arrive in pieces.
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* target) {
                           static_cast<QByteArray*>(target)->append(static_cast<const char*>(data), qsizetype(size));
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                       }};
    heif_context_write(context, &writer, &bytes);
    heif_image_handle_release(handle);
    heif_image_release(picture);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return bytes;
}

// A TIFF file of Image, followed by a reduced version of each size in Reduced.
QString MakeTiff(const QString& path, const QImage& image, const std::vector<QSize>& reduced = {})
{
    const QString made = PhotoTiff(path, image, 0, reduced);
    EXPECT_FALSE(made.isEmpty());
    return made;
}

// Limits only the box; the other options keep their defaults, colour conversion among them.
TLoadOptions ForBox(int width, int height)
{
    TLoadOptions options;
    options.BoxWidth = width;
    options.BoxHeight = height;
    return options;
}

// A half-transparent version of a gradient: alpha runs from 0 (left) to 255.
QImage WithAlpha(const QImage& image)
{
    // ARGB32 keeps colour and alpha apart. In a premultiplied format the colours of the fully
    // transparent column would be lost.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = result.pixel(x, y);
            // At width 32, column 0 gets 0, column 16 gets 16 * 255 / 31 = 131 and column 31 gets
            // 255. The max keeps a picture one pixel wide from dividing by zero.
            result.setPixel(x, y, qRgba(qRed(p), qGreen(p), qBlue(p), x * 255 / std::max(1, result.width() - 1)));
        }
    return result;
}

// Mean absolute difference per channel over the colour channels.
double MeanError(const QImage& a, const QImage& b)
{
    EXPECT_EQ(a.size(), b.size());
    // Pictures of different sizes would be read out of bounds below. The returned value lies above
    // the limit of each caller, so their own check fails as well.
    if (a.size() != b.size())
        return 1e9;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // The 3.0 spreads the sum over three channels and makes the division a floating one: a picture
    // off by 3 in red alone scores 1. Alpha is left out.
    return sum / (3.0 * a.width() * a.height());
}

// One format under test. A maxError of 0 asks for the exact pixels back and is given to the
// lossless codings only; make writes the picture to the path and returns the path of the file.
struct Sample {
    const char* name;
    ImageKind kind;
    double maxError;  // mean per channel, 0 to 255
    std::function<QString(const QString& path, const QImage&)> make;
};

std::vector<Sample> Samples()
{
    // Turns an encoder that returns bytes into a maker that writes a file. The encoder is captured
    // by value because the inner lambda outlives this call. MakeTiff writes its file itself and
    // does without it.
    auto bytesTo = [](auto encode) {
        return [encode](const QString& path, const QImage& image) { return WriteFile(path, encode(image)); };
    };
    return {
        {"lossy.webp", ikWebp, 6, bytesTo([](const QImage& i) { return EncodeWebp(i, {90, false}); })},
        {"lossless.webp", ikWebp, 0, bytesTo([](const QImage& i) { return EncodeWebp(i, {50, true}); })},
        {"photo.avif", ikAvif, 6, bytesTo([](const QImage& i) { return EncodeAvif(i, {90, 8, {}}); })},
        {"photo.heic", ikHeif, 6, bytesTo([](const QImage& i) { return EncodeHeic(i); })},
        {"scan.tif", ikTiff, 0, [](const QString& path, const QImage& i) { return MakeTiff(path, i); }},
    };
}

// A GIF animation of 8 x 8 frames, each filled with one colour of a
// four-colour palette, shown for the given delays (1/100 s).
QString MakeAnimatedGif(const QString& path, const std::vector<int>& delays)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    EXPECT_NE(gif, nullptr);
    const GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifPutScreenDesc(gif, 8, 8, 2, 0, map);
    for (std::size_t i = 0; i < delays.size(); ++i) {
        // A graphics control block applies to the image that follows it, so it is written before
        // each image descriptor; after it, the delay would belong to the next frame.
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, delays[i], NO_TRANSPARENT_COLOR};
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&gcb, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension);
        EGifPutImageDesc(gif, 0, 0, 8, 8, false, nullptr);
        // The palette index follows the frame number and wraps after four: frame 0 is red, 1
        // green, 2 blue, 3 white, 4 red again.
        std::vector<GifPixelType> row(8, GifPixelType(i % 4));
        for (int y = 0; y < 8; ++y)
            EGifPutLine(gif, row.data(), 8);
    }
    EGifCloseFile(gif, &error);
    // The map was allocated here, and closing the file does not release it.
    GifFreeMapObject(map);
    return path;
}

}  // namespace

TEST(TodayFormats, DetectedByContentNotName)
{
    TempDir dir;
    // Most names contradict their bytes, so going by the extension would fail. The lengths are
    // given because the data holds zero bytes, and the literals are split after \x18 since the f
    // of ftyp would otherwise be read as another hex digit. Cases g and h share the general brand
    // mif1: only a compatible brand avif, as in g, makes the file AVIF.
    const struct {
        const char* name;
        QByteArray bytes;
        ImageKind kind;
    } cases[] = {
        {"a.jpg", QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), ikWebp},
        {"b.webp", QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16), ikUnknown},
        {"c.png", QByteArray("II*\0\x08\0\0\0", 8), ikTiff},
        {"d", QByteArray("MM\0*\0\0\0\x08", 8), ikTiff},
        {"e.heic", QByteArray("\0\0\0\x18" "ftypavif\0\0\0\0mif1miaf", 24), ikAvif},
        {"f.avif", QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24), ikHeif},
        {"g", QByteArray("\0\0\0\x18" "ftypmif1\0\0\0\0miafavif", 24), ikAvif},
        {"h", QByteArray("\0\0\0\x14" "ftypmif1\0\0\0\0miaf", 20), ikHeif},
        {"i.mp4", QByteArray("\0\0\0\x18" "ftypmp42\0\0\0\0isommp42", 24), ikUnknown},
        {"j", QByteArray("RIFF", 4), ikUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetectImageKind(WriteFile(dir.Path(c.name), c.bytes)), c.kind);
    }
    // None of these files has been written, so the class has to come from the extension alone, in
    // upper or lower case.
    for (const char* name : {"x.webp", "x.AVIF", "x.heic", "x.heif", "x.tif", "x.TIFF"})
        EXPECT_NE(CreatePictureForFile(QString::fromLatin1(name)), nullptr) << name;
}

TEST(TodayFormats, SamplesDecodeToTheirPicture)
{
    TempDir dir;
    const QImage source = Gradient(64, 48);
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.name);
        const QString path = s.make(dir.Path(s.name), source);
        // Stops the test on a wrong kind, since the picture class created next depends on it.
        ASSERT_EQ(DetectImageKind(path), s.kind);
        auto picture = CreatePicture(DetectImageKind(path));
        picture->LoadFromFile(path);
        TBitmap bitmap;
        // Assigning to a bitmap gives one image type to compare, whatever class decoded the file.
        bitmap.Assign(picture.get());
        EXPECT_LE(MeanError(bitmap.Image(), source), s.maxError);
    }
}

TEST(TodayFormats, DamagedSamplesFailCleanly)
{
    TempDir dir;
    const QImage source = Gradient(96, 64);
    for (const Sample& s : Samples()) {
        const QByteArray good = ReadBytes(s.make(dir.Path(s.name), source));
        // The first 12 bytes stay intact, which for WebP and HEIF hold the signature and brand, so
        // the reader gets past recognition and meets the damage in the structure behind it.
        QByteArray corrupt = good;
        // The structure after the first 12 bytes (chunk, box or directory headers) overwritten.
        for (qsizetype i = 12; i < std::min<qsizetype>(corrupt.size(), 64); ++i)
            corrupt[i] = char(0xFF - i);
        QByteArray tail = good;
        tail.replace(good.size() / 2, good.size() / 2, QByteArray(good.size() - good.size() / 2, '\x5A'));
        const struct {
            const char* how;
            QByteArray bytes;
        } damages[] = {{"header only", good.left(16)},
                       {"half", good.left(good.size() / 2)},
                       {"all but 10 bytes", good.left(good.size() - 10)},
                       {"corrupt headers", corrupt}};
        for (const auto& d : damages) {
            SCOPED_TRACE(std::string(s.name) + ", " + d.how);
            const QString path = WriteFile(dir.Path("bad-" + QString::fromLatin1(s.name)), d.bytes);
            // The class comes from the sample's known kind and not from detection, so the decoder
            // itself is put to the test even if the damage were to hide the format.
            auto picture = CreatePicture(s.kind);
            // Passes only for EReadError or a class derived from it. Another exception fails, and
            // so does a load that returns normally with part of a picture.
            EXPECT_THROW(picture->LoadFromFile(path), EReadError);
        }
    }
}

// Sets a box on the picture itself and checks three things: the size decoded, the full size still
// reported, and that the reduced pixels show the same picture.
TEST(TodayFormats, ReducedDecodingStillCoversTheBox)
{
    TempDir dir;
    const QImage source = Gradient(400, 300);
    const QString webp = WriteFile(dir.Path("a.webp"), EncodeWebp(source, {80, false}));
    const QString heic = WriteFile(dir.Path("b.heic"), EncodeHeic(source, {.ThumbWidth = 160}));
    const QString tiff = MakeTiff(dir.Path("c.tif"), source, {{200, 150}, {100, 75}, {50, 38}});
    // The reduction follows the side that needs more pixels. For WebP in 100 x 50 the sides allow
    // 400 / 100 = 4 and 300 / 50 = 6; the smaller, 4, gives 100 x 75, while 6 would leave the
    // width at 67. For TIFF in 201 x 20 the 200 wide page is one column short, so the full page is
    // used.
    const struct {
        QString path;
        int boxWidth, boxHeight;
        QSize decoded;
    } cases[] = {
        {webp, 100, 50, {100, 75}},   // both sides reach the box
        {webp, 0, 0, {400, 300}},     // no box: the whole picture
        {webp, 800, 600, {400, 300}},  // never enlarged
        {heic, 128, 96, {160, 120}},  // the stored thumbnail covers the box
        {heic, 200, 96, {400, 300}},  // it is too narrow
        {tiff, 90, 60, {100, 75}},    // the smallest reduced page that covers
        {tiff, 201, 20, {400, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 in %2 x %3").arg(c.path).arg(c.boxWidth).arg(c.boxHeight).toStdString());
        auto picture = CreatePicture(DetectImageKind(c.path));
        auto* boxed = dynamic_cast<TBoxDecodedPicture*>(picture.get());
        ASSERT_NE(boxed, nullptr);
        // The box has to be set before loading, because the load decides from it how much to
        // decode.
        boxed->BoxWidth = c.boxWidth;
        boxed->BoxHeight = c.boxHeight;
        boxed->LoadFromFile(c.path);
        EXPECT_EQ(QSize(boxed->Width(), boxed->Height()), c.decoded);
        // The size of the picture in the file, whatever was decoded: a caller can still tell the
        // true dimensions after a reduced load.
        EXPECT_EQ(boxed->FullSize(), QSize(400, 300));
        TBitmap shown;
        shown.Assign(boxed);
        // The reference is Qt's own smooth scaling, a different filter from the decoders' and free
        // of coding loss, so only a near match can be asked for.
        EXPECT_LE(MeanError(shown.Image(), source.scaled(c.decoded, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
                  12);
    }
}

TEST(TodayFormats, AlphaKeptOrLaidOverWhite)
{
    TempDir dir;
    // Over 32 columns alpha runs from 0 in column 0 to 255 in column 31, the two columns read
    // below.
    const QImage source = WithAlpha(Gradient(32, 16));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"a.webp", EncodeWebp(source, {100, true})}, {"b.avif", EncodeAvif(source, {95, 8, {}})}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile(dir.Path(c.name), c.bytes);
        for (const bool keep : {true, false}) {
            auto picture = CreatePicture(DetectImageKind(path));
            auto* boxed = dynamic_cast<TBoxDecodedPicture*>(picture.get());
            boxed->KeepAlpha = keep;
            boxed->LoadFromFile(path);
            // Holds in both rounds: HasAlpha tells of the file, while the decoded image has an
            // alpha channel only when it was asked to keep one.
            EXPECT_TRUE(boxed->HasAlpha());
            const QImage& image = boxed->Image();
            EXPECT_EQ(image.hasAlphaChannel(), keep);
            // The left column is fully transparent: white once laid over white.
            const QRgb left = image.pixel(0, 8);
            if (keep)
                EXPECT_LE(qAlpha(left), 3);
            else
                EXPECT_GE(qGray(left), 240);
            // The opaque edge. Once laid over white the image has no alpha channel and pixel()
            // reports 255, so this check bites only when alpha is kept. The few steps of slack are
            // for the lossy AVIF.
            EXPECT_GE(qAlpha(image.pixel(31, 8)), 250);
        }
    }
}

TEST(TodayFormats, AnimatedGifToWebpKeepsFramesAndTiming)
{
    TempDir dir;
    const QString gif = MakeAnimatedGif(dir.Path("anim.gif"), {10, 25, 50});
    TSaveOptions options;
    // Lossless, so that the last check can ask for exact red.
    options.WebpLossless = true;
    ConvertImage(gif, dir.Path("anim.webp"), ikWebp, &options);
    const QByteArray bytes = ReadBytes(dir.Path("anim.webp"));
    // WebPData only points at the bytes and the demuxer reads through it, so the array has to stay
    // alive and unchanged until WebPDemuxDelete.
    const WebPData data{reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
    WebPDemuxer* demux = WebPDemux(&data);
    ASSERT_NE(demux, nullptr);
    EXPECT_EQ(WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT), 3u);
    // GIF counts delays in hundredths of a second and WebP in milliseconds: 10, 25 and 50 become
    // 100, 250 and 500.
    const int durations[] = {100, 250, 500};
    WebPIterator frame;
    // The demuxer numbers frames from 1; asking for frame 0 would give the last one.
    ASSERT_TRUE(WebPDemuxGetFrame(demux, 1, &frame));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frame.duration, durations[i]);
        // True as long as there was a further frame to move to: after frames 1 and 2, but not
        // after frame 3.
        const bool more = WebPDemuxNextFrame(&frame);
        EXPECT_EQ(more, i < 2);
    }
    // The iterator belongs to the demuxer and is released first.
    WebPDemuxReleaseIterator(&frame);
    WebPDemuxDelete(demux);
    // Everything else sees the first frame.
    auto picture = CreatePicture(DetectImageKind(dir.Path("anim.webp")));
    picture->LoadFromFile(dir.Path("anim.webp"));
    TBitmap first;
    first.Assign(picture.get());
    EXPECT_EQ(first.Image().pixel(4, 4), qRgb(255, 0, 0));
}

// Covers two things the loading path does beyond decoding: applying the stored turn, and
// converting wide-gamut colours to sRGB unless told to leave them.
TEST(TodayFormats, LoadingPathTurnsHeifAndConvertsItsColours)
{
    TempDir dir;
    const QImage source = Gradient(40, 20);
    const QString turned =
        WriteFile(dir.Path("turned.heic"), EncodeHeic(source, {.Orientation = heif_orientation_rotate_90_cw}));
    TLoadOptions options;
    const TLoadedPicture upright = LoadPictureForBox(turned, options);
    EXPECT_EQ(upright.Kind, ikHeif);
    // The full size is given as the picture is seen, with the sides of the stored 40 x 20 swapped.
    EXPECT_EQ(upright.FullSize, QSize(20, 40));
    // Qt's y axis points down, so a positive angle turns clockwise, as the orientation stored in
    // the file does.
    const QImage expected = source.transformed(QTransform().rotate(90));
    EXPECT_LE(MeanError(upright.Picture->Image().convertToFormat(QImage::Format_RGB32), expected), 8);

    QImage rose(16, 16, QImage::Format_RGB32);
    // A muted red leaves room above 200. Pure red would already be at 255, and the conversion
    // could not be seen in that channel.
    rose.fill(qRgb(200, 100, 100));
    const QString p3 = WriteFile(dir.Path("p3.avif"),
                                 EncodeHeic(rose, {.DisplayP3 = true, .Coding = heif_compression_AV1}));
    EXPECT_EQ(DetectImageKind(p3), ikAvif);
    // pixel() returns a value, so nothing refers to the loaded picture once this statement ends
    // and the temporary is gone.
    const QRgb converted = LoadPictureForBox(p3, options).Picture->Image().pixel(8, 8);
    // Changed only after the converting load above; the two loads differ in nothing else.
    options.ConvertToSrgb = false;
    const TLoadedPicture kept = LoadPictureForBox(p3, options);
    const QRgb raw = kept.Picture->Image().pixel(8, 8);
    EXPECT_NEAR(qRed(raw), 200, 6);
    // Display P3's red is wider than sRGB's: the same numbers mean a redder colour.
    EXPECT_GT(qRed(converted), qRed(raw) + 8);
    // The file carries only the colour codes and no ICC profile, so the loader has to supply a
    // profile that describes them.
    EXPECT_FALSE(kept.Metadata.IccProfile.isEmpty()) << "handed over for embedding instead";
}

namespace {
// A CMYK output profile that gives pure red whatever the inks: whether a
// reader went through the profile or mixed the inks plainly shows at once.
QByteArray AllRedCmykProfile()
{
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    // Lab of sRGB red, encoded on 16 bits, at every corner of the ink cube.
    std::vector<cmsUInt16Number> table;
    // Two grid points for each of four inks make 2^4 = 16 corners with three values each. L runs
    // from 0 to 100 over 65535, and a and b are shifted by 128 and multiplied by 257, which gives
    // 34864, 53481 and 50166. As the corners are all equal, interpolating between them gives the
    // same colour for any mix of inks.
    for (int corner = 0; corner < 16; ++corner)
        table.insert(table.end(), {cmsUInt16Number(53.2 * 65535 / 100), cmsUInt16Number((80.1 + 128) * 257),
                                   cmsUInt16Number((67.2 + 128) * 257)});
    // A curves, the table, B curves: the form a v4 lookup table takes.
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 4, 3);
    // A null curve list makes identity curves, so the table alone sets the result.
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 4, 3, table.data()));
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    // AToB0 leads from the inks to Lab, the direction a reader of CMYK pixels needs. The tag keeps
    // its own copy, so the pipeline is freed right after.
    cmsWriteTag(profile, cmsSigAToB0Tag, lut);
    cmsPipelineFree(lut);
    cmsUInt32Number size = 0;
    // Called twice: with no buffer it only reports the size needed, and then it fills an array of
    // that size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// An 8-bit CMYK TIFF of one ink colour, with Profile embedded when given.
QString CmykTiff(const QString& path, const uchar (&inks)[4], const QByteArray& profile)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 8);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 4);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    // Separated means inks: 0 is bare paper and 255 full ink, the reverse of RGB.
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4);
    // With an empty profile the tag is left out altogether, which is a different case for the
    // reader from a tag that holds rubbish.
    if (!profile.isEmpty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
    for (uint32_t y = 0; y < 4; ++y) {
        uchar row[8 * 4];
        for (int x = 0; x < 8; ++x)
            std::copy(inks, inks + 4, row + 4 * x);
        TIFFWriteScanline(tiff, row, y, 0);
    }
    // Closing writes the directory with the tags; before that the file cannot be read.
    TIFFClose(tiff);
    return path;
}
}  // namespace

// A CMYK TIFF's colours come from its profile, as a CMYK JPEG's do; without
// a usable one, the inks are mixed plainly.
TEST(TodayFormats, CmykTiffGoesThroughItsProfile)
{
    TempDir dir;
    // Full cyan mixed plainly is (0, 255, 255), the opposite of the profile's red in each channel,
    // so a tolerance of 12 cannot confuse the two paths.
    const uchar cyan[4] = {255, 0, 0, 0};
    const struct {
        const char* Name;
        QByteArray Profile;
        QRgb Expected;
    } cases[] = {
        {"all-red profile", AllRedCmykProfile(), qRgb(255, 0, 0)},
        {"no profile", {}, qRgb(0, 255, 255)},
        {"unusable profile", QByteArray("not a profile at all"), qRgb(0, 255, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = CmykTiff(dir.Path(QString(c.Name) + ".tif"), cyan, c.Profile);
        const QRgb pixel = LoadPictureForBox(path, TLoadOptions()).Picture->Image().pixel(3, 2);
        EXPECT_NEAR(qRed(pixel), qRed(c.Expected), 12);
        EXPECT_NEAR(qGreen(pixel), qGreen(c.Expected), 12);
        EXPECT_NEAR(qBlue(pixel), qBlue(c.Expected), 12);
    }
}

// libheif hands out the colour record before it refuses an unknown primaries
// code: the picture reads as sRGB and the record is freed (the sanitizer run
// reports it otherwise).
TEST(TodayFormats, UnknownColourPrimariesReadAsSrgb)
{
    TempDir dir;
    QImage rose(16, 16, QImage::Format_RGB32);
    rose.fill(qRgb(200, 100, 100));
    // Made as Display P3 so that the file holds a colour record to alter.
    QByteArray bytes = EncodeHeic(rose, {.DisplayP3 = true, .Coding = heif_compression_AV1});
    const qsizetype colour = bytes.indexOf("colrnclx");
    // indexOf gives -1 when the record is absent, and the writes below would then land in
    // unrelated bytes near the start of the file.
    ASSERT_GE(colour, 0);
    // The primaries follow the eight letters of colrnclx as a big-endian 16 bit number: 0x0280 is
    // 640. The length stays the same, so the sizes and offsets elsewhere in the file remain right.
    bytes[colour + 8] = '\x02', bytes[colour + 9] = '\x80';  // primaries 640: no such code
    const QString path = WriteFile(dir.Path("odd.avif"), bytes);
    for (const int box : {0, 4}) {  // whole, and shrunk from the decoder's planes
        SCOPED_TRACE(box);
        TLoadOptions options;
        options.ReadMetadata = true;
        options.BoxWidth = options.BoxHeight = box;
        const TLoadedPicture loaded = LoadPictureForBox(path, options);
        const QImage& image = loaded.Picture->Image();
        // The centre is taken from the decoded size, as the box may have made the picture smaller.
        // About 200 shows that no conversion took place; read as P3 it would be near 215.
        EXPECT_NEAR(qRed(image.pixel(image.width() / 2, image.height() / 2)), 200, 6);
        // Metadata was asked for, so an empty profile means that none was made up for the unknown
        // code.
        EXPECT_TRUE(loaded.Metadata.IccProfile.isEmpty());
    }
}

TEST(TodayFormats, LoadingPathDecodesOnlyWhatTheBoxNeeds)
{
    TempDir dir;
    const QImage source = Gradient(400, 300);
    const QString paths[] = {WriteFile(dir.Path("a.webp"), EncodeWebp(source, {80, false})),
                             WriteFile(dir.Path("b.heic"), EncodeHeic(source, {.ThumbWidth = 160})),
                             MakeTiff(dir.Path("c.tif"), source, {{200, 150}})};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        // The HEIF thumbnail of 160 x 120 and the TIFF page of 200 x 150 both cover this box, so
        // the full picture need not be decoded.
        const TLoadedPicture loaded = LoadPictureForBox(path, ForBox(128, 96));
        EXPECT_EQ(loaded.FullSize, QSize(400, 300));
        EXPECT_LT(loaded.Picture->Width(), 400);
        EXPECT_GE(loaded.Picture->Width(), 128);
        EXPECT_GE(loaded.Picture->Height(), 96);
    }
    // Without a thumbnail, a HEIF picture is averaged down to within twice the
    // box (by 4 here, the last column of blocks narrower) in the right colours,
    // from AV1 and HEVC alike.
    const QImage wide = Gradient(403, 300);
    // Only the first 400 columns are scaled, so each expected pixel stands for one 4 x 4 block.
    // Scaling all 403 would shift the columns against the blocks, and the narrow last one is cut
    // from the comparison too.
    const QImage expected = wide.copy(0, 0, 400, 300).scaled(100, 75, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString shrunkPaths[] = {WriteFile(dir.Path("d.avif"), EncodeAvif(wide, {90, 8, {}})),
                                   WriteFile(dir.Path("e.heic"), EncodeHeic(wide))};
    for (const QString& path : shrunkPaths) {
        SCOPED_TRACE(path.toStdString());
        const TLoadedPicture shrunk = LoadPictureForBox(path, ForBox(40, 30));
        EXPECT_EQ(shrunk.FullSize, QSize(403, 300));
        ASSERT_EQ(shrunk.Picture->Image().size(), QSize(101, 75));
        EXPECT_LE(MeanError(shrunk.Picture->Image().convertToFormat(QImage::Format_RGB32).copy(0, 0, 100, 75), expected),
                  4);
    }
}

// Runs the batch tool once for each pair of mode and format, 18 runs over the same four sources,
// and reads each result back through the loading path.
TEST(TodayFormats, EveryBatchModeWritesEveryFormatFromEachNewSource)
{
    TempDir dir;
    const QImage source = Gradient(96, 72);
    // The base names differ because outputs keep the base name and change the extension; two
    // sources called a would write the same file.
    const QStringList sources = {
        WriteFile(dir.Path("a.webp"), EncodeWebp(WithAlpha(source), {90, true})),
        WriteFile(dir.Path("b.avif"), EncodeAvif(source, {80, 9, {}})),
        WriteFile(dir.Path("c.heic"), EncodeHeic(source)),
        MakeTiff(dir.Path("d.tif"), source),
    };
    const struct {
        const char* name;
        ImageKind kind;
    } formats[] = {{"jpg", ikJpeg}, {"gif", ikGif}, {"png", ikPng}, {"bmp", ikBmp}, {"webp", ikWebp}, {"avif", ikAvif}};
    const struct {
        const char* mode;
        const char* prefix;
        // The sources are 96 x 72, so the box of 48 x 36 given to each run halves them exactly.
        // Convert is given the box as well and has to leave the size alone.
        QSize size;
    } modes[] = {{"thumbs", "TN-", {48, 36}}, {"convert", "", {96, 72}}, {"resize", "", {48, 36}}};
    for (const auto& m : modes)
        for (const auto& f : formats) {
            SCOPED_TRACE(std::string(m.mode) + " to " + f.name);
            const QString out = dir.Path(QStringLiteral("%1-%2").arg(m.mode, f.name));
            QProcess tool;
            tool.start(QStringLiteral(VIGNAR_BATCH_TOOL), QStringList{m.mode, "--format", f.name, "--size", "48x36"}
                                                               + sources + QStringList{"-o", out});
            ASSERT_TRUE(tool.waitForFinished(60000));
            EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
            for (const QString& input : sources) {
                // For a.webp in mode thumbs to jpg this is TN-a.jpg in the folder thumbs-jpg.
                const QString written = QStringLiteral("%1/%2%3.%4")
                                            .arg(out, QLatin1String(m.prefix), QFileInfo(input).completeBaseName(),
                                                 QLatin1String(f.name));
                SCOPED_TRACE(written.toStdString());
                // Checks the content, as a file written in the wrong format would still carry the
                // right extension.
                ASSERT_EQ(DetectImageKind(written), f.kind);
                const TLoadedPicture loaded = LoadPictureForBox(written, TLoadOptions());
                EXPECT_EQ(loaded.FullSize, m.size);
            }
        }
}

// Follows a profile by two routes, handed straight to the encoders and carried through
// ConvertImage. The swapped primaries make it plain whether a reader applied it: green if so, red
// if not.
TEST(TodayFormats, ColourProfilesReadAndWritten)
{
    TempDir dir;
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    const QByteArray profile = SwappedPrimariesProfile();  // stored red is sRGB green
    const QString png = PhotoPng(dir.Path("swapped.png"), red, 0, profile);
    TLoadOptions keep;
    // Goes together with KeepProfile below. Converting the pixels while still embedding the
    // profile would have a reader convert the colours a second time.
    keep.ConvertToSrgb = false;
    TSaveOptions keepProfile;
    keepProfile.KeepProfile = true;
    ConvertImage(png, dir.Path("kept.webp"), ikWebp, &keepProfile, keep);
    ConvertImage(png, dir.Path("kept.avif"), ikAvif, &keepProfile, keep);
    TPictureMetadata embedded;
    embedded.IccProfile = profile;
    const QString files[] = {WriteFile(dir.Path("a.webp"), EncodeWebp(red, {100, true}, embedded)),
                             WriteFile(dir.Path("b.avif"), EncodeAvif(red, {90, 8, {}}, embedded)),
                             dir.Path("kept.webp"), dir.Path("kept.avif")};
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        // Default options convert, so stored red comes out as green.
        const QColor shown = LoadPictureForBox(path, TLoadOptions()).Picture->Image().pixelColor(8, 8);
        EXPECT_LE(ColourDistance(shown, QColor(0, 255, 0)), 40);
        const TLoadedPicture stored = LoadPictureForBox(path, keep);
        EXPECT_LE(ColourDistance(stored.Picture->Image().pixelColor(8, 8), QColor(255, 0, 0)), 40);
        // The profile has to come back byte for byte, not merely have the same effect.
        EXPECT_EQ(stored.Metadata.IccProfile, profile);
    }
}

TEST(TodayFormats, YCbCrBlocksAverageThenTurnRgbByTheirMatrix)
{
    // Reference colours of each coding, one per 4:2:0 picture of 3 x 3 luma
    // samples: factor 2 gives 2 x 2 pixels, the right and bottom ones from
    // narrower blocks, all of the one colour.
    struct Case {
        const char* name;
        // The matrix code as colour records in video and HEIF files number it: 1 is BT.709, 2
        // unspecified, 6 BT.601, 9 BT.2020.
        int matrix;
        bool fullRange;
        // Worked out from each matrix. Limited range puts luma on 16 to 235 and chroma on 16 to
        // 240, so BT.709 red has y = 16 + 219 * 0.2126 = 63. Full range uses 0 to 255, so BT.601
        // red has y = 0.299 * 255 = 76.
        uint8_t y, cb, cr;
        QRgb expected;
    } cases[] = {
        {"limited black", 1, false, 16, 128, 128, qRgb(0, 0, 0)},
        {"limited white", 6, false, 235, 128, 128, qRgb(255, 255, 255)},
        {"full white", 6, true, 255, 128, 128, qRgb(255, 255, 255)},
        {"BT.709 limited red", 1, false, 63, 102, 240, qRgb(255, 0, 0)},
        {"BT.601 full red", 6, true, 76, 85, 255, qRgb(255, 0, 0)},
        {"BT.2020 limited green", 9, false, 165, 47, 25, qRgb(0, 255, 0)},
        {"unspecified reads as BT.601", 2, true, 29, 255, 107, qRgb(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint8_t luma[9] = {c.y, c.y, c.y, c.y, c.y, c.y, c.y, c.y, c.y};
        const uint8_t cb[4] = {c.cb, c.cb, c.cb, c.cb}, cr[4] = {c.cr, c.cr, c.cr, c.cr};
        // The numbers after the planes start with the row lengths, 3 for luma and 2 for chroma,
        // and the picture size, 3 x 3. Chroma rounds up to 2 x 2, so the odd last row and column
        // have samples of their own.
        TYCbCrPlanes planes{luma, cb, cr, 3, 2, 3, 3, 1, 1};
        TYCbCrMatrix matrix;
        // The matrix may be used only after a true result, hence the ASSERT.
        ASSERT_TRUE(YCbCrMatrixOf(c.matrix, c.fullRange, matrix));
        const QImage rgb = ShrunkYCbCr(planes, matrix, 2);
        ASSERT_EQ(rgb.size(), QSize(2, 2));
        for (const QPoint at : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
            EXPECT_LE(ColourDistance(rgb.pixelColor(at), QColor(c.expected)), 2) << at.x() << "," << at.y();
    }
    TYCbCrMatrix matrix;
    EXPECT_FALSE(YCbCrMatrixOf(0, true, matrix)) << "RGB coded as is: left to libheif";

    // Block sums: a 4 x 2 luma picture, grey, whose left block is dark and right block light.
    const uint8_t luma[8] = {0, 20, 200, 220, 40, 60, 240, 255};
    const uint8_t neutral[2] = {128, 128};
    // Neutral chroma leaves luma as grey. A default matrix is full range, since 30 stays 30;
    // limited range would stretch it.
    const QImage grey = ShrunkYCbCr({luma, neutral, neutral, 4, 2, 4, 2, 1, 1}, TYCbCrMatrix(), 2);
    EXPECT_EQ(grey.pixel(0, 0), qRgb(30, 30, 30));
    EXPECT_EQ(grey.pixel(1, 0), qRgb(229, 229, 229));
}

// What the AV1 encoder is handed: BT.601 luma for each pixel, and the chroma
// of each 2 x 2 block's mean colour, not of one of its pixels (a red and blue
// checkerboard is purple, not red); an odd last row and column are blocks of
// their own pixels. Turned back by the decoder's own block averaging, each
// block is its mean colour again.
TEST(TodayFormats, YCbCrSplitAveragesChromaOverEachBlock)
{
    QImage picture(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0));
    // The checkerboard would put red here. Green makes the corner block, which holds this pixel
    // alone, differ from its neighbours.
    picture.setPixel(4, 2, qRgb(0, 255, 0));
    // Chroma rounds up: 5 x 3 pixels make 3 x 2 blocks, hence 6 samples of each.
    uint8_t luma[15], cb[6], cr[6];
    SplitYCbCr420(picture, {luma, cb, cr, 5, 3, 3});
    const auto lumaOf = [](QRgb c) { return int(std::lround(0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c))); };
    for (int i = 0; i < 15; ++i)
        EXPECT_NEAR(luma[i], lumaOf(picture.pixel(i % 5, i / 5)), 1) << i;
    // Block means: purple (127.5, 0, 127.5); the last column's first block red
    // and blue, half each; its last block the green pixel alone.
    const auto cbOf = [](double r, double g, double b) { return int(std::lround(128 - 0.168736 * r - 0.331264 * g + 0.5 * b)); };
    const auto crOf = [](double r, double g, double b) { return int(std::lround(128 + 0.5 * r - 0.418688 * g - 0.081312 * b)); };
    EXPECT_NEAR(cb[0], cbOf(127.5, 0, 127.5), 1);
    EXPECT_NEAR(cr[0], crOf(127.5, 0, 127.5), 1);
    // Index 2 is the third block of the first row: column 4 only, with red above blue. Index 5 is
    // the one below it, the green corner.
    EXPECT_NEAR(cb[2], cbOf(127.5, 0, 127.5), 1);
    EXPECT_NEAR(cb[5], cbOf(0, 255, 0), 1);
    EXPECT_NEAR(cr[5], crOf(0, 255, 0), 1);

    QImage photo(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            photo.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    std::vector<uint8_t> y(64 * 48), u(32 * 24), v(32 * 24);
    SplitYCbCr420(photo, {y.data(), u.data(), v.data(), 64, 32, 32});
    // The default matrix has to be the inverse of what SplitYCbCr420 applies. The conversion is
    // linear, so the mean luma of a block with its shared chroma turns back into the block's mean
    // colour, apart from rounding.
    const QImage back = ShrunkYCbCr({y.data(), u.data(), v.data(), 64, 32, 64, 48, 1, 1}, TYCbCrMatrix(), 2);
    int worst = 0;
    for (int by = 0; by < 24; ++by)
        for (int bx = 0; bx < 32; ++bx) {
            int r = 0, g = 0, b = 0;
            for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                const QRgb c = photo.pixel(bx * 2 + d.x(), by * 2 + d.y());
                r += qRed(c), g += qGreen(c), b += qBlue(c);
            }
            // The integer division drops up to 3/4 from each mean, which is part of the tolerance
            // of 3 below.
            worst = std::max(worst, ColourDistance(back.pixelColor(bx, by), QColor(r / 4, g / 4, b / 4)));
        }
    EXPECT_LE(worst, 3);
}

// A picture handed over to its file (the gallery's last format of a width)
// writes what it would have saved, and a raster one lets go of its pixels.
TEST(TodayFormats, AHandedOverPictureWritesWhatItWouldSave)
{
    TempDir dir;
    TBitmap pixels;
    pixels.SetImage(Quadrants(96, 64));
    for (const ImageKind kind : {ikAvif, ikWebp, ikPng, ikJpeg}) {
        const auto picture = CreatePicture(kind);
        picture->Assign(&pixels);
        // Saved before the handover, because a raster picture has no pixels left to save
        // afterwards.
        const QByteArray saved = picture->SaveToBytes();
        const QString path = dir.Path(QStringLiteral("handed.%1").arg(int(kind)));
        picture->SaveToFileAndEmpty(path);
        SCOPED_TRACE(picture->ClassName());
        EXPECT_EQ(ReadBytes(path), saved);
        // The JPEG picture is the exception and still holds its content after the handover; the
        // other three end up empty.
        EXPECT_EQ(picture->Empty(), kind != ikJpeg);
    }
    // All four pictures were assigned from this one bitmap, so emptying them must not reach back
    // into the source.
    EXPECT_FALSE(pixels.Empty()) << "the pixels given stay with their holder";
}
