#include "cli/CliInputs.h"

#include "imaging/formats/FormatDetect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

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

bool NameOrder(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

struct TEntry {
    QString Name;
    bool Folder = false;     // a folder, not reached through a link
    bool Decodable = true;   // the name as Qt holds it leads to the entry
};

// The entries of a folder but those beginning with ".", in name order. Read
// from the system rather than through Qt, which leaves out names that are
// not UTF-8: they must be reported, not lost.
std::vector<TEntry> ListEntries(const QString& folder)
{
    std::vector<TEntry> entries;
    const QByteArray path = QFile::encodeName(folder) + '/';
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.constData()), ::closedir);
    if (!dir)
        return entries;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.'))
            continue;
        struct stat status {};
        const bool folderEntry = ::lstat((path + name).constData(), &status) == 0 && S_ISDIR(status.st_mode);
        const QString decoded = QFile::decodeName(name);
        entries.push_back({decoded, folderEntry, QFile::encodeName(decoded) == name});
    }
    std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return NameOrder(a.Name, b.Name); });
    return entries;
}

bool IsPictureName(const QString& name)
{
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> list;
        for (const QString& pattern : PictureNamePatterns())
            list.push_back(QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive));
        return list;
    }();
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const QRegularExpression& pattern) { return pattern.match(name).hasMatch(); });
}

// The folder's pictures first, then (Recursive) its sub-folders'. Sub-folders
// reached through links are left out: a link to a folder above would never end.
void AddFolder(const QString& folder, const QString& subFolder, bool recursive, std::vector<TInputFile>& inputs)
{
    const std::vector<TEntry> entries = ListEntries(folder);
    const QDir dir(folder);
    for (const TEntry& entry : entries)
        if (!entry.Folder && IsPictureName(entry.Name))
            inputs.push_back(InputFor(dir.filePath(entry.Name), subFolder, entry.Decodable));
    if (!recursive)
        return;
    for (const TEntry& entry : entries) {
        if (!entry.Folder)
            continue;
        if (!entry.Decodable)
            inputs.push_back(InputFor(dir.filePath(entry.Name), subFolder, false));
        else
            AddFolder(dir.filePath(entry.Name), subFolder.isEmpty() ? entry.Name : subFolder + QLatin1Char('/') + entry.Name,
                      true, inputs);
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

QStringList SplitFileList(const QByteArray& bytes, bool nulSeparated)
{
    QStringList paths;
    for (const QByteArray& entry : bytes.split(nulSeparated ? '\0' : '\n'))
        if (!entry.isEmpty())
            paths << QFile::decodeName(entry);
    return paths;
}

std::vector<TInputFile> ExpandInputs(const QStringList& paths, bool recursive)
{
    std::vector<TInputFile> inputs;
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir())
            AddFolder(path, {}, recursive, inputs);
        else
            inputs.push_back(InputFor(path, recursive ? KeptFolder(path) : QString()));
    }
    return inputs;
}

std::vector<TInputFile> ShardOf(std::vector<TInputFile> inputs, int index, int count)
{
    std::stable_sort(inputs.begin(), inputs.end(),
                     [](const TInputFile& a, const TInputFile& b) { return a.Item.FullName < b.Item.FullName; });
    std::vector<TInputFile> shard;
    for (std::size_t i = std::size_t(index); i < inputs.size(); i += std::size_t(count))
        shard.push_back(std::move(inputs[i]));
    return shard;
}
