// Writes the manual page and the bash completion of vignar-batch at build time:
//   vignar-batch-docs MAN_FILE COMPLETION_FILE
#include "cli/CliDocs.h"

#include <QFile>
#include <cstdio>

namespace {

bool WriteText(const char* path, const QString& text)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: vignar-batch-docs MAN_FILE COMPLETION_FILE\n", stderr);
        return 2;
    }
    return WriteText(argv[1], ManPage()) && WriteText(argv[2], BashCompletion()) ? 0 : 1;
}
