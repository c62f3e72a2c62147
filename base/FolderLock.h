// An advisory lock on a folder, taken on the folder itself so that no file is
// added to it, held while the object lives: runs that write the same folder
// wait for none and refuse to mix their files.
#pragma once

#include <QString>

class TFolderLock {
public:
    enum class TKind { Shared, Exclusive };

    TFolderLock() = default;
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;
    ~TFolderLock();

    // False only when another process holds a lock on Folder that this kind
    // excludes (any for Exclusive, an exclusive one for Shared); a folder
    // that cannot be opened, or a file system without such locks, lets the
    // run through. A second call lets the first lock go.
    bool Take(const QString& folder, TKind kind);
    void Release();

private:
    int fd_ = -1;
};
