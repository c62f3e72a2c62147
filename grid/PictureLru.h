// The cells that hold a picture, least recently shown first: pictures of
// cells far from the view go, so that memory stays bounded in big folders.
#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>
#include <vector>

class TPictureLru {
public:
    explicit TPictureLru(std::size_t capacity) : capacity_(capacity) {}

    void SetCapacity(std::size_t capacity) { capacity_ = capacity; }
    std::size_t Capacity() const { return capacity_; }
    std::size_t Size() const { return where_.size(); }

    // Index shows, or has just got its picture: it becomes the most recent.
    void Touch(int index);
    void Forget(int index);
    void Clear();
    // The least recent indexes beyond the capacity, now forgotten: their
    // pictures are to be dropped.
    std::vector<int> TakeOverflow();

private:
    std::size_t capacity_;
    std::list<int> order_;  // most recent first
    std::unordered_map<int, std::list<int>::iterator> where_;
};
