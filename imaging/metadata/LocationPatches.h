// The bytes to lay over a picture file so that it carries no location, found
// without writing anything: an album's download offers the file so, and the
// original stays as it is.
#pragma once

#include "imaging/metadata/LocationErase.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

struct TBytePatch {
    qint64 Offset = 0;
    QByteArray Bytes;
};

struct TLocationPatches {
    TErasure Outcome = TErasure::Nothing;  // Impossible: some block may keep a location
    std::vector<TBytePatch> Patches;       // in file order, apart
    QDateTime Modified;                    // the file's time as it was read: patches fit only that file
};

// Raises EFOpenError when the file cannot be read.
TLocationPatches LocationPatchesOf(const QString& fileName);
// The same blanking on a whole file's bytes in memory, which it changes.
TErasure EraseLocationIn(uchar* file, qint64 size);

// Data holds the file's bytes from Offset: the patches are laid over them.
void LayPatches(const std::vector<TBytePatch>& patches, qint64 offset, char* data, qint64 size);
