// Public image test suites (PngSuite, BMP Suite, GIF and JPEG collections):
// every test file must have the outcome its table gives: decoded at the
// listed size, refused with an image error, or either of the two, but never
// a crash or another kind of failure. The suites live outside the repository;
// without them these tests are skipped.
#include "DOzid.h"
#include "ImageType.h"
#include "Picture.h"

#include <QFile>
#include <QFileInfo>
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
        if (line.startsWith(QLatin1Char('#')) || f.size() < 6 || f[5] != QLatin1String("test"))
            continue;
        rows.push_back({f[0], f[1], f[2], f[3].toInt(), f[4].toInt()});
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

}  // namespace

TEST_P(PeerSuite, EveryTestFileHasItsOutcome)
{
    if (!QFileInfo::exists(SuiteFolder + QStringLiteral("/expected.tsv")))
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
