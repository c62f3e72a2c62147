// The thumbnail cache shared with file managers and other viewers, as the
// freedesktop.org Thumbnail Managing Standard lays it out: PNG files of at
// most 256 x 256 under <root>/large/, named by the MD5 of the picture's
// file:// URI, valid while the picture's modification time and size match;
// pictures that could not be thumbnailed are recorded under
// <root>/fail/vignar-<version>/. Safe to use from several threads at once.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>

inline constexpr int LargeThumbSize = 256;

// What identifies one version of a picture: its modification time (whole
// seconds since the epoch) and its size in bytes.
struct TPictureStamp {
    std::int64_t MTime = 0;
    std::int64_t Size = 0;
    // False when the picture cannot be examined.
    static std::optional<TPictureStamp> Of(const QString& fileName);
};

struct TCachedThumb {
    // Upright, sRGB, at most LargeThumbSize on each side.
    QImage Image;
    // The full picture's upright size; empty when the entry does not say.
    QSize FullSize;
};

class TThumbnailCache {
public:
    // $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails without it.
    static QString DefaultRoot();
    explicit TThumbnailCache(QString root = DefaultRoot());

    const QString& Root() const { return root_; }

    // The file:// URI of an absolute path, escaped as GLib escapes it, so
    // that the entry names agree with other programs'.
    static QString UriOf(const QString& absolutePath);
    QString EntryPath(const QString& fileName) const;
    QString FailurePath(const QString& fileName) const;

    // False for pictures inside the cache itself: they are never cached.
    bool Covers(const QString& fileName) const;

    // The valid entry of the picture at that stamp; nothing when there is none,
    // when it is stale or unreadable.
    std::optional<TCachedThumb> Find(const QString& fileName, const TPictureStamp& stamp) const;
    // The same without decoding the pixels: only whether it is valid, and the size.
    std::optional<QSize> Check(const QString& fileName, const TPictureStamp& stamp) const;
    // The valid failure entry's reason (empty when it tells none); nothing
    // when the picture has no such entry.
    std::optional<QString> Failure(const QString& fileName, const TPictureStamp& stamp) const;
    bool HasFailure(const QString& fileName, const TPictureStamp& stamp) const
    {
        return Failure(fileName, stamp).has_value();
    }

    // Writes the entry (Thumb is reduced to LargeThumbSize when larger)
    // atomically; a cache that cannot be written is silently left alone.
    void Store(const QString& fileName, const TPictureStamp& stamp, const QImage& thumb, QSize fullSize) const noexcept;
    // Damage: why the picture cannot be shown, told again on later visits.
    void StoreFailure(const QString& fileName, const TPictureStamp& stamp, const QString& damage = {}) const noexcept;

private:
    QString root_;
};
