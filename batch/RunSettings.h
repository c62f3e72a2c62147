// The choices a completed run leaves in its mode's section of the settings
// file, for the batch dialog to propose next time.
#pragma once

#include "batch/BatchTypes.h"

// Thumbnails: Format, ThWidth, ThHeight, Clever, Prefixe, Replace; convert:
// Format, Replace; resize: Format, ThWidth, ThHeight, Clever, NeverEnlarge
// (only when on), Replace.
void StoreRunSettings(const QString& iniFileName, const QString& section, const TBatchSettings& settings);
