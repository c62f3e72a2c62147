// The per-file work of the thumbnail loader, done off the GUI thread: tell the
// format, decode (JPEGs at the smallest reduced size still covering the box),
// fit into 130 x 130; or, for anything that cannot be shown, the file type's
// icon on a button-face background.
#pragma once

#include "imaging/load/PictureForBox.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class TFile;

inline constexpr int ThumbBoxWidth = 130;
inline constexpr int ThumbBoxHeight = 130;

struct TThumbResult {
    // Format_BGR888, or Format_ARGB32 for a picture with transparency (the
    // grid draws the checkerboard under it); at most the box asked for.
    QImage Image;
    // The picture's full size; for an icon cell the icon's size.
    int PicWidth = 0;
    int PicHeight = 0;
    // False for an icon cell.
    bool Decoded = false;
    // The JPEG reduction used (3 = 1/8, 2 = 1/4, 1 = 1/2, 0 = full size or not a JPEG).
    int JpegScale = 0;
    // For an icon cell: why the picture cannot be shown (its data ends early
    // or is corrupt, an unknown format, a file that cannot be opened).
    QString Damage;
    // A quick stand-in (a JPEG's own small thumbnail) that the real picture replaces later.
    bool StandIn = false;
    // Nothing yet: the cell takes its place now (a later one in view is
    // ready), its picture and facts follow.
    bool Pending = false;
    // The cell box the picture was made for (0: any).
    int Box = 0;
};

// Ready-made icon cells (the 32 x 32 icon drawn on the button-face colour),
// one per file name extension, plus one for folders and one for any file.
// Icons can only be had on the GUI thread, so that thread fills the cache
// before a load starts (Prepare); the loader thread only reads it (Find).
class TIconImages {
public:
    // GUI thread: makes the folder and the any-file cells.
    TIconImages();

    // GUI thread: adds the cell of File's extension when it is not known yet.
    void Prepare(const TFile& file);
    template <class Files>
    void PrepareAll(const Files& files)
    {
        for (const TFile& file : files)
            Prepare(file);
    }

    // Any thread: the folder cell for a folder, the cell of File's extension,
    // or the any-file cell when the extension was never prepared.
    QImage Find(const TFile& file) const;

private:
    mutable std::mutex mutex_;
    QHash<QString, QImage> cells_;  // by lower-case extension
    QImage folderCell_;
    QImage fileCell_;
};

// One file of each name extension among Files, for TIconImages::PrepareAll.
std::vector<TFile> OnePerExtension(const std::vector<TFile>& files);

class TBitmap;
// Any thread: Thumb's pixels as a cell shows them, 24 bits unless it has
// transparency, which is kept.
QImage CellImage(TBitmap& thumb);

// Any thread. The picture of FileName reduced by Method to fit BoxWidth x
// BoxHeight (never enlarged), JPEGs decoded at the smallest reduction still
// covering the box; nothing when the format is unknown or the picture has no
// size. Options say how to read the picture (its box is set here). Throws
// what loading, decoding or resizing raise.
std::optional<TThumbResult> DecodeIntoBox(const QString& fileName, int method, int boxWidth, int boxHeight,
                                          TLoadOptions options = {});

// Any thread: File's icon cell. Never throws.
TThumbResult IconThumb(const TFile& file, const TIconImages& icons) noexcept;

// Any thread: what Make gives, or File's icon cell when it gives nothing or
// throws (the cell then says why). Never throws.
TThumbResult MakeThumb(const TFile& file, const TIconImages& icons,
                       const std::function<std::optional<TThumbResult>()>& make) noexcept;

// Loader thread (never touches a widget). The thumbnail of File resized by
// Method (a ResizeToBox method, 0 to 7); the icon cell from Icons when the file
// cannot be decoded for any reason. Never throws.
// Options say how pictures are read (their box is the thumbnail's).
TThumbResult MakeThumb(const TFile& file, int method, const TIconImages& icons,
                       const TLoadOptions& options = {}) noexcept;
