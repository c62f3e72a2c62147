// What a batch run is given and what it says about each file.
#pragma once

#include "imaging/formats/SaveOptions.h"

#include <QString>
#include <cstdint>

enum class TBatchMode : std::uint8_t { Thumbnails = 0, Convert = 1, Resize = 2 };

// What to do when an output file exists: overwrite, keep it, or ask.
enum class TReplace : std::uint8_t { Yes = 0, No = 1, Ask = 2 };

// The inputs of a run, taken once when it starts.
struct TBatchSettings {
    TBatchMode Mode = TBatchMode::Thumbnails;
    QString Folder;                           // destination, with or without a trailing separator
    QString Prefix = QStringLiteral("TN-");   // thumbnails only
    int Format = 0;                           // row of TargetFormats
    int Width = 128;                          // thumbnail box, or size of resized pictures
    int Height = 96;
    bool Clever = true;                       // thumbnails: turn the box; resize: keep the aspect ratio
    TReplace Replace = TReplace::Ask;
    int Method = 6;                           // a ResizeQualities[i].Method (Lanczos3)
    TSaveOptions SaveOptions;                 // encoder settings of written files
    bool AutoRotate = true;                   // pictures turned upright by their EXIF orientation
    bool NeverEnlarge = false;                // resize: no side grows, a smaller picture keeps its size
};

// One picture of a run.
struct TBatchItem {
    QString FullName;  // the source file
    QString Name;      // its name without folder: the output name is built from it
    QString Caption;   // shown while the file is handled
    QString SubFolder; // below the destination, for mirrored folder trees; empty for the destination itself
};
// An item for a path alone: the name and the caption are the path's file name.
TBatchItem ItemForFile(const QString& fullName);

enum class TFileStatus : std::uint8_t {
    Written,
    Kept,     // the output existed and was left as it was
    Skipped,  // not a picture of a known format, or one that would not load
    Failed,   // could not be read or written: a missing or irregular file, a damaged picture, a write error
};

struct TFileOutcome {
    TFileStatus Status = TFileStatus::Written;
    QString Reason;  // for Skipped and Failed
    // Failed in a way every later file would fail too (the destination gone,
    // no space left): the run ends after this file.
    bool EndsRun = false;
    // Failed because its own output could not be created or written (a
    // read-only file or a folder in its place too): the dialog ends its run
    // there, so that the user sees the cause before the rest fails alike.
    bool WriteFault = false;
};
