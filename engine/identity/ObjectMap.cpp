#include "engine/identity/ObjectMap.hpp"

namespace eng {

ObjectMap::Slot& ObjectMap::slot(const Object* key) {
  const size_t mask = slots_.size() - 1;
  // A page's addresses land on one run of slots at a scattered start: the
  // entries of objects made together (an object, its transform, its
  // components) share cache lines, while pages spread over the whole table.
  const uint64_t a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
  const uint64_t run = ((a >> 12) * 0x9E3779B97F4A7C15ull) >> 32;
  size_t i = static_cast<size_t>(run + ((a >> 4) & 255)) & mask;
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
