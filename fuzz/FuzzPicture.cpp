// One picture reader, fed through the path every consumer takes: the kind
// told from the content, then the picture loaded, decoded and made into a
// thumbnail. Any EImageError is a fine answer; a crash, a leak, a sanitizer
// report, a hang or runaway memory is a finding.
#include "Bitmap.h"
#include "ImageType.h"
#include "Picture.h"
#include "PictureSteps.h"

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

void Load(const QString& path)
{
    const TSource source = LoadSource(path, 128, 96);
    if (!source.Picture)
        return;
    TBitmap thumb;
    MakeThumbnail(*source.Picture, thumb, 128, 96, true, 6);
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
        Load(path);
    } catch (const EImageError&) {
    }
    return 0;
}
