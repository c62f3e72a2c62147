// vignar-batch: thumbnails, conversions and resized copies of pictures from the
// command line, with the batch core of the batch dialog.
#include "cli/CliRun.h"

#include <QFile>
#include <malloc.h>

namespace {

// A batch decodes one photo after another into buffers of the same sizes.
// The allocator keeps what one file freed for the next (up to its largest
// heap block), instead of handing it back and taking the same memory again
// page by page: with a video-coded photo that was a third of the time.
void KeepFreedMemoryForTheNextFile()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

}  // namespace

int main(int argc, char** argv)
{
    KeepFreedMemoryForTheNextFile();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QFile::decodeName(argv[i]);
    return RunTool(args);
}
