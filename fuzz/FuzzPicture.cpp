// One picture reader, fed through the path every consumer takes
// (LoadPictureForBox: the kind told from the content, the reduced decoding,
// orientation, colours), then made into a thumbnail. The input's length picks
// the consumer's options, so that every path is taken without spending input
// bytes on them: odd lengths are read as the preview reads them (damaged data
// accepted), some at full size as a conversion reads them, some for a small
// box, some with alpha and metadata kept; a JPEG's head is also read as the
// grid reads it for a stand-in, and every file's container is walked as an
// album's download blanks its location. Any EImageError is a fine answer; a crash, a leak, a
// sanitizer report, a hang or runaway memory is a finding.
#include "imaging/core/Bitmap.h"
#include "imaging/ops/PictureOps.h"
#include "imaging/formats/FormatDetect.h"
#include "imaging/core/Picture.h"
#include "imaging/load/PictureForBox.h"
#include "imaging/metadata/ExifThumb.h"
#include "imaging/metadata/LocationPatches.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

constexpr ImageKind kKinds[] = {FUZZ_KINDS};

QString InputPath()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("input"));
}

TLoadOptions OptionsFor(std::size_t size)
{
    TLoadOptions options;
    options.AcceptDamaged = size % 2 == 1;
    const bool fullSize = size / 2 % 2 == 1;
    // A small box too, so that pictures of a few hundred pixels take the
    // eighth-size decoding.
    const int box = size / 8 % 2 == 1 ? 16 : 128;
    options.BoxWidth = fullSize ? 0 : box;
    options.BoxHeight = fullSize ? 0 : box * 3 / 4;
    options.KeepAlpha = options.ReadMetadata = size / 4 % 2 == 1;
    return options;
}

void Load(const QString& path, std::size_t size)
{
    const TLoadedPicture loaded = LoadPictureForBox(path, OptionsFor(size));
    TBitmap thumb;
    ResizeToBox(*loaded.Picture, thumb, 128, 96, 6);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const ImageKind kind = DetectImageKindOfBytes(bytes, static_cast<qsizetype>(size));
    if (std::ranges::find(kKinds, kind) == std::end(kKinds))
        return -1;  // another reader's input: not kept in the corpus
    const QString path = InputPath();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes, static_cast<qint64>(size));
    file.close();
    if (kind == ikJpeg) {
        // The grid's quick reads of a JPEG's head: its EXIF thumbnail and its size.
        QSize fullSize;
        ExifStandIn(path, QSize(128, 128), fullSize);
        JpegUprightSize(path);
    }
    // On an exact copy, so that the sanitizers see a byte read past its end.
    std::vector<std::uint8_t> copy(data, data + size);
    EraseLocationIn(copy.data(), qint64(copy.size()));
    try {
        Load(path, size);
    } catch (const EImageError&) {
    }
    return 0;
}
