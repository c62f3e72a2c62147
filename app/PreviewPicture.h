// The picture behind the preview pane: the selected file, upright, read when
// its extension names a picture format that its content confirms. A JPEG is
// decoded only as large as the pane needs, which keeps a 24-megapixel photo's
// preview quick without looking softer.
#pragma once

#include "imaging/load/PictureForBox.h"

#include <QSize>
#include <QString>
#include <memory>

class TPicture;

class TPreviewPicture {
public:
    // Reads FileName for a pane of Box; raises the picture's error when the
    // file cannot be read, or EReadError when its content is not of the kind
    // its extension announces.
    void Load(const QString& fileName, QSize box);
    // The picture, or nullptr before the first load.
    TPicture* Picture() const { return picture_.get(); }
    // The upright size of the whole picture.
    QSize FullSize() const { return fullSize_; }
    // A reduced JPEG that would show softer in Box than a full decode: it is
    // read again at the reduction Box needs.
    void CoverBox(QSize box);
    // The JPEG reduction in use (0 none, 1 to 3 for 1/2 to 1/8).
    int Scale() const { return scale_; }
    // Why the picture shown is incomplete (its data ends early or is
    // corrupt: what could be decoded is shown); empty for a sound picture.
    const QString& Damage() const { return damage_; }

    // How pictures are read (auto-rotation, colours); the box is the pane's.
    TLoadOptions Options;

private:
    std::unique_ptr<TPicture> picture_;
    QString fileName_;
    QSize fullSize_;
    int scale_ = 0;
    QString damage_;
};
