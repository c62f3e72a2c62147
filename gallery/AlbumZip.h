// An album's download: its original pictures in one ZIP file (libzip).
#pragma once

#include <QString>
#include <vector>

struct TZipEntry {
    QString Name;  // in the archive
    QString Path;  // the file on disk
};

// Writes the entries, stored as they are (photos do not compress), each with
// its file's time, so the same files give the same bytes. libzip writes a
// temporary file and renames it: a failure leaves the old archive. Raises
// EFCreateError.
void WriteAlbumZip(const QString& zipFile, const std::vector<TZipEntry>& entries);
