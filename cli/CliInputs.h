// The files a vignar-batch run handles: its file and folder operands, the
// paths of --files-from, a shard of them.
#pragma once

#include "batch/FolderInputs.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

// The paths of a file list: one per line (a final line end optional), or
// separated by NUL bytes; empty entries are dropped. Names are the system's
// bytes, decoded as file names are.
QStringList SplitFileList(const QByteArray& bytes, bool nulSeparated);

// The files Index, Index + Count, Index + 2 Count... of the inputs sorted by
// path: the same slice whatever the order the inputs came in.
std::vector<TInputFile> ShardOf(std::vector<TInputFile> inputs, int index, int count);
