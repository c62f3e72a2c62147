// What an exception raised while a file was handled means for that file and
// for the run, read the same way by every kind of run.
#pragma once

#include "batch/BatchTypes.h"

#include <cstdint>
#include <exception>

// What a run makes of a failure of no known cause (not a file that could not
// be opened or written, nor damaged picture data). A gallery takes such a file
// for one that is no picture and skips it; the other runs fail it.
enum class TOtherFailure : std::uint8_t { Fails, Skips };

// The outcome of a file whose handling raised Failure (a std::exception; any
// other is raised again). A destination that takes no more files ends the run;
// an output that cannot be created is a write fault.
TFileOutcome FailureOutcome(const std::exception_ptr& failure, TOtherFailure other);
