// An album's download: its original pictures in one ZIP file (libzip).
#pragma once

#include "imaging/metadata/LocationPatches.h"

#include <QString>
#include <vector>

struct TZipEntry {
    QString Name;  // in the archive
    QString Path;  // the file on disk
    std::vector<TBytePatch> Patches;  // laid over the file's bytes in the archive (its location blanked)
    QDateTime Modified;  // with patches: the file's time they were made for; another time fails the archive
};

// Writes the entries, stored as they are (photos do not compress), each with
// its file's time, so the same files give the same bytes. libzip writes a
// temporary file and renames it: a failure leaves the old archive. Raises
// EFCreateError. Comment says what the archive holds, so that a later run can
// tell an archive made under other rules.
void WriteAlbumZip(const QString& zipFile, const std::vector<TZipEntry>& entries, const QString& comment);
// The comment of an archive; empty when it has none or cannot be read.
QString AlbumZipComment(const QString& zipFile);
