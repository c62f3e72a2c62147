// A run over several worker threads that behaves as the same run made one
// item after another in list order.
#pragma once

#include "batch/RunEngine.h"

#include <functional>
#include <vector>

// Groups of item indices, each in list order, the groups ordered by their
// first item. Items that share a path (the same output, or one's output is
// another's source) fall into one group, so that within a group the order of
// the sequential run is kept; different groups touch different files.
std::vector<std::vector<int>> GroupBySharedPaths(const TRunEngine& run, const std::vector<TBatchItem>& items);

// Begin, every item handled (groups shared among up to Jobs workers, a group
// on one worker), End. Failures are reported and the run goes on, but for one
// that ends it: then no worker takes another item. StopRequested, asked
// before each item (from the workers), true: the items in hand are finished,
// no other is taken, and the run ends as stopped.
TRunSummary RunInParallel(TRunEngine& run, const std::vector<TBatchItem>& items, int jobs,
                          const std::function<bool()>& stopRequested = {});
