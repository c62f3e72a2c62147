// The picture work of the thumbnail and resize runs on one file.
#pragma once

#include <QString>
#include <memory>

class TPicture;

struct TSource {
    std::unique_ptr<TPicture> Picture;  // null when the file is skipped
    QString SkipReason;
};

// The file's picture, of the class its content (never its name) calls for,
// loaded. A JPEG is set to decode at the strongest reduction that still covers
// BoxWidth x BoxHeight (ChooseJpegScale on its full size). A file of unknown
// format or that fails to load gives no picture and the reason. Raises the
// format test's EFOpenError when the file cannot be opened.
TSource LoadSource(const QString& fileName, int boxWidth, int boxHeight);

// Whether a thumbnail box is turned for the picture: only with Clever, and only
// for a landscape box and a portrait picture or the other way round.
bool SwapBox(bool clever, int boxWidth, int boxHeight, int pictureWidth, int pictureHeight);

// Target holds Source fitted into the box (turned as SwapBox says), never enlarged.
void MakeThumbnail(TPicture& source, TPicture& target, int boxWidth, int boxHeight, bool clever, int method);
