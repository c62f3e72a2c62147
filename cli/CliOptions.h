// The command line of vignar-batch.
#pragma once

#include "BatchTypes.h"

#include <QStringList>

struct TCliOptions {
    TBatchSettings Settings;
    QStringList Files;
    int Jobs = 0;  // files handled at once; 0 for the number of cores
    bool Help = false;
};

struct TParsedCommandLine {
    TCliOptions Options;
    QString Error;  // set for bad usage
};

// Args: the arguments after the program name.
TParsedCommandLine ParseCommandLine(const QStringList& args);

// The short reminder printed with a usage error.
QString UsageText();
// The full text of --help.
QString HelpText();
