// One picture reader, fed through the path every consumer takes
// (LoadPictureForBox: the kind told from the content, the reduced decoding,
// orientation, colours), then made into a thumbnail. Inputs of odd length are
// read as the preview reads them, damaged data accepted. Any EImageError is a fine answer; a crash, a leak, a sanitizer
// report, a hang or runaway memory is a finding.
#include "imaging/Bitmap.h"
#include "imaging/FoncForImages.h"
#include "imaging/ImageType.h"
#include "imaging/Picture.h"
#include "imaging/PictureForBox.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QString InputPath()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("input"));
}

void Load(const QString& path, bool acceptDamaged)
{
    TLoadOptions options;
    options.BoxWidth = 128;
    options.BoxHeight = 96;
    options.AcceptDamaged = acceptDamaged;
    const TLoadedPicture loaded = LoadPictureForBox(path, options);
    TBitmap thumb;
    ResizeToBox(*loaded.Picture, thumb, options.BoxWidth, options.BoxHeight, 6);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    if (DetectImageKindOfBytes(bytes, static_cast<qsizetype>(size)) != FUZZ_KIND)
        return -1;  // another reader's input: not kept in the corpus
    const QString path = InputPath();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes, static_cast<qint64>(size));
    file.close();
    try {
        Load(path, size % 2 == 1);
    } catch (const EImageError&) {
    }
    return 0;
}
