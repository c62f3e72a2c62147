// Which pictures a gallery makes of one source: every width of the ladder that
// the source covers, in every format, with their names and srcset lists.
#pragma once

#include "gallery/GalleryFormats.h"

#include <QSize>
#include <QString>
#include <vector>

// 320 fills a grid cell on a plain screen, 400 on a phone at twice its pixels
// (the phone's first screen, on which its first paint waits, half of 640's
// bytes), 640 on a denser phone or a HiDPI desktop; the larger ones are for
// the viewer, up to a 4K screen's width.
std::vector<int> DefaultGalleryWidths();
std::vector<TGalleryFormat> DefaultGalleryFormats();

// "480,960,1600": positive widths up to 16384, in any order. Raises
// EInvalidOperation for anything else or an empty list.
std::vector<int> ParseGalleryWidths(const QString& list);
QString GalleryWidthsText(const std::vector<int>& widths);

struct TRenditionOptions {
    std::vector<int> Widths = DefaultGalleryWidths();
    std::vector<TGalleryFormat> Formats = DefaultGalleryFormats();
    // No picture taller than the ladder's top either: a portrait's largest
    // file is as large as a landscape's, not twice (its top is for zoom,
    // and it costs the most time and memory). Off only for the files of
    // galleries made before.
    bool WithinTop = true;
};

struct TRendition {
    int Width = 0;
    int Height = 0;
    TGalleryFormat Format = TGalleryFormat::Jpeg;
    QString FileName;  // no folder
};

struct TRenditionPlan {
    std::vector<int> Widths;  // ascending, never above the source's width
    std::vector<TGalleryFormat> Formats;  // order of preference, the fallback last
    std::vector<TRendition> Outputs;  // per format in that order, widths ascending

    bool IsEmpty() const { return Outputs.empty(); }
    int LargestWidth() const { return Widths.empty() ? 0 : Widths.back(); }
    TGalleryFormat FallbackFormat() const { return Formats.back(); }
    // The output of that format and width (both planned).
    const TRendition& Output(TGalleryFormat format, int width) const;
    const TRendition& Largest(TGalleryFormat format) const { return Output(format, LargestWidth()); }
    // "FOLDER/name-320.avif 320w, FOLDER/name-640.avif 640w"; Folder is a URL
    // path ending in '/' or empty, the names are encoded as path segments.
    QString Srcset(TGalleryFormat format, const QString& folderUrl) const;
};

// Upright is the source's size as shown (its orientation applied). Widths
// above it are dropped and, when any was, the source's own width ends the
// ladder instead: nothing is ever enlarged. With WithinTop, so are widths
// whose height would pass the ladder's largest width, and the widest whose
// height does not ends the ladder, but never below the ladder's next width
// down. No width or height passes what one of the formats takes (WebP's
// 16383): the widest that fits ends the ladder. Heights keep the aspect
// ratio, rounded to the nearest pixel. An empty size gives an empty plan.
TRenditionPlan PlanRenditions(QSize upright, const TRenditionOptions& options, const QString& slug);
// The rounding every height of a plan uses.
int RenditionHeight(QSize upright, int width);
