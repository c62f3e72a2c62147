/*
 * Spreads a run over threads without letting two items that share a path be handled at once. Items
 * are first joined into groups through the paths they touch, then workers draw whole groups from a
 * shared counter. Begin is called before the threads start and End after they have joined, both on
 * the calling thread.
 */
#include "batch/ParallelRun.h"

#include "batch/OutputPath.h"

#include <QHash>
#include <atomic>
#include <functional>
#include <numeric>
#include <thread>

namespace {

class TDisjointSets {
public:
    explicit TDisjointSets(int count) : parent_(std::size_t(count)) { std::iota(parent_.begin(), parent_.end(), 0); }

    int Root(int i)
    {
        while (parent_[std::size_t(i)] != i)
            i = parent_[std::size_t(i)] = parent_[std::size_t(parent_[std::size_t(i)])];
        return i;
    }
    // The smaller index stays the root, so that a group's root is its first item.
    void Join(int a, int b)
    {
        a = Root(a);
        b = Root(b);
        parent_[std::size_t(std::max(a, b))] = std::min(a, b);
    }

private:
    std::vector<int> parent_;
};

// What the workers share.
struct TRunState {
    std::atomic<std::size_t> next{0};  // the next group to take
    std::atomic<int> ending{-1};  // the item whose failure ended the run, -1 while none has
    std::atomic<bool> stopped{false};  // asked to stop
};

void HandleGroups(TRunEngine& run, const std::vector<TBatchItem>& items, const std::vector<std::vector<int>>& groups,
                  const std::function<bool()>& stopRequested, TRunState& state)
{
    // The atomic increment hands each group to one worker only.
    for (std::size_t g = state.next++; g < groups.size(); g = state.next++)
        for (int index : groups[g]) {
            // Checked before every item, so another worker's failure or stop also ends a group
            // halfway.
            if (state.ending >= 0 || state.stopped)
                return;
            if (stopRequested && stopRequested()) {
                state.stopped = true;
                return;
            }
            if (run.Handle(items[std::size_t(index)]).EndsRun) {
                // Only the first failure is kept: the exchange succeeds just while ending is still
                // -1.
                int none = -1;
                state.ending.compare_exchange_strong(none, index);
            }
        }
}

}  // namespace

std::vector<std::vector<int>> GroupBySharedPaths(const TRunEngine& run, const std::vector<TBatchItem>& items)
{
    const int count = int(items.size());
    TDisjointSets sets(count);
    QHash<QString, int> firstUser;
    for (int i = 0; i < count; ++i) {
        const TBatchItem& item = items[std::size_t(i)];
        for (const QString& touched : run.PathsOf(item)) {
            const QString path = PathKey(touched);
            const auto found = firstUser.constFind(path);
            // Sharing carries over: if items 0 and 1 share one path and 1 and 2 another, all three
            // form one group.
            if (found == firstUser.constEnd())
                firstUser.insert(path, i);
            else
                sets.Join(i, *found);
        }
    }
    std::vector<std::vector<int>> groups;
    std::vector<int> groupOfRoot(std::size_t(count), -1);
    for (int i = 0; i < count; ++i) {
        // A root is its group's smallest index and so is met first: with 0 and 2 joined among four
        // items, the groups are {0,2}, {1}, {3}.
        int& group = groupOfRoot[std::size_t(sets.Root(i))];
        if (group < 0) {
            group = int(groups.size());
            groups.emplace_back();
        }
        groups[std::size_t(group)].push_back(i);
    }
    return groups;
}

TRunSummary RunInParallel(TRunEngine& run, const std::vector<TBatchItem>& items, int jobs,
                          const std::function<bool()>& stopRequested)
{
    const auto groups = GroupBySharedPaths(run, items);
    // The calling thread is one of the workers, hence at least 1 even without groups.
    const int workers = std::max(1, std::min(jobs, int(groups.size())));
    TRunState state;
    run.Begin(int(items.size()));
    {
        // Leaving this block joins the threads, so state is final when read below.
        std::vector<std::jthread> threads;
        for (int w = 1; w < workers; ++w)
            threads.emplace_back([&] { HandleGroups(run, items, groups, stopRequested, state); });
        HandleGroups(run, items, groups, stopRequested, state);
    }
    if (state.ending >= 0)
        return EndedBy(run.End(false), items[std::size_t(state.ending.load())]);
    if (state.stopped)
        return run.End(false, true);
    return run.End(true);
}
