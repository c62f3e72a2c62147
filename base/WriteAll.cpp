/*
 * Repeats write() from the first byte not yet taken until none is left; an interrupted call is
 * retried, and empty input succeeds without one.
 */
#include "base/WriteAll.h"

#include <cerrno>
#include <unistd.h>

bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;  // Ctrl-C is caught, without SA_RESTART
        if (n == 0)
            errno = 0;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}
