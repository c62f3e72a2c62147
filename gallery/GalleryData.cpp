/*
 * Reads the gallery's shipped data and copies its assets into a gallery. The template and the
 * style are read as text for the caller and kept out of the copy; the other files go through
 * WriteIfChanged, so a repeated run rewrites only what differs.
 */
#include "gallery/GalleryData.h"

#include "base/FilePaths.h"
#include "base/SafeWrite.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {
const QString kTemplate = QStringLiteral("page.html");
const QString kStyle = QStringLiteral("gallery.css");

QString ReadDataText(const QString& dataFolder, const QString& name)
{
    return QString::fromUtf8(ReadWholeFile(dataFolder + QLatin1Char('/') + name));
}
}  // namespace

QString GalleryDataFolder() { return ProgramDataFolder(QStringLiteral("gallery")); }

QString ReadPageTemplate(const QString& dataFolder) { return ReadDataText(dataFolder, kTemplate); }

QString ReadPageStyle(const QString& dataFolder) { return ReadDataText(dataFolder, kStyle); }

QStringList GalleryAssetFiles(const QString& dataFolder)
{
    const QDir root(dataFolder);
    QStringList files;
    for (QDirIterator it(dataFolder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString relative = root.relativeFilePath(it.next());
        // Compared with the path relative to the data folder, so a page.html in a subfolder still
        // counts as an asset.
        if (relative != kTemplate && relative != kStyle)
            files << relative;
    }
    // QDirIterator promises no order, so the list is sorted to be the same on each run.
    files.sort();
    return files;
}

int InstallGalleryAssets(const QString& dataFolder, const QString& assetsFolder)
{
    int written = 0;
    for (const QString& file : GalleryAssetFiles(dataFolder)) {
        const QString target = assetsFolder + QLatin1Char('/') + file;
        // Assets may lie in subfolders, which must exist before the write.
        QDir().mkpath(QFileInfo(target).absolutePath());
        written += WriteIfChanged(target, ReadWholeFile(dataFolder + QLatin1Char('/') + file));
    }
    return written;
}

bool WriteIfChanged(const QString& fileName, const QByteArray& data)
{
    const QFileInfo existing(fileName);
    // The size is compared first, so the old file is read only when the lengths agree.
    if (existing.isFile() && existing.size() == data.size() && ReadWholeFile(fileName) == data)
        return false;
    WriteFileSafely(fileName, data);
    return true;
}
