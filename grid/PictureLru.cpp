/*
 * Pairs a list in order of use with a map from index to list node, so that no operation searches
 * the list.
 */
#include "grid/PictureLru.h"

void TPictureLru::Touch(int index)
{
    const auto found = where_.find(index);
    if (found != where_.end()) {
        // Splicing relinks the node, so the iterator kept in where_ stays valid.
        order_.splice(order_.begin(), order_, found->second);
        return;
    }
    order_.push_front(index);
    where_.emplace(index, order_.begin());
}

void TPictureLru::Forget(int index)
{
    const auto found = where_.find(index);
    if (found == where_.end())
        return;
    order_.erase(found->second);
    where_.erase(found);
}

void TPictureLru::Clear()
{
    order_.clear();
    where_.clear();
}

std::vector<int> TPictureLru::TakeOverflow()
{
    std::vector<int> dropped;
    while (where_.size() > capacity_) {
        dropped.push_back(order_.back());
        // Erased before pop_back, which would remove the key being read.
        where_.erase(order_.back());
        order_.pop_back();
    }
    return dropped;
}
