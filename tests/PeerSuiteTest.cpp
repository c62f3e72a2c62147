// Public image test suites (PngSuite, BMP Suite, GIF and JPEG collections):
// every test file must have the outcome its table gives: decoded at the
// listed size, refused with an image error, or either of the two, but never
// a crash or another kind of failure. The BMP and GIF suites' reference
// pixels are checked too. The suites live outside the repository; without
// them these tests are skipped.
#include "imaging/formats/BmpCodec.h"
#include "imaging/formats/JpegImage.h"
#include "imaging/formats/GifCodec.h"
#include "imaging/formats/PictureFactory.h"
#include "imaging/core/Picture.h"
#include "imaging/formats/PngCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTextStream>
#include <gtest/gtest.h>

#include <vector>

namespace {

const QString SuiteFolder = QStringLiteral(VIGNAR_PEER_SUITES);

struct Row {
    QString path;
    QString kind;
    QString outcome;  // ok, reject or either
    int width = 0;
    int height = 0;
    QString note;
};

// The "test" rows of expected.tsv: path, kind, outcome, width, height, role, ...
std::vector<Row> TestRows()
{
    std::vector<Row> rows;
    QFile file(SuiteFolder + QStringLiteral("/expected.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QStringList f = line.split(QLatin1Char('\t'));
        if (line.startsWith(QLatin1Char('#')) || f.size() < 8 || f[5] != QLatin1String("test"))
            continue;
        rows.push_back({f[0], f[1], f[2], f[3].toInt(), f[4].toInt(), f[7]});
    }
    return rows;
}

struct Outcome {
    bool decoded = false;
    int width = 0;
    int height = 0;
    QString error;
};

// Loads a file as the program does: kind from the first bytes, then the
// picture of that kind. JPEG pictures are decoded too, not just measured.
Outcome Load(const QString& path)
{
    std::unique_ptr<TPicture> picture = CreatePicture(DetectImageKind(path));
    if (!picture)
        return {false, 0, 0, QStringLiteral("unknown format")};
    if (auto* jpeg = dynamic_cast<TIJpeg*>(picture.get()))
        jpeg->DecodeOnLoad = true;
    try {
        picture->LoadFromFile(path);
    } catch (const EImageError& e) {
        return {false, 0, 0, e.Message()};
    }
    return {true, picture->Width(), picture->Height(), {}};
}

void Check(const Row& row)
{
    const Outcome got = Load(SuiteFolder + QLatin1Char('/') + row.path);
    if (row.outcome == QLatin1String("ok")) {
        EXPECT_TRUE(got.decoded) << got.error.toStdString();
        if (got.decoded) {
            EXPECT_EQ(got.width, row.width);
            EXPECT_EQ(got.height, row.height);
        }
    } else if (row.outcome == QLatin1String("reject")) {
        EXPECT_FALSE(got.decoded) << "decoded at " << got.width << " x " << got.height;
    }
    // "either": reaching this line without a crash or a foreign exception is the test.
}

class PeerSuite : public testing::TestWithParam<const char*> {};

bool SuitesPresent()
{
    return QFileInfo::exists(SuiteFolder + QStringLiteral("/expected.tsv"));
}

QByteArray ReadSuiteFile(const QString& path)
{
    QFile file(SuiteFolder + QLatin1Char('/') + path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) ^ b.pixel(x, y)) & 0xFFFFFF)
                return false;
    return true;
}

// The reference pictures a BMP Suite row names: "reference html/a.png or html/b.png".
QStringList BmpReferences(const QString& note)
{
    QStringList references;
    const QString start = QStringLiteral("reference ");
    const qsizetype at = note.indexOf(start);
    if (at < 0)
        return references;
    const QString list = note.mid(at + start.size()).section(QLatin1Char(';'), 0, 0);
    for (const QString& word : list.split(QLatin1Char(' ')))
        if (word.startsWith(QLatin1String("html/")))
            references << QStringLiteral("bmpsuite/") + word;
    return references;
}

// The first frame a pygif test expects, as raw 8-bit RGBA; empty when it
// lists no frames or gives the frame as a PNG.
QByteArray PygifFirstFrame(const QString& folder, const QString& test)
{
    QSettings conf(SuiteFolder + QLatin1Char('/') + folder + test + QStringLiteral(".conf"), QSettings::IniFormat);
    const QStringList frames = conf.value(QStringLiteral("config/frames")).toStringList();
    if (frames.isEmpty() || frames.first().trimmed().isEmpty())
        return {};
    const QString pixels = conf.value(frames.first().trimmed() + QStringLiteral("/pixels")).toString();
    return pixels.isEmpty() ? QByteArray() : ReadSuiteFile(folder + pixels);
}

}  // namespace

TEST_P(PeerSuite, EveryTestFileHasItsOutcome)
{
    if (!SuitesPresent())
        GTEST_SKIP() << "no peer suites at " << SuiteFolder.toStdString();
    int checked = 0;
    for (const Row& row : TestRows()) {
        if (row.kind != QLatin1String(GetParam()))
            continue;
        SCOPED_TRACE(row.path.toStdString() + " (" + row.outcome.toStdString() + ")");
        Check(row);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PeerSuite, testing::Values("bmp", "png", "gif", "unknown", "jpeg"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Every good BMP Suite file gives one of the suite's reference renderings,
// pixel for pixel.
TEST(PeerSuitePixels, BmpSuiteGoodFilesMatchTheirReferences)
{
    if (!SuitesPresent())
        GTEST_SKIP() << "no peer suites at " << SuiteFolder.toStdString();
    int checked = 0;
    for (const Row& row : TestRows()) {
        if (!row.path.startsWith(QLatin1String("bmpsuite/g/")))
            continue;
        SCOPED_TRACE(row.path.toStdString());
        const QImage image = DecodeBmp(ReadSuiteFile(row.path));
        const QStringList references = BmpReferences(row.note);
        ASSERT_FALSE(references.isEmpty());
        bool matched = false;
        for (const QString& reference : references)
            matched = matched || SamePixels(image, DecodePng(ReadSuiteFile(reference)));
        EXPECT_TRUE(matched) << "matches none of " << references.join(QLatin1Char(' ')).toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, 27);
}

// pygif's expected first frames, wherever that frame is the file's first
// image (we draw no more). Its transparent pixels are not compared.
TEST(PeerSuitePixels, PygifFirstFramesMatch)
{
    if (!SuitesPresent())
        GTEST_SKIP() << "no peer suites at " << SuiteFolder.toStdString();
    // Their first frame is made of several images.
    const QStringList severalImages = {QStringLiteral("high-color"), QStringLiteral("images-combine"),
                                       QStringLiteral("images-overlap"), QStringLiteral("dispose-restore-previous")};
    const QString folder = QStringLiteral("gif/pygif/test-suite/");
    int checked = 0;
    for (const Row& row : TestRows()) {
        const QString test = QFileInfo(row.path).completeBaseName();
        if (!row.path.startsWith(folder) || row.outcome != QLatin1String("ok") || severalImages.contains(test))
            continue;
        SCOPED_TRACE(row.path.toStdString());
        const QByteArray expected = PygifFirstFrame(folder, test);
        if (expected.isEmpty())
            continue;
        const QImage image = DecodeGif(ReadSuiteFile(row.path));
        ASSERT_EQ(expected.size(), qsizetype(4) * image.width() * image.height());
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const auto* p = reinterpret_cast<const uchar*>(expected.constData()) + 4 * (qsizetype(y) * image.width() + x);
                if (p[3] != 0 && (image.pixel(x, y) & 0xFFFFFF) != (qRgb(p[0], p[1], p[2]) & 0xFFFFFF))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        ++checked;
    }
    EXPECT_GT(checked, 60);
}
