// The gallery command of vignar-batch: the inputs' pictures as one gallery
// below -o, through the gallery's run engine.
#pragma once

#include "cli/CliInputs.h"
#include "cli/CliOptions.h"

class TTerminalUi;

// Inputs: every picture of the gallery (the run handles the shard's slice
// only); Operands: the paths given. Returns the exit status.
int RunGallery(const TCliOptions& options, const QStringList& operands, const std::vector<TInputFile>& inputs,
               TTerminalUi& ui);
