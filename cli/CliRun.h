// vignar-batch from its arguments to its exit status.
#pragma once

#include <QStringList>

// Args: the arguments after the program name. Returns the exit status: 0 every
// file written or kept, 1 some file failed, 2 bad usage.
int RunTool(const QStringList& args);
