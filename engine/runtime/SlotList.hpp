#pragma once
// A list of pointers to objects that keep their own position in it (a slot
// member, -1 while unlisted), so that adding and removing are O(1) whatever
// the count: removal moves the last entry into the gap, so the order is not
// kept. A world of many colliders must not search them to remove one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/runtime/Assert.hpp"

namespace eng {

template <class T, int32_t T::*Slot>
class SlotList {
 public:
  static bool Listed(const T& x) { return x.*Slot >= 0; }

  // False (and nothing changes) when x is listed already.
  bool add(T& x) {
    if (Listed(x)) return false;
    x.*Slot = static_cast<int32_t>(items_.size());
    items_.push_back(&x);
    return true;
  }
  // The position x had, where the last entry now is (callers keeping a
  // parallel array mirror the move), or -1 when x was not listed.
  int32_t remove(T& x) {
    const int32_t i = x.*Slot;
    if (i < 0) return -1;
    CG_ASSERT(static_cast<size_t>(i) < items_.size() && items_[static_cast<size_t>(i)] == &x);
    T* last = items_.back();
    items_[static_cast<size_t>(i)] = last;
    last->*Slot = i;
    items_.pop_back();
    x.*Slot = -1;
    return i;
  }

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  T* operator[](size_t i) const { return items_[i]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<T*> items_;
};

}  // namespace eng
