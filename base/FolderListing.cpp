#include "base/FolderListing.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

// Regular files carry the archive bit, as a freshly written file does where
// these bits come from; without it a recursive walk, which asks for a shared
// bit, would skip every plain file. Read-only is the owner's missing write
// permission; hidden a leading dot; system anything neither file nor folder.
std::uint32_t AttributesOf(mode_t mode, const QString& name)
{
    std::uint32_t bits = S_ISDIR(mode) ? faDirectory : S_ISREG(mode) ? faArchive : faSysFile;
    if (!(mode & S_IWUSR))
        bits |= faReadOnly;
    if (name.startsWith(u'.'))
        bits |= faHidden;
    return bits;
}

// Follows links, as the attributes and size describe what a link points to.
bool ReadEntryAt(int folderFd, const char* name, TFolderEntry& entry)
{
    struct stat st {};
    if (fstatat(folderFd, name, &st, 0) != 0)
        return false;
    entry.Attr = AttributesOf(st.st_mode, entry.Name);
    entry.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
    const qint64 ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    entry.Date = QDateTime::fromMSecsSinceEpoch(ms);
    return true;
}

bool IsLink(int folderFd, const dirent& d)
{
    if (d.d_type != DT_UNKNOWN)
        return d.d_type == DT_LNK;
    struct stat st {};
    return fstatat(folderFd, d.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Only a name holding replacement characters can have lost bytes; the round
// trip then tells them from a name that holds them as its own.
bool Decodes(const QString& decoded, const char* name)
{
    return !decoded.contains(QChar::ReplacementCharacter) || QFile::encodeName(decoded) == name;
}

bool NameOrder(const TFolderEntry& a, const TFolderEntry& b)
{
    const int folded = a.Name.compare(b.Name, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a.Name < b.Name;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

// The file system's own order is hash order on many; name order shows a
// folder the same way every time.
std::vector<TFolderEntry> ListFolderEntries(const QString& folder, QString* error)
{
    std::vector<TFolderEntry> entries;
    const std::unique_ptr<DIR, DirCloser> dir(opendir(QFile::encodeName(folder).constData()));
    if (!dir) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return entries;
    }
    const int fd = dirfd(dir.get());
    while (const dirent* d = readdir(dir.get())) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        TFolderEntry entry;
        entry.Name = QFile::decodeName(d->d_name);
        entry.Decodable = Decodes(entry.Name, d->d_name);
        entry.Link = IsLink(fd, *d);
        ReadEntryAt(fd, d->d_name, entry);
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), NameOrder);
    return entries;
}

bool ReadPathEntry(const QString& path, TFolderEntry& entry)
{
    const qsizetype cut = path.lastIndexOf(u'/') + 1;
    entry.Name = path.mid(cut);
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st {};
    entry.Link = lstat(encoded.constData(), &st) == 0 && S_ISLNK(st.st_mode);
    return ReadEntryAt(AT_FDCWD, encoded.constData(), entry);
}
