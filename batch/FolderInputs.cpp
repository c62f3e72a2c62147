#include "batch/FolderInputs.h"

#include "base/FileMask.h"
#include "base/FilePaths.h"
#include "base/FolderListing.h"
#include "imaging/formats/FormatDetect.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Qt decodes a name that is not UTF-8 with replacement characters, so the
// decoded name leads nowhere: tell that apart from a missing file.
bool Undecodable(const QString& path)
{
    return path.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(path);
}

TInputFile InputFor(const QString& path, const QString& subFolder, bool decodable = true)
{
    TInputFile input{ItemForFile(path), {}};
    input.Item.SubFolder = subFolder;
    if (!decodable || Undecodable(path))
        input.Error = QStringLiteral("file name is not valid UTF-8");
    return input;
}

bool IsPictureName(const QString& name)
{
    static const TNamePatterns patterns(PictureNamePatterns());
    return patterns.Matches(name);
}

// The folder's pictures first, then (Recursive) its sub-folders'. Sub-folders
// reached through links are left out: a link to a folder above would never end.
void AddFolder(const QString& folder, const QString& subFolder, bool recursive, const QString& skipped,
               std::vector<TInputFile>& inputs)
{
    QString error;
    std::vector<TFolderEntry> entries = ListFolderEntries(folder, &error);
    if (!error.isEmpty()) {
        inputs.push_back({ItemForFile(folder), QStringLiteral("Cannot list the folder: ") + error, true});
        inputs.back().Item.SubFolder = subFolder;
        return;
    }
    std::erase_if(entries, [](const TFolderEntry& entry) { return entry.Name.startsWith(u'.'); });
    const QDir dir(folder);
    for (const TFolderEntry& entry : entries)
        if (!entry.RealFolder() && IsPictureName(entry.Name))
            inputs.push_back(InputFor(dir.filePath(entry.Name), subFolder, entry.Decodable));
    if (!recursive)
        return;
    for (const TFolderEntry& entry : entries) {
        if (!entry.RealFolder())
            continue;
        if (!entry.Decodable)
            inputs.push_back(InputFor(dir.filePath(entry.Name), subFolder, false));
        else if (skipped.isEmpty() || !SameFileOnDisk(dir.filePath(entry.Name), skipped))
            AddFolder(dir.filePath(entry.Name), subFolder.isEmpty() ? entry.Name : subFolder + QLatin1Char('/') + entry.Name,
                      true, skipped, inputs);
    }
}

// The folder of a relative path, kept below the destination; empty for an
// absolute path or one that climbs above the current folder.
QString KeptFolder(const QString& path)
{
    const QString folder = QFileInfo(QDir::cleanPath(path)).path();
    if (QDir::isAbsolutePath(folder) || folder == QLatin1String(".") || folder == QLatin1String("..")
        || folder.startsWith(QLatin1String("../")))
        return {};
    return folder;
}

}  // namespace

std::vector<TInputFile> ExpandInputs(const QStringList& paths, bool recursive, const QString& destination)
{
    std::vector<TInputFile> inputs;
    const QString skipped = destination.isEmpty() ? QString() : QFileInfo(destination).canonicalFilePath();
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir())
            AddFolder(path, {}, recursive, skipped, inputs);
        else {
            inputs.push_back(InputFor(path, recursive ? KeptFolder(path) : QString()));
            inputs.back().Unread = !QFileInfo::exists(path);
        }
    }
    return inputs;
}
