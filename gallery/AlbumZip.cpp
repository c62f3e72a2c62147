/*
 * Builds a ZIP through libzip in three steps: open, register each entry, close. Registering only
 * describes an entry; the pictures' contents are read while the archive is closed, so the source
 * files must stay in place until then. Failures in any step become an EFCreateError naming the
 * archive.
 */
#include "gallery/AlbumZip.h"

#include "base/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <zip.h>

namespace {
struct ZipDiscard {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};

EFCreateError ZipError(const QString& zipFile, const char* reason)
{
    return EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(zipFile, QString::fromUtf8(reason)));
}

void Add(zip_t* zip, const QString& zipFile, const TZipEntry& entry)
{
    zip_source_t* source = zip_source_file_create(QFile::encodeName(entry.Path).constData(), 0, -1, nullptr);
    if (!source)
        throw ZipError(zipFile, zip_strerror(zip));
    const zip_int64_t index = zip_file_add(zip, entry.Name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // zip_file_add takes over the source only when it succeeds, so on failure it is still ours
        // to free.
        zip_source_free(source);
        throw ZipError(zipFile, zip_strerror(zip));
    }
    const time_t modified = QFileInfo(entry.Path).lastModified().toSecsSinceEpoch();
    if (zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0 ||
        zip_file_set_mtime(zip, zip_uint64_t(index), modified, 0) != 0)
        throw ZipError(zipFile, zip_strerror(zip));
}
}  // namespace

void WriteAlbumZip(const QString& zipFile, const std::vector<TZipEntry>& entries)
{
    int error = 0;
    std::unique_ptr<zip_t, ZipDiscard> zip(zip_open(QFile::encodeName(zipFile).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!zip) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        // The message is copied into the exception before zip_error_fini frees its text.
        const EFCreateError failure = ZipError(zipFile, zip_error_strerror(&reason));
        zip_error_fini(&reason);
        throw failure;
    }
    for (const TZipEntry& entry : entries)
        Add(zip.get(), zipFile, entry);
    // A failed close leaves the archive open, so its error can still be read and the unique_ptr
    // then discards it.
    if (zip_close(zip.get()) != 0)
        throw ZipError(zipFile, zip_strerror(zip.get()));
    zip.release();  // closed: nothing left to discard
}
