/*
 * Keeps thumbnails on disk as PNG files in the layout of the freedesktop.org thumbnail standard,
 * so that other programs can share them. An entry's file name is the MD5 of the picture's URI, and
 * its text chunks record the URI, modification time and size it was made from. Find, Check and
 * Failure compare these with the caller's TPictureStamp and treat a mismatch as no entry; Store
 * and StoreFailure write new entries by atomic rename. The only state is the root path, and a
 * failed write is dropped silently.
 */
#include "grid/ThumbnailCache.h"

#include "base/BuildVersion.h"
#include "base/Errors.h"
#include "imaging/formats/PngCodec.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The key names are set by the standard and read by other programs, so their spelling must not
// change.
const QString UriKey = QStringLiteral("Thumb::URI");
const QString MTimeKey = QStringLiteral("Thumb::MTime");
const QString SizeKey = QStringLiteral("Thumb::Size");
const QString WidthKey = QStringLiteral("Thumb::Image::Width");
const QString HeightKey = QStringLiteral("Thumb::Image::Height");
// Our own key in failure entries: why the picture could not be shown.
const QString DamageKey = QStringLiteral("X-Vignar::Damage");

// Bytes GLib leaves as they are in a path: unreserved characters and the
// sub-delimiters that paths may carry.
bool KeptInUri(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr also finds the terminating zero of its string, hence the separate test for c != 0.
    return c != 0 && std::strchr("-_.~!$&'()*+,/:=@", c) != nullptr;
}

QString Md5Name(const QString& fileName)
{
    // The hash covers the URI, not the plain path, so any change to the escaping in UriOf would
    // make existing entries unreachable.
    const QByteArray uri = TThumbnailCache::UriOf(QFileInfo(fileName).absoluteFilePath()).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

// Creates every missing folder of Path with mode 0700.
bool MakePrivateFolder(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).path();
    if (parent != path && !MakePrivateFolder(parent))
        return false;
    // EEXIST is success: another thread or process may have made the folder since the check above.
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST;
}

// A temporary file of mode 0600 in the target's folder, renamed over it once
// complete: readers never see half an entry.
void WriteAtomically(const QString& target, const QByteArray& data)
{
    const QString folder = QFileInfo(target).path();
    if (!MakePrivateFolder(folder))
        return;
    const QByteArray temp = QFile::encodeName(
        QStringLiteral("%1/.vignar-%2.tmp").arg(folder).arg(QRandomGenerator::global()->generate64(), 0, 16));
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // A short write counts as failure, and so does an error reported only by close; in either case
    // the temporary file is removed and any older entry stays.
    const bool written = ::write(fd, data.constData(), std::size_t(data.size())) == data.size();
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temp.constData(), QFile::encodeName(target).constData()) != 0)
        ::unlink(temp.constData());
}

QByteArray PngWithKeys(const QImage& image, const QString& uri, const TPictureStamp& stamp, QSize fullSize,
                       const QString& damage = {})
{
    TPngWriteOptions options;
    options.Quick = true;  // written while the user waits
    options.Texts = {{UriKey, uri}, {MTimeKey, QString::number(stamp.MTime)}, {SizeKey, QString::number(stamp.Size)}};
    if (fullSize.isValid() && !fullSize.isEmpty())
        options.Texts += {{WidthKey, QString::number(fullSize.width())}, {HeightKey, QString::number(fullSize.height())}};
    options.Texts.append({QStringLiteral("Software"), QStringLiteral("Vignar " VIGNAR_VERSION)});
    if (!damage.isEmpty())
        options.Texts.append({DamageKey, damage});
    try {
        return EncodePng(image, options);
    } catch (const EImageError&) {
        // Empty bytes tell the callers to write nothing.
        return {};
    }
}

// Big-endian 32-bit number at Bytes[At].
quint32 Number(const QByteArray& bytes, qsizetype at)
{
    // Unsigned bytes, as a negative char would spread its sign over the higher bits. The caller
    // makes sure that four bytes exist at this position.
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

QString Inflated(const QByteArray& data)
{
    // qUncompress wants the expected size first; an upper bound will do.
    constexpr quint32 bound = 1 << 16;
    QByteArray sized(4, '\0');
    sized[0] = char(bound >> 24), sized[1] = char(bound >> 16), sized[2] = char(bound >> 8), sized[3] = char(bound);
    return QString::fromUtf8(qUncompress(sized + data));
}

// The text chunks of a PNG that come before its pixels (tEXt, zTXt, iTXt):
// Qt's reader cannot give keys that hold a colon, as the standard's do.
// True when Bytes reach the pixels, i.e. every such chunk was seen.
bool ReadTexts(const QByteArray& bytes, QHash<QString, QString>& texts)
{
    if (!bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return false;
    // After the 8-byte signature, each chunk is a 4-byte length, a 4-byte type, the data and a
    // 4-byte checksum, 12 + length bytes in all. The IHDR chunk at 8 holds 13 bytes of data, so
    // the next chunk starts at 8 + 12 + 13 = 33.
    for (qsizetype at = 8; at + 8 <= bytes.size();) {
        const qsizetype length = Number(bytes, at);
        const QByteArray type = bytes.mid(at + 4, 4);
        // Tested before the check for a complete chunk, because a partial read usually ends inside
        // the pixel data and has still seen all the texts before it.
        if (type == "IDAT")
            return true;
        if (at + 12 + length > bytes.size())
            return false;
        const QByteArray data = bytes.mid(at + 8, length);
        const qsizetype nul = data.indexOf('\0');
        const QString key = QString::fromLatin1(data.left(nul));
        if (nul > 0 && type == "tEXt")
            texts.insert(key, QString::fromLatin1(data.mid(nul + 1)));
        else if (nul > 0 && type == "zTXt")
            texts.insert(key, Inflated(data.mid(nul + 2)));
        else if (nul > 0 && type == "iTXt" && data.size() > nul + 2) {
            // After the key's zero byte come a compression flag and a method byte, then the
            // language and the translated key, each ended by a zero. The text starts behind the
            // second of these; without both zeros the chunk is skipped.
            const qsizetype language = data.indexOf('\0', nul + 3);
            const qsizetype translated = language < 0 ? -1 : data.indexOf('\0', language + 1);
            if (translated >= 0) {
                const QByteArray text = data.mid(translated + 1);
                texts.insert(key, data[nul + 1] ? Inflated(text) : QString::fromUtf8(text));
            }
        }
        at += 12 + length;
    }
    return false;
}

// The keys of the entry at Path, reading no further than its pixels when
// Whole is false; Bytes receives what was read.
QHash<QString, QString> EntryTexts(const QString& path, bool whole, QByteArray& bytes)
{
    QHash<QString, QString> texts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    // Keys sit in the first few hundred bytes of every entry seen.
    bytes = file.read(whole ? file.size() : 4096);
    // The first 4096 bytes did not reach the pixels, so the rest is read and parsing starts over
    // from the signature.
    if (!ReadTexts(bytes, texts) && !whole && !file.atEnd()) {
        bytes += file.readAll();
        texts.clear();
        ReadTexts(bytes, texts);
    }
    return texts;
}

// Thumb::Size is optional in the standard; when present it must match.
bool IsValidEntry(const QHash<QString, QString>& texts, const QString& uri, const TPictureStamp& stamp)
{
    // An entry that could not be opened has no keys and fails here. The comparison also rejects
    // another file's entry under the same name.
    if (texts.value(UriKey) != uri)
        return false;
    bool ok = false;
    // A missing or malformed time converts to 0, which could equal a real stamp of 0; ok tells the
    // two apart.
    if (texts.value(MTimeKey).toLongLong(&ok) != stamp.MTime || !ok)
        return false;
    const QString size = texts.value(SizeKey);
    return size.isEmpty() || size.toLongLong() == stamp.Size;
}

QSize FullSizeOf(const QHash<QString, QString>& texts)
{
    const QSize size(texts.value(WidthKey).toInt(), texts.value(HeightKey).toInt());
    // Missing or unreadable numbers convert to 0, so an entry without a recorded size gives an
    // empty QSize.
    return size.isEmpty() ? QSize() : size;
}

}  // namespace

std::optional<TPictureStamp> TPictureStamp::Of(const QString& fileName)
{
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return std::nullopt;
    // Whole seconds, the form in which PngWithKeys writes the time and IsValidEntry compares it.
    return TPictureStamp{static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_size)};
}

QString TThumbnailCache::DefaultRoot()
{
    const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
    // An unset or relative XDG_CACHE_HOME is ignored in favour of .cache in the home folder.
    const QString base = QDir::isAbsolutePath(xdg) ? xdg : QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/thumbnails");
}

// cleanPath drops a trailing slash, which Covers needs when it appends its own.
TThumbnailCache::TThumbnailCache(QString root) : root_(QDir::cleanPath(std::move(root))) {}

QString TThumbnailCache::UriOf(const QString& absolutePath)
{
    QString uri = QStringLiteral("file://");
    for (const char byte : QFile::encodeName(absolutePath)) {
        const auto c = static_cast<unsigned char>(byte);
        // Works on the encoded bytes, not on characters: a space becomes %20, and an é stored as
        // UTF-8 becomes %C3%A9.
        if (KeptInUri(c))
            uri += QLatin1Char(char(c));
        else
            uri += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    return uri;
}

QString TThumbnailCache::EntryPath(const QString& fileName) const
{
    return root_ + QStringLiteral("/large/") + Md5Name(fileName);
}

QString TThumbnailCache::FailurePath(const QString& fileName) const
{
    // The version is part of the path, so a release with another version number does not see these
    // failures and tries the pictures again.
    return root_ + QStringLiteral("/fail/vignar-" VIGNAR_VERSION "/") + Md5Name(fileName);
}

bool TThumbnailCache::Covers(const QString& fileName) const
{
    const QString path = QFileInfo(fileName).absoluteFilePath();
    // Keeps thumbnails from being made of the cache's own files. The added slash matters: with a
    // root ending in "thumbnails", a sibling folder "thumbnails2" is still covered.
    return !path.startsWith(root_ + QLatin1Char('/'));
}

std::optional<TCachedThumb> TThumbnailCache::Find(const QString& fileName, const TPictureStamp& stamp) const
{
    QByteArray bytes;
    const auto texts = EntryTexts(EntryPath(fileName), true, bytes);
    if (!IsValidEntry(texts, UriOf(QFileInfo(fileName).absoluteFilePath()), stamp))
        return std::nullopt;
    TCachedThumb found;
    found.FullSize = FullSizeOf(texts);
    // Decoded from the same bytes the keys came from, so an entry replaced meanwhile cannot pair
    // old keys with new pixels.
    found.Image = QImage::fromData(bytes, "PNG");
    if (found.Image.isNull())
        return std::nullopt;
    return found;
}

std::optional<QSize> TThumbnailCache::Check(const QString& fileName, const TPictureStamp& stamp) const
{
    QByteArray bytes;
    const auto texts = EntryTexts(EntryPath(fileName), false, bytes);
    if (!IsValidEntry(texts, UriOf(QFileInfo(fileName).absoluteFilePath()), stamp))
        return std::nullopt;
    // A valid entry without a recorded size gives an empty QSize, which differs from nullopt, no
    // valid entry.
    return FullSizeOf(texts);
}

std::optional<QString> TThumbnailCache::Failure(const QString& fileName, const TPictureStamp& stamp) const
{
    QByteArray bytes;
    const auto texts = EntryTexts(FailurePath(fileName), false, bytes);
    if (!IsValidEntry(texts, UriOf(QFileInfo(fileName).absoluteFilePath()), stamp))
        return std::nullopt;
    // An empty string means a recorded failure without a reason; nullopt means no failure is known
    // for this stamp.
    return texts.value(DamageKey);
}

void TThumbnailCache::Store(const QString& fileName, const TPictureStamp& stamp, const QImage& thumb,
                            QSize fullSize) const noexcept
{
    try {
        if (thumb.isNull() || !Covers(fileName))
            return;
        QImage image = thumb;
        if (image.width() > LargeThumbSize || image.height() > LargeThumbSize)
            image = image.scaled(LargeThumbSize, LargeThumbSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QByteArray png =
            PngWithKeys(image, UriOf(QFileInfo(fileName).absoluteFilePath()), stamp, fullSize);
        if (!png.isEmpty())
            WriteAtomically(EntryPath(fileName), png);
    } catch (...) {
        // Only speed is lost.
    }
}

void TThumbnailCache::StoreFailure(const QString& fileName, const TPictureStamp& stamp,
                                   const QString& damage) const noexcept
{
    try {
        if (!Covers(fileName))
            return;
        // The single transparent pixel only makes a valid PNG to carry the keys; Failure never
        // decodes it.
        QImage mark(1, 1, QImage::Format_ARGB32);
        mark.fill(Qt::transparent);
        const QByteArray png = PngWithKeys(mark, UriOf(QFileInfo(fileName).absoluteFilePath()), stamp, {}, damage);
        if (!png.isEmpty())
            WriteAtomically(FailurePath(fileName), png);
    } catch (...) {
    }
}
