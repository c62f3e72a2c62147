// The picture work of the thumbnail and resize runs on one file.
#pragma once

#include "imaging/formats/FormatDetect.h"
#include "imaging/load/PictureForBox.h"

#include <QString>
#include <memory>

class TBitmap;
class TPicture;

struct TSource {
    std::unique_ptr<TBitmap> Picture;  // upright, decoded; null when the file is skipped
    QString SkipReason;
    ImageKind Kind = ikUnknown;  // what the content is
    int JpegScale = 0;           // the JPEG reduction used (0 = none or not a JPEG)
    TPictureMetadata Metadata;   // what the options asked to keep
};

// The file's picture, told by its content (never its name), decoded upright
// through LoadPictureForBox: a JPEG at the strongest reduction that still
// covers BoxWidth x BoxHeight. A file of unknown format or that fails to load
// gives no picture and the reason. Raises EFOpenError when the file cannot be
// opened (or is not a regular file) and EDamagedPicture when its data ends
// early or is corrupt. Options' box is replaced by the one given.
TSource LoadSource(const QString& fileName, int boxWidth, int boxHeight, TLoadOptions options = {});

// Whether a thumbnail box is turned for the picture: only with Clever, and only
// for a landscape box and a portrait picture or the other way round.
bool SwapBox(bool clever, int boxWidth, int boxHeight, int pictureWidth, int pictureHeight);

// Target holds Source fitted into the box (turned as SwapBox says), never enlarged.
void MakeThumbnail(TPicture& source, TPicture& target, int boxWidth, int boxHeight, bool clever, int method);
