// Where a cell's picture comes from: the shared thumbnail cache when it holds
// a valid entry, a JPEG's EXIF thumbnail as a quick stand-in, else the picture
// itself (whose large thumbnail then goes into the cache). Any thread.
#pragma once

#include "grid/ThumbMaker.h"
#include "grid/ThumbnailCache.h"

#include <memory>

class TFile;

// What a load asks for one file.
enum class TPictureNeed {
    FactsOnly,  // the facts suffice when the cache has them; the picture comes when the cell shows
    StandIn,    // a stand-in will do for now
    Final,      // the real picture
};

class TThumbSource {
public:
    // Method: the cells' resize quality; CellBox: the side of the cells'
    // picture area in device pixels. Cache may be null (no cache); it is
    // only used for upright sRGB pictures, which is what it holds. Options:
    // how pictures are read.
    TThumbSource(int method, int cellBox, std::shared_ptr<const TThumbnailCache> cache,
                 std::shared_ptr<const TIconImages> icons, const TLoadOptions& options = {});

    // Never throws: what cannot be shown becomes its icon cell. With
    // FactsOnly, a result may come without Image (its sizes filled). Its Box
    // is CellBox.
    TThumbResult Make(const TFile& file, TPictureNeed need) const noexcept;

    int CellBox() const { return cellBox_; }

private:
    TThumbResult FromCache(const TFile& file, const TPictureStamp& stamp, TPictureNeed need) const;
    TThumbResult Cell(const QImage& picture, QSize fullSize) const;

    int method_;
    int cellBox_;
    std::shared_ptr<const TThumbnailCache> cache_;
    std::shared_ptr<const TIconImages> icons_;
    TLoadOptions options_;
};
