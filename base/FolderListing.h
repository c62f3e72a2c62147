// A folder's entries with their size, last-write time and attribute bits, read
// with one status call per entry (folders of thousands of photos are listed
// on the GUI thread).
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

// Attribute bits of a file record. This platform has no archive, system or
// volume bits of its own: read-only comes from the owner's write permission,
// hidden from a leading dot, system from entries that are neither files nor
// folders (devices, pipes, sockets).
enum : std::uint32_t {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0xFFFF,
};

struct TFolderEntry {
    QString Name;
    // 0 (and no date) when the entry cannot be examined, e.g. a broken link.
    std::uint32_t Attr = 0;
    // Folders count 0 bytes.
    std::int64_t Size = 0;
    QDateTime Date;
    // A symbolic link (to a folder or anything else).
    bool Link = false;
    // False for a name the system gives in bytes that are not UTF-8: Qt holds
    // it with replacement characters, so Name leads nowhere.
    bool Decodable = true;

    // A folder itself, not one reached through a link.
    bool RealFolder() const { return (Attr & faDirectory) && !Link; }
};

// Every entry but "." and "..", in name order: letter case ignored first,
// then exact. Empty when the folder cannot be listed; Error, when given, then
// holds the system's reason ("Permission denied").
std::vector<TFolderEntry> ListFolderEntries(const QString& folder, QString* error = nullptr);

// One path's entry; false (and the entry left empty) when it cannot be
// examined.
bool ReadPathEntry(const QString& path, TFolderEntry& entry);
