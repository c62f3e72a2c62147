#include "grid/ThumbSource.h"

#include "imaging/core/Bitmap.h"
#include "imaging/metadata/ExifThumb.h"
#include "imaging/ops/PictureOps.h"
#include "imaging/core/Picture.h"
#include "grid/SearchFiles.h"

#include <QImageReader>

namespace {

// The cache's entries are made once and shown on every visit: a sharp kernel.
constexpr int LargeMethod = 7;  // Mitchell

// The upright size read from the picture's header, for entries that do not
// record it and for files not in view yet.
QSize HeaderSize(const QString& fileName)
{
    if (const QSize jpeg = JpegUprightSize(fileName); !jpeg.isEmpty())
        return jpeg;
    QImageReader reader(fileName);
    QSize size = reader.size();
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    return size;
}

// A cell's facts from the picture's header alone: its picture is made when
// it shows, and a folder of many thousand files is listed in seconds.
std::optional<TThumbResult> HeaderFacts(const QString& fileName)
{
    const QSize size = HeaderSize(fileName);
    if (size.isEmpty())
        return std::nullopt;
    TThumbResult facts;
    facts.PicWidth = size.width();
    facts.PicHeight = size.height();
    facts.Decoded = true;
    return facts;
}

// Entries of other programs come in any PNG format; transparency is kept.
QImage ForResizing(const QImage& picture)
{
    return picture.hasAlphaChannel() ? picture.convertToFormat(QImage::Format_ARGB32) : picture;
}

}  // namespace

TThumbSource::TThumbSource(int method, int cellBox, std::shared_ptr<const TThumbnailCache> cache,
                           std::shared_ptr<const TIconImages> icons, const TLoadOptions& options)
    : method_(method),
      cellBox_(cellBox),
      cache_(options.AutoRotate && options.ConvertToSrgb ? std::move(cache) : nullptr),
      icons_(std::move(icons)),
      options_(options)
{
}

TThumbResult TThumbSource::Make(const TFile& file, TPictureNeed need) const noexcept
{
    TThumbResult made = MakeThumb(file, *icons_, [&]() -> std::optional<TThumbResult> {
        if (cache_ && cache_->Covers(file.FullName))
            if (const auto stamp = TPictureStamp::Of(file.FullName))
                return FromCache(file, *stamp, need);
        if (need == TPictureNeed::FactsOnly)
            if (auto facts = HeaderFacts(file.FullName))
                return facts;
        return DecodeIntoBox(file.FullName, method_, cellBox_, cellBox_, options_);
    });
    made.Box = cellBox_;
    return made;
}

TThumbResult TThumbSource::FromCache(const TFile& file, const TPictureStamp& stamp, TPictureNeed need) const
{
    const QString& name = file.FullName;
    if (need == TPictureNeed::FactsOnly)
        if (const auto size = cache_->Check(name, stamp); size && !size->isEmpty()) {
            TThumbResult facts;
            facts.PicWidth = size->width();
            facts.PicHeight = size->height();
            facts.Decoded = true;
            return facts;
        }
    if (auto hit = cache_->Find(name, stamp))
        return Cell(hit->Image, hit->FullSize.isEmpty() ? HeaderSize(name) : hit->FullSize);
    if (const auto damage = cache_->Failure(name, stamp)) {
        TThumbResult icon = IconThumb(file, *icons_);
        icon.Damage = *damage;
        return icon;
    }
    if (need == TPictureNeed::FactsOnly)
        if (auto facts = HeaderFacts(name))
            return *std::move(facts);
    if (need != TPictureNeed::Final) {
        QSize fullSize;
        const QImage standIn = ExifStandIn(name, QSize(cellBox_, cellBox_), fullSize);
        if (!standIn.isNull()) {
            TThumbResult result = Cell(standIn, fullSize);
            result.StandIn = true;
            return result;
        }
    }
    std::optional<TThumbResult> large;
    try {
        large = DecodeIntoBox(name, LargeMethod, LargeThumbSize, LargeThumbSize, options_);
    } catch (const EFOpenError&) {
        throw;  // gone or unreadable now: nothing to remember
    } catch (const EImageError& e) {
        cache_->StoreFailure(name, stamp, e.Message());
        throw;  // the cell tells why
    } catch (...) {
    }
    if (!large) {
        cache_->StoreFailure(name, stamp);
        return IconThumb(file, *icons_);
    }
    const QSize fullSize(large->PicWidth, large->PicHeight);
    cache_->Store(name, stamp, large->Image, fullSize);
    TThumbResult result = Cell(large->Image, fullSize);
    result.JpegScale = large->JpegScale;
    return result;
}

TThumbResult TThumbSource::Cell(const QImage& picture, QSize fullSize) const
{
    TBitmap source;
    source.SetImage(ForResizing(picture));
    TBitmap cell;
    ResizeToBox(source, cell, cellBox_, cellBox_, method_);
    TThumbResult result;
    result.Image = CellImage(cell);
    result.PicWidth = fullSize.width();
    result.PicHeight = fullSize.height();
    result.Decoded = true;
    return result;
}
