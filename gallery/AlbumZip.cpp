#include "gallery/AlbumZip.h"

#include "base/Errors.h"
#include "imaging/metadata/LocationPatches.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <optional>
#include <zip.h>

namespace {
struct ZipDiscard {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using TZipPtr = std::unique_ptr<zip_t, ZipDiscard>;  // discarded unless released and closed

EFCreateError ZipError(const QString& zipFile, const char* reason)
{
    return EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(zipFile, QString::fromUtf8(reason)));
}

// A file read with patches laid over its bytes, as libzip reads a source.
struct TPatchedFile {
    QFile File;
    std::vector<TBytePatch> Patches;
    QDateTime Modified;
    qint64 Size = 0;
    qint64 Position = 0;
    zip_error_t Error{};
};

zip_int64_t Failed(TPatchedFile* file, int code)
{
    zip_error_set(&file->Error, code, 0);
    return -1;
}

zip_int64_t ReadPatched(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* file = static_cast<TPatchedFile*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        file->Position = 0;
        if (!file->File.open(QIODevice::ReadOnly))
            return Failed(file, ZIP_ER_OPEN);
        // Changed since its patches were made: they may no longer cover its location.
        if (file->File.size() != file->Size || file->File.fileTime(QFileDevice::FileModificationTime) != file->Modified) {
            file->File.close();
            return Failed(file, ZIP_ER_CHANGED);
        }
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 read = file->File.read(static_cast<char*>(data), qint64(length));
        if (read < 0)
            return Failed(file, ZIP_ER_READ);
        LayPatches(file->Patches, file->Position, static_cast<char*>(data), read);
        file->Position += read;
        return read;
    }
    case ZIP_SOURCE_CLOSE:
        file->File.close();
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = zip_uint64_t(file->Size);
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&file->Error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&file->Error);
        delete file;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return Failed(file, ZIP_ER_OPNOTSUPP);
    }
}

// The file as the archive takes it: as it is, or with its location's patches.
struct TEntrySource {
    const TZipEntry& Entry;
    TLocationPatches Patches;
};

zip_source_t* Source(zip_t* zip, const TEntrySource& entry)
{
    if (entry.Patches.Patches.empty())
        return zip_source_file_create(QFile::encodeName(entry.Entry.Path).constData(), 0, -1, nullptr);
    auto* file = new TPatchedFile;
    file->File.setFileName(entry.Entry.Path);
    file->Patches = entry.Patches.Patches;
    file->Modified = entry.Patches.Modified;
    file->Size = QFileInfo(entry.Entry.Path).size();
    zip_error_init(&file->Error);
    zip_source_t* source = zip_source_function(zip, ReadPatched, file);
    if (!source) {
        zip_error_fini(&file->Error);
        delete file;
    }
    return source;
}

void Add(zip_t* zip, const QString& zipFile, const TEntrySource& added)
{
    const TZipEntry& entry = added.Entry;
    zip_source_t* source = Source(zip, added);
    if (!source)
        throw ZipError(zipFile, zip_strerror(zip));
    const zip_int64_t index = zip_file_add(zip, entry.Name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw ZipError(zipFile, zip_strerror(zip));
    }
    const time_t modified = QFileInfo(entry.Path).lastModified().toSecsSinceEpoch();
    // One mode for every entry (a regular file, rw-r--r--), whatever the
    // source's: the same files give the same archive on any machine.
    constexpr zip_uint32_t Mode = 0100644;
    if (zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0 ||
        zip_file_set_mtime(zip, zip_uint64_t(index), modified, 0) != 0 ||
        zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, Mode << 16) != 0)
        throw ZipError(zipFile, zip_strerror(zip));
}
// What the archive's comment says of it, so that a later run can tell one
// made under the other rule; an archive that lacks some is made again, and
// they are reported again, on every run until they can go in.
const QLatin1String CommentStart("The album's pictures");

QString CommentFor(bool keepLocation, bool leftOut)
{
    const QString rule = CommentStart + (keepLocation ? QStringLiteral(" as they are") : QStringLiteral(", without their location"));
    return leftOut ? rule + QStringLiteral(" (some left out)") : rule;
}

// The archive opened for reading; null when it is no archive.
TZipPtr OpenedZip(const QString& zipFile)
{
    int error = 0;
    return TZipPtr(zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &error));
}

QString CommentOf(zip_t* zip)
{
    int length = 0;
    const char* comment = zip_get_archive_comment(zip, &length, ZIP_FL_ENC_GUESS);
    return comment ? QString::fromUtf8(comment, length) : QString();
}

QStringList EntryNames(zip_t* zip)
{
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count && i < 100000; ++i)
        if (const char* name = zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS))
            names << QString::fromUtf8(name);
    return names;
}

// The entry with its location's patches; empty, with why, when it cannot go
// in without its location.
std::optional<TEntrySource> WithoutLocation(const TZipEntry& entry, const std::function<void(const TLeftOut&)>& leftOut)
{
    QString reason = QStringLiteral("Cannot remove its location: left out of the album's download");
    try {
        TLocationPatches patches = LocationPatchesOf(entry.Path);
        if (patches.Outcome != TErasure::Impossible)
            return TEntrySource{entry, std::move(patches)};
    } catch (const EImageError& e) {
        reason = e.Message() + QStringLiteral(": left out of the album's download");
    }
    leftOut({entry.Path, reason});
    return std::nullopt;
}

}  // namespace

bool IsAlbumZip(const QString& zipFile, const QSet<QString>& pictureNames)
{
    const TZipPtr zip = OpenedZip(zipFile);
    if (!zip)
        return false;
    const QString comment = CommentOf(zip.get());
    if (comment.startsWith(CommentStart))
        return true;
    // Made before archives said what they are: the album's pictures, under their names.
    const QStringList names = comment.isEmpty() ? EntryNames(zip.get()) : QStringList();
    return !names.isEmpty() &&
           std::all_of(names.begin(), names.end(), [&](const QString& name) { return pictureNames.contains(name); });
}

bool AlbumZipIsCurrent(const QString& zipFile, bool keepLocation)
{
    const TZipPtr zip = QFileInfo::exists(zipFile) ? OpenedZip(zipFile) : TZipPtr();
    return zip && CommentOf(zip.get()) == CommentFor(keepLocation, false);
}

void WriteAlbumZip(const QString& zipFile, const std::vector<TZipEntry>& entries, bool keepLocation,
                   const std::function<void(const TLeftOut&)>& leftOut)
{
    std::vector<TEntrySource> sources;
    for (const TZipEntry& entry : entries)
        if (keepLocation)
            sources.push_back({entry, {}});
        else if (std::optional<TEntrySource> source = WithoutLocation(entry, leftOut))
            sources.push_back(std::move(*source));
    const bool whole = sources.size() == entries.size();
    int error = 0;
    TZipPtr zip(zip_open(QFile::encodeName(zipFile).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!zip) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const EFCreateError failure = ZipError(zipFile, zip_error_strerror(&reason));
        zip_error_fini(&reason);
        throw failure;
    }
    for (const TEntrySource& source : sources)
        Add(zip.get(), zipFile, source);
    const QByteArray text = CommentFor(keepLocation, !whole).toUtf8();
    if (zip_set_archive_comment(zip.get(), text.constData(), zip_uint16_t(text.size())) != 0)
        throw ZipError(zipFile, zip_strerror(zip.get()));
    if (zip_close(zip.get()) != 0)
        throw ZipError(zipFile, zip_strerror(zip.get()));
    zip.release();  // closed: nothing left to discard
}
