// The frames of a GIF animation, composed as a viewer shows them, one at a
// time (a long animation is never held whole).
#pragma once

#include "imaging/formats/WebpCodec.h"

#include <QByteArray>
#include <QImage>
#include <memory>

struct GifFileType;

class TGifFrames {
public:
    // Reads the file's structure; raises EDamagedPicture for data giflib cannot read.
    explicit TGifFrames(const QByteArray& data);
    ~TGifFrames();
    TGifFrames(const TGifFrames&) = delete;
    TGifFrames& operator=(const TGifFrames&) = delete;

    int Count() const;
    QSize Size() const { return screen_.size(); }
    // The next frame on the whole logical screen (Format_ARGB32, transparent
    // where nothing was drawn yet), earlier frames' disposal applied; false
    // after the last one.
    bool Next(TAnimationFrame& frame);

private:
    struct Closer {
        void operator()(GifFileType* gif) const;
    };
    std::unique_ptr<GifFileType, Closer> gif_;
    QImage screen_;
    int next_ = 0;
};
