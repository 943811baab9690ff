#pragma once
// Originals -> copies for one copy of a subtree, without hashing. Each
// original keeps the position of its entry (Object::remapSlot_), and an entry
// counts only while it names that original, so slots left behind by earlier
// copies read as "not copied" and nothing is cleared afterwards. Lookups of
// references to recently copied objects (a parent, a sibling) hit entries
// still in cache, where a hash probe lands anywhere in a table of the whole
// subtree. One table per copy at a time: a second live table registering the
// same originals would take their slots.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/identity/Object.hpp"

namespace eng {

class RemapTable {
 public:
  void reserve(size_t n) { entries_.reserve(n); }
  // Records the copy of `from` (neither null, `from` not recorded yet).
  void set(const Object* from, Object* to) {
    from->remapSlot_ = static_cast<uint32_t>(entries_.size());
    entries_.push_back({from, to});
  }
  // The copy of `from`, or null.
  Object* find(const Object* from) const {
    if (!from) return nullptr;
    const uint32_t i = from->remapSlot_;
    return i < entries_.size() && entries_[i].from == from ? entries_[i].to : nullptr;
  }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    const Object* from;
    Object* to;
  };
  std::vector<Entry> entries_;
};

}  // namespace eng
