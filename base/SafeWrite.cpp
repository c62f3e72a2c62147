#include "base/SafeWrite.h"

#include "base/Errors.h"
#include "base/FilePaths.h"
#include "base/WriteAll.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString FileOpenErrorText(const QString& fileName, const QString& reason)
{
    return QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason);
}

namespace {

// Qt tells a full disk apart (ResourceError); a folder gone shows on looking.
[[noreturn]] void CreateFailed(const QString& fileName, const QSaveFile& file)
{
    const QString text = QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString());
    if (file.error() == QFileDevice::ResourceError || !QFileInfo(fileName).absoluteDir().exists())
        throw EDestinationError(text);
    throw EFCreateError(text);
}

[[noreturn]] void CreateFailed(const QString& fileName, int error)
{
    const QString text =
        QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, QString::fromLocal8Bit(std::strerror(error)));
    if (error == ENOSPC || error == EDQUOT || !QFileInfo(fileName).absoluteDir().exists())
        throw EDestinationError(text);
    throw EFCreateError(text);
}

// QSaveFile writes the file a link leads to; here the new file is renamed
// over the link itself. The temporary name is short, so that a name near
// the system's limit still has room for one beside it.
void ReplaceLink(const QString& fileName, const QByteArray& data)
{
    const QByteArray target = QFile::encodeName(fileName);
    const QByteArray folder = QFile::encodeName(QFileInfo(fileName).path());
    QByteArray temporary;
    int fd = -1;
    do {
        temporary = folder + "/.vg-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EEXIST);
    if (fd < 0)
        CreateFailed(fileName, errno);
    // The first failure's reason; a write that took nothing found no room.
    int error = 0;
    if (!WriteAll(fd, data))
        error = errno ? errno : ENOSPC;
    else if (::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.constData());
        CreateFailed(fileName, error);
    }
}

}  // namespace

void WriteFileSafely(const QString& fileName, const QByteArray& data, TLinkRule links)
{
    if (links == TLinkRule::Replace && QFileInfo(fileName).isSymLink())
        return ReplaceLink(fileName, data);
    // QSaveFile refuses an existing file that the user may not write, but root
    // may write any file: a file with no write permission for anyone is refused
    // here too, so a write-protected target stays intact for every user.
    const QFileInfo existing(fileName);
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (existing.isFile() && !(existing.permissions() & anyWrite))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". Permission denied").arg(fileName));
    QSaveFile file(fileName);
    // QSaveFile keeps the target intact when the new file cannot be made.
    // Unbuffered: a short write (disk full, file size limit) then shows in
    // write()'s count; buffered, it is lost in the flush inside commit(), which
    // would rename a truncated file over the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        CreateFailed(fileName, file);
    const qint64 written = file.write(data);
    // A short write sets no error text; writing the rest again fails at once
    // and then carries the system's reason (disk full, file too large).
    if (written >= 0 && written < data.size())
        file.write(data.constData() + written, data.size() - written);
    if (written != data.size() || !file.commit())
        CreateFailed(fileName, file);
}

int OpenRegularFile(const QString& fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    const auto notRegular = [&] { return EFOpenError(FileOpenErrorText(fileName, QStringLiteral("Not a regular file"))); };
    // Told before opening, since opening some (a socket) fails with a vaguer reason.
    struct stat info {};
    if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        throw notRegular();
    // Non-blocking, so that opening a FIFO never waits for a writer, even one
    // put in the file's place since; the descriptor is made blocking again
    // once it proves to be a regular file.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        const bool notUtf8 = error == ENOENT && NameNotUtf8(fileName);
        throw EFOpenError(FileOpenErrorText(
            fileName, notUtf8 ? QString::fromLatin1(NameNotUtf8Reason) : QString::fromLocal8Bit(std::strerror(error))));
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw notRegular();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void OpenRegularFile(QFile& file)
{
    const int fd = OpenRegularFile(file.fileName());
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EFOpenError(FileOpenErrorText(file.fileName(), file.errorString()));
    }
}

QByteArray ReadWholeFile(const QString& fileName)
{
    QFile file(fileName);
    OpenRegularFile(file);
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFOpenError(FileOpenErrorText(fileName, file.errorString()));
    return data;
}

void CheckReadable(const QString& fileName)
{
    QFile file(fileName);
    OpenRegularFile(file);
}
