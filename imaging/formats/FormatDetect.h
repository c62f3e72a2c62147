// Telling a picture file's format from its first bytes, never from its name.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The first five codes are those stored and handed around since the start;
// later formats come after them.
enum ImageKind : std::uint8_t {
    ikJpeg = 0,
    ikBmp = 1,
    ikGif = 2,
    ikPng = 3,
    ikUnknown = 4,
    ikWebp = 5,
    ikAvif = 6,  // HEIF with AV1 pictures
    ikHeif = 7,  // HEIF with HEVC pictures (HEIC) or another coding
    ikTiff = 8,
};

// Reads at most the first 64 bytes of the file. Raises EFOpenError when the
// file cannot be opened or is not a regular file.
ImageKind DetectImageKind(const QString& fileName);
// The same test on bytes already in memory (only the bytes given count).
ImageKind DetectImageKindOfBytes(const char* bytes, qsizetype count);

// The kind that extension announces; ikUnknown for any other.
ImageKind KindOfExtension(const QString& fileName);

// The name patterns of the files a folder shows as pictures (the grid, and a
// folder given to the batch tool), matched without letter case.
QStringList PictureNamePatterns();
