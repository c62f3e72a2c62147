#include "SafeWrite.h"

#include "Picture.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString FileOpenErrorText(const QString& fileName, const QString& reason)
{
    return QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason);
}

void WriteFileSafely(const QString& fileName, const QByteArray& data)
{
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
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    if (file.write(data) != data.size() || !file.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}

QByteArray ReadWholeFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(FileOpenErrorText(fileName, file.errorString()));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFOpenError(FileOpenErrorText(fileName, file.errorString()));
    return data;
}

void CheckReadable(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(FileOpenErrorText(fileName, file.errorString()));
}
