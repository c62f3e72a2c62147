// The page's shipped files: everything the template and the viewer load is
// there, and a gallery gets them without rewriting files that did not change.
#include "gallery/GalleryData.h"
#include "tests/TestUtil.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(GalleryData, EverythingThePageLoadsIsShipped)
{
    const QString data = VIGNAR_GALLERY_DATA;
    const QStringList assets = GalleryAssetFiles(data);
    EXPECT_FALSE(assets.contains("page.html"));
    EXPECT_FALSE(assets.contains("gallery.css")) << "each page carries it";
    EXPECT_TRUE(ReadPageStyle(data).contains(".grid {"));
    for (const char* file : {"favicon.svg", "viewer.js", "viewer-core.js", "vendor/photoswipe/photoswipe.esm.min.js",
                             "vendor/photoswipe/photoswipe.css", "vendor/photoswipe/LICENSE", "vendor/photoswipe/VERSION"})
        EXPECT_TRUE(assets.contains(file)) << file;

    // Files the template names below {{assets}}, those the viewer's loader
    // names relative to itself, and those the viewer's module imports.
    QStringList named;
    static const QRegularExpression inTemplate(QStringLiteral("\\{\\{assets\\}\\}([\\w./-]+)"));
    for (const auto& m : inTemplate.globalMatch(ReadPageTemplate(data)))
        named << m.captured(1);
    static const QRegularExpression inViewer(QStringLiteral("new URL\\('([\\w./-]+)'"));
    for (const auto& m : inViewer.globalMatch(QString::fromUtf8(ReadBytes(data + "/viewer.js"))))
        named << m.captured(1);
    static const QRegularExpression inModule(QStringLiteral("from '\\./([\\w./-]+)'"));
    for (const auto& m : inModule.globalMatch(QString::fromUtf8(ReadBytes(data + "/viewer-core.js"))))
        named << m.captured(1);
    EXPECT_EQ(named.size(), 5);
    for (const QString& file : named)
        EXPECT_TRUE(assets.contains(file)) << file.toStdString();
}

TEST(GalleryData, UnchangedFilesAreNotWrittenAgain)
{
    TempDir dir;
    const QString assets = dir.Path("vg_assets");
    const int count = int(GalleryAssetFiles(VIGNAR_GALLERY_DATA).size());
    EXPECT_EQ(InstallGalleryAssets(VIGNAR_GALLERY_DATA, assets), count);
    EXPECT_TRUE(QFileInfo(assets + "/vendor/photoswipe/photoswipe.esm.min.js").isFile());
    EXPECT_EQ(InstallGalleryAssets(VIGNAR_GALLERY_DATA, assets), 0);
    WriteFile(assets + "/viewer.js", "changed");
    EXPECT_EQ(InstallGalleryAssets(VIGNAR_GALLERY_DATA, assets), 1);

    const QString file = dir.Path("page.html");
    EXPECT_TRUE(WriteIfChanged(file, "one"));
    EXPECT_FALSE(WriteIfChanged(file, "one"));
    EXPECT_TRUE(WriteIfChanged(file, "two"));
    EXPECT_TRUE(WriteIfChanged(file, "thr"));  // same size, other bytes
    EXPECT_EQ(ReadBytes(file), "thr");
}
