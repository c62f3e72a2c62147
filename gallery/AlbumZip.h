// An album's download: its original pictures in one ZIP file (libzip), their
// location blanked where it stands unless it is kept.
#pragma once

#include <QSet>
#include <QString>
#include <functional>
#include <vector>

struct TZipEntry {
    QString Name;  // in the archive
    QString Path;  // the file on disk
};

// A picture an archive goes without, and why.
struct TLeftOut {
    QString Path;
    QString Reason;
};

// Whether the archive is an album's download that the gallery made (its
// comment says so; one made before comments, if it holds only pictures of
// PictureNames, the names of the gallery's pictures): one of the user's, of the same
// name, is never replaced or removed.
bool IsAlbumZip(const QString& zipFile, const QSet<QString>& pictureNames);
// Whether the archive is there, made under the same rule (the location kept or
// not) and with every picture it was given: one made otherwise, or by an
// older version, is to be made again.
bool AlbumZipIsCurrent(const QString& zipFile, bool keepLocation);

// Writes the entries, stored as they are (photos do not compress), each with
// its file's time and one mode, so the same files give the same bytes. Unless
// KeepLocation, each picture's location is blanked in the archive's copy
// (LocationPatchesOf); a picture whose location cannot be blanked so, or whose
// file cannot be read, is left out and handed to LeftOut, before anything is
// written. libzip writes a temporary file and renames it: a failure leaves
// the old archive. Raises EFCreateError.
void WriteAlbumZip(const QString& zipFile, const std::vector<TZipEntry>& entries, bool keepLocation,
                   const std::function<void(const TLeftOut&)>& leftOut);
