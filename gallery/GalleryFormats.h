// The picture formats a gallery offers, in the browser's terms.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

enum class TGalleryFormat { Avif, Webp, Jpeg, Png };

// File extension without the dot ("avif", "webp", "jpg", "png").
QString GalleryFormatExtension(TGalleryFormat format);
// The MIME type a <source type> names.
QString GalleryFormatMime(TGalleryFormat format);
// "avif", "webp", "jpg"/"jpeg", "png" (case ignored); nothing for any other name.
std::optional<TGalleryFormat> ParseGalleryFormat(const QString& name);
// The widest and tallest picture the format's encoder takes (WebP's 16383,
// JPEG's 65500, AV1's 65536; PNG none that matters).
int GalleryFormatMaxSide(TGalleryFormat format);
// Only JPEG and PNG show in every browser: the <img> fallback must be one of them.
bool IsFallbackFormat(TGalleryFormat format);

// A list of formats in order of preference ("avif,webp,jpg"). Raises
// EInvalidOperation for an unknown or repeated name, an empty list, or a list
// whose last format cannot be the fallback.
std::vector<TGalleryFormat> ParseGalleryFormats(const QString& list);
QString GalleryFormatsText(const std::vector<TGalleryFormat>& formats);
