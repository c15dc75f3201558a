// Handles as every kit gives them out: ints counting up from 0 and never reused, so that a stale
// handle finds nothing instead of whatever was loaded after it; -1 never finds anything.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>

namespace kit {

template <class T>
class handleTable {
  public:
    int add(T value) {
        const int handle = next_++;
        entries_.emplace(handle, std::move(value));
        return handle;
    }
    // The entry of a live handle; nullptr for -1, a stale or an unknown handle.
    T* find(int handle) {
        auto it = entries_.find(handle);
        return it == entries_.end() ? nullptr : &it->second;
    }
    const T* find(int handle) const {
        auto it = entries_.find(handle);
        return it == entries_.end() ? nullptr : &it->second;
    }
    bool erase(int handle) { return entries_.erase(handle) != 0; }
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }
    // Pairs of handle and entry, in no particular order.
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }

  private:
    std::unordered_map<int, T> entries_;
    int next_ = 0;
};

}  // namespace kit
