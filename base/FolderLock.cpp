/*
 * Keeps a non-blocking flock on the folder's own descriptor; closing that descriptor gives the
 * lock up.
 */
#include "base/FolderLock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TFolderLock::~TFolderLock() { Release(); }

void TFolderLock::Release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool TFolderLock::Take(const QString& folder, TKind kind)
{
    Release();
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return true;
    if (::flock(fd_, (kind == TKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
        return true;
    // After a refusal fd_ stays open, holding no lock, until Release.
    return errno != EWOULDBLOCK;
}
