/*
 * Plays back a GIF by painting its frames in turn onto one persistent screen image. The
 * constructor has giflib read the whole file, colour indices included, so damage anywhere in it
 * surfaces there. Each call of Next then draws one saved frame over what earlier ones left, hands
 * out a copy, and applies that frame's disposal to prepare the screen for the next call. Frames
 * therefore come in file order only, without a way back.
 */
#include "imaging/formats/GifAnimation.h"

#include "imaging/core/Picture.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace {

struct Source {
    const QByteArray* data;
    qsizetype pos = 0;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int count)
{
    auto* source = static_cast<Source*>(gif->UserData);
    // A count smaller than requested tells giflib that the data ran out.
    const qsizetype n = std::clamp<qsizetype>(source->data->size() - source->pos, 0, std::max(count, 0));
    std::memcpy(out, source->data->constData() + source->pos, std::size_t(n));
    source->pos += n;
    return int(n);
}

[[noreturn]] void Damaged(int error)
{
    // GifErrorString returns null for codes it does not know.
    const char* text = GifErrorString(error);
    throw EDamagedPicture(std::string("Error reading GIF: ") + (text ? text : "damaged data"));
}

GraphicsControlBlock ControlOf(GifFileType* gif, int frame)
{
    // These defaults stand when the frame has no graphic control extension, which is why the
    // call's result is not needed.
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    DGifSavedExtensionToGCB(gif, frame, &gcb);
    return gcb;
}

QRect Bounds(const SavedImage& image, const QSize& screen)
{
    const GifImageDesc& d = image.ImageDesc;
    // A frame may reach past the screen: one at left 90 and 20 wide on a screen of 100 keeps
    // columns 90 to 99.
    return QRect(d.Left, d.Top, d.Width, d.Height).intersected(QRect(QPoint(0, 0), screen));
}

void Draw(QImage& screen, const SavedImage& image, const ColorMapObject* map, int transparent)
{
    const GifImageDesc& d = image.ImageDesc;
    const QRect area = Bounds(image, screen.size());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(screen.scanLine(y));
        // Rows are spaced by the frame's full width, even where the drawn area is cut.
        const GifByteType* in = image.RasterBits + std::size_t(y - d.Top) * std::size_t(d.Width);
        for (int x = area.left(); x <= area.right(); ++x) {
            const int index = in[x - d.Left];
            // A skipped pixel keeps what earlier frames drew. The second test also prevents
            // reading past the end of the colour map.
            if (index == transparent || index >= map->ColorCount)
                continue;
            const GifColorType c = map->Colors[index];
            row[x] = qRgb(c.Red, c.Green, c.Blue);
        }
    }
}

}  // namespace

void TGifFrames::Closer::operator()(GifFileType* gif) const
{
    int error = 0;
    DGifCloseFile(gif, &error);
}

TGifFrames::TGifFrames(const QByteArray& data)
{
    // This local is gone once the constructor returns, so giflib must do all its reading here;
    // Next uses only what DGifSlurp saved.
    Source source{&data};
    int error = 0;
    gif_.reset(DGifOpen(&source, ReadBytes, &error));
    if (!gif_)
        Damaged(error);
    if (DGifSlurp(gif_.get()) != GIF_OK)
        Damaged(gif_->Error);
    CheckPictureSize(gif_->SWidth, gif_->SHeight);
    if (gif_->SWidth <= 0 || gif_->SHeight <= 0 || gif_->ImageCount < 1)
        throw EDamagedPicture("Error reading GIF: no picture");
    screen_ = QImage(gif_->SWidth, gif_->SHeight, QImage::Format_ARGB32);
    if (screen_.isNull())
        throw EReadError("Error reading GIF: not enough memory");
    // A new QImage holds undefined pixels, and the first frame need not cover the screen.
    screen_.fill(Qt::transparent);
}

TGifFrames::~TGifFrames() = default;

int TGifFrames::Count() const { return gif_->ImageCount; }

bool TGifFrames::Next(TAnimationFrame& frame)
{
    if (next_ >= gif_->ImageCount)
        return false;
    const SavedImage& image = gif_->SavedImages[next_];
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif_->SColorMap;
    if (!map || !image.RasterBits)
        throw EDamagedPicture("Error reading GIF: a frame without colours");
    // next_ advances only after the check above, so a frame without colours raises again if Next
    // is called again.
    const GraphicsControlBlock gcb = ControlOf(gif_.get(), next_++);
    // Must be taken before Draw; the copy is made only for frames that need it.
    const QImage before = gcb.DisposalMode == DISPOSE_PREVIOUS ? screen_.copy() : QImage();
    Draw(screen_, image, map, gcb.TransparentColor);
    // GIF delays are in 1/100 s; browsers show a delay under 2 as 1/10 s.
    frame = {screen_.copy(), gcb.DelayTime < 2 ? 100 : gcb.DelayTime * 10};
    // Disposal comes after the copy, so the caller still sees this frame whole. The frame's area
    // becomes transparent, not the file's background colour.
    if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
        const QRect area = Bounds(image, screen_.size());
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(screen_.scanLine(y)) + area.left(), area.width(), QRgb(0));
    } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
        screen_ = before;
    }
    return true;
}
