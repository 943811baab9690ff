#include "engine/identity/ObjectMap.hpp"

namespace eng {

ObjectMap::Slot& ObjectMap::slot(const Object* key) {
  const size_t mask = slots_.size() - 1;
  // Fibonacci hashing: heap addresses differ mostly in the middle bits.
  size_t i = static_cast<size_t>((static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) *
                                  0x9E3779B97F4A7C15ull) >> 32) & mask;
  while (slots_[i].key && slots_[i].key != key) i = (i + 1) & mask;
  return slots_[i];
}

void ObjectMap::rehash(size_t capacity) {
  std::vector<Slot> old(capacity);
  old.swap(slots_);
  for (const Slot& s : old)
    if (s.key) slot(s.key) = s;
}

}  // namespace eng
