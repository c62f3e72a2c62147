// vignar-batch: thumbnails, conversions and resized copies of pictures from the
// command line, with the batch core of the batch dialog.
#include "base/MemoryReuse.h"
#include "cli/CliRun.h"

#include <QFile>

int main(int argc, char** argv)
{
    RestartWithHugePages(argv);
    KeepFreedMemoryForReuse();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QFile::decodeName(argv[i]);
    return RunTool(args);
}
