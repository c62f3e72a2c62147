// The eighth-size JPEG decoder gives libjpeg's own pixels for the kinds it
// takes, leaves every other kind and every damaged file to libjpeg, and
// gives the file back where it found it.
#include "base/Errors.h"
#include "imaging/formats/JpegCodec.h"
#include "imaging/formats/JpegEighth.h"
#include "tests/TestUtil.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <jpeglib.h>

namespace {

struct Kind {
    const char* name;
    int components;  // 1 grey, 3 YCbCr
    int hSample, vSample;  // of luma; chroma is 1 x 1
    unsigned restartInterval;
    bool progressive;
};

struct JumpError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void Jump(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<JumpError*>(cinfo->err)->jump, 1);
}

// Gradients with noise over them: long codes and big values as in photos.
QImage Photo(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int noise = random.bounded(-60, 61);
            row[3 * x] = static_cast<uchar>(std::clamp(x * 255 / width + noise, 0, 255));
            row[3 * x + 1] = static_cast<uchar>(std::clamp(y * 255 / height - noise, 0, 255));
            row[3 * x + 2] = static_cast<uchar>(std::clamp((x ^ y) & 255, 0, 255));
        }
    }
    return image;
}

QByteArray Encode(const QImage& rgb, const Kind& kind, int quality = 92)
{
    jpeg_compress_struct c{};
    JumpError err{};
    c.err = jpeg_std_error(&err.pub);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(rgb.width());
    c.image_height = static_cast<JDIMENSION>(rgb.height());
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (kind.components == 1)
        jpeg_set_colorspace(&c, JCS_GRAYSCALE);
    c.comp_info[0].h_samp_factor = kind.hSample;
    c.comp_info[0].v_samp_factor = kind.vSample;
    c.restart_interval = kind.restartInterval;
    if (kind.progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<uchar*>(rgb.constScanLine(static_cast<int>(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    std::free(out);
    return bytes;
}

// Reads the header of Bytes with libjpeg and gives what Decode makes of it
// (a null image when libjpeg fails).
QImage AfterHeader(const QByteArray& bytes, const std::function<QImage(jpeg_decompress_struct&)>& decode)
{
    jpeg_decompress_struct d{};
    JumpError err{};
    d.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = Jump;
    jpeg_create_decompress(&d);
    QImage image;
    if (setjmp(err.jump) == 0) {
        jpeg_mem_src(&d, reinterpret_cast<const uchar*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&d, TRUE);
        image = decode(d);
    }
    jpeg_destroy_decompress(&d);
    return image;
}

// libjpeg's own eighth-size picture.
QImage LibjpegEighth(const QByteArray& bytes)
{
    return AfterHeader(bytes, [](jpeg_decompress_struct& d) {
        d.scale_num = 1;
        d.scale_denom = 8;
        d.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&d);
        QImage image(static_cast<int>(d.output_width), static_cast<int>(d.output_height), QImage::Format_BGR888);
        while (d.output_scanline < d.output_height) {
            JSAMPROW row = image.scanLine(static_cast<int>(d.output_scanline));
            jpeg_read_scanlines(&d, &row, 1);
        }
        jpeg_finish_decompress(&d);
        return image;
    });
}

// The fast decoder alone, from memory: null when it leaves the file to libjpeg.
QImage FastEighth(const QByteArray& bytes)
{
    return AfterHeader(bytes, [](jpeg_decompress_struct& d) { return DecodeJpegEighth(d, nullptr); });
}

QString WriteFile(TempDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.Path(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

}  // namespace

TEST(JpegEighth, GivesLibjpegsPixelsForTheKindsItTakes)
{
    const Kind kinds[] = {
        {"4:2:0", 3, 2, 2, 0, false},  {"4:2:2", 3, 2, 1, 0, false}, {"4:4:4", 3, 1, 1, 0, false},
        {"grey", 1, 1, 1, 0, false},
        {"4:2:0 restarts", 3, 2, 2, 7, false}, {"grey restarts", 1, 1, 1, 1, false},
    };
    const QSize sizes[] = {{1001, 667}, {17, 9}, {1, 1}, {64, 48}};
    for (const Kind& kind : kinds) {
        for (QSize size : sizes) {
            SCOPED_TRACE(testing::Message() << kind.name << " " << size.width() << "x" << size.height());
            const QByteArray bytes = Encode(Photo(size.width(), size.height(), 7), kind);
            const QImage expected = LibjpegEighth(bytes);
            ASSERT_FALSE(expected.isNull());
            EXPECT_EQ(FastEighth(bytes), expected);
            EXPECT_EQ(JpegDecode(bytes, 3), expected);
        }
    }
}

TEST(JpegEighth, LeavesOtherKindsAndDamagedDataToLibjpeg)
{
    const QImage photo = Photo(320, 240, 11);
    const Kind other[] = {{"4:4:0", 3, 1, 2, 0, false}, {"progressive", 3, 2, 2, 0, true}};
    for (const Kind& kind : other) {
        SCOPED_TRACE(kind.name);
        const QByteArray bytes = Encode(photo, kind);
        EXPECT_TRUE(FastEighth(bytes).isNull());
        EXPECT_EQ(JpegDecode(bytes, 3), LibjpegEighth(bytes));
    }

    const QByteArray sound = Encode(photo, {"restarts", 3, 2, 2, 4, false});
    const qsizetype scan = sound.indexOf("\xFF\xDA");
    QByteArray cut = sound.left(sound.size() * 2 / 3);
    QByteArray wrongRestart = sound;
    wrongRestart[wrongRestart.indexOf("\xFF\xD0", scan) + 1] = '\xD3';
    QByteArray badCode = sound;
    badCode.replace(scan + 40, 6, QByteArray("\xFF\x00\xFF\x00\xFF\x00", 6));  // ones no table holds
    struct { const char* name; QByteArray bytes; const char* error; } damaged[] = {
        {"cut", cut, "Error reading JPEG: the picture's data ends early"},
        {"restart out of order", wrongRestart, "Error reading JPEG: the picture's data is corrupt"},
        {"bad code", badCode, "Error reading JPEG: the picture's data is corrupt"},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        EXPECT_TRUE(FastEighth(d.bytes).isNull());
        try {
            JpegDecode(d.bytes, 3);
            ADD_FAILURE() << "decoded";
        } catch (const EDamagedPicture& e) {
            EXPECT_STREQ(e.what(), d.error);
        }
    }

    // A DC table with more codes of one length than it holds (six of two
    // bits): libjpeg refuses it when decoding starts.
    QByteArray badTable = sound;
    const qsizetype dht = badTable.indexOf("\xFF\xC4");
    ASSERT_EQ(badTable[dht + 4], '\x00');  // DC table 0: counts of lengths 1 to 16 follow
    badTable[dht + 6] = static_cast<char>(badTable[dht + 6] + badTable[dht + 7]);
    badTable[dht + 7] = 0;
    ASSERT_GT(badTable[dht + 6], 4);
    EXPECT_TRUE(FastEighth(badTable).isNull());
    EXPECT_THROW(JpegDecode(badTable, 3), EReadError);
}

TEST(JpegEighth, AFileLeftToLibjpegIsReadFromWhereTheFastDecoderStarted)
{
    // Bytes between the last block and the end marker: libjpeg reads past
    // them, the fast decoder gives up only after reading the whole file,
    // which is larger than the buffers on both sides.
    TempDir dir;
    QByteArray bytes = Encode(Photo(1600, 1200, 3), {"4:2:0", 3, 2, 2, 0, false}, 98);
    ASSERT_GT(bytes.size(), 600 * 1024);
    const QImage expected = LibjpegEighth(bytes);
    bytes.insert(bytes.size() - 2, QByteArray("\x12\x34\x56", 3));
    EXPECT_TRUE(FastEighth(bytes).isNull());
    EXPECT_EQ(JpegDecode(JpegSource{nullptr, WriteFile(dir, "extra.jpg", bytes)}, 3), expected);
}
