/*
 * Maps each gallery format to its extension, MIME type and size limit, and turns a comma-separated
 * list of names into formats and back. The extension is the base of the rest: the MIME type is
 * built from it, names are matched against it and the list's text is written with it.
 */
#include "gallery/GalleryFormats.h"

#include <limits>

#include "base/Errors.h"

#include <algorithm>

int GalleryFormatMaxSide(TGalleryFormat format)
{
    switch (format) {
    case TGalleryFormat::Webp: return 16383;
    case TGalleryFormat::Jpeg: return 65500;
    case TGalleryFormat::Avif: return 65536;
    // The largest int stands for no limit, so a side can be compared with it like any other.
    case TGalleryFormat::Png: break;
    }
    return std::numeric_limits<int>::max();
}

QString GalleryFormatExtension(TGalleryFormat format)
{
    switch (format) {
    case TGalleryFormat::Avif: return QStringLiteral("avif");
    case TGalleryFormat::Webp: return QStringLiteral("webp");
    case TGalleryFormat::Jpeg: return QStringLiteral("jpg");
    case TGalleryFormat::Png: return QStringLiteral("png");
    }
    return {};
}

QString GalleryFormatMime(TGalleryFormat format)
{
    return format == TGalleryFormat::Jpeg ? QStringLiteral("image/jpeg")
                                          : QStringLiteral("image/") + GalleryFormatExtension(format);
}

std::optional<TGalleryFormat> ParseGalleryFormat(const QString& name)
{
    const QString key = name.trimmed().toLower();
    // An accepted name that is no extension, so the loop below would miss it.
    if (key == QLatin1String("jpeg"))
        return TGalleryFormat::Jpeg;
    for (TGalleryFormat format : {TGalleryFormat::Avif, TGalleryFormat::Webp, TGalleryFormat::Jpeg, TGalleryFormat::Png})
        if (key == GalleryFormatExtension(format))
            return format;
    return std::nullopt;
}

bool IsFallbackFormat(TGalleryFormat format)
{
    return format == TGalleryFormat::Jpeg || format == TGalleryFormat::Png;
}

std::vector<TGalleryFormat> ParseGalleryFormats(const QString& list)
{
    std::vector<TGalleryFormat> formats;
    // An empty list still splits into one empty name, which fails as unknown, so back() below has
    // an element to read. A trailing comma fails the same way.
    for (const QString& name : list.split(QLatin1Char(','))) {
        const auto format = ParseGalleryFormat(name);
        if (!format)
            throw EInvalidOperation(QStringLiteral("Unknown gallery format \"%1\"").arg(name.trimmed()));
        // Compared after parsing, so "jpg,jpeg" counts as a repeat too.
        if (std::find(formats.begin(), formats.end(), *format) != formats.end())
            throw EInvalidOperation(QStringLiteral("Gallery format \"%1\" named twice").arg(name.trimmed()));
        formats.push_back(*format);
    }
    if (!IsFallbackFormat(formats.back()))
        throw EInvalidOperation(QStringLiteral("The last gallery format must be jpg or png"));
    return formats;
}

QString GalleryFormatsText(const std::vector<TGalleryFormat>& formats)
{
    QStringList names;
    // The spelling is not kept: a list read from "WebP,JPEG" is written as "webp,jpg".
    for (TGalleryFormat format : formats)
        names << GalleryFormatExtension(format);
    return names.join(QLatin1Char(','));
}
