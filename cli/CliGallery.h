// The gallery command of vignar-batch: the inputs' pictures as one gallery
// below -o, through the gallery's run engine.
#pragma once

#include "cli/CliInputs.h"
#include "cli/CliOptions.h"

class TTerminalUi;

// Inputs: all of the gallery's, before any shard is taken (names and albums
// depend on all of them); Slice: the pictures this run makes (a shard's, none
// with --pages-only); Operands: the paths given; Unusable: inputs reported
// already. Returns the exit status.
int RunGallery(const TCliOptions& options, const QStringList& operands, const std::vector<TInputFile>& inputs,
               const std::vector<TBatchItem>& slice, int unusable, TTerminalUi& ui);
