#pragma once
// Object pointer -> object pointer in one flat array (open addressing, linear
// probing). A copy of n objects remaps through it with one allocation and
// lookups that stay in cache, where a node-per-entry map allocates per entry.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Object;

class ObjectMap {
 public:
  // Room for n entries without growing.
  void reserve(size_t n) {
    size_t want = 16;
    while (want < n * 2) want *= 2;  // at most half full: probes stay short
    if (want > slots_.size()) rehash(want);
  }
  // Sets or replaces the entry of `from`; neither is null.
  void set(const Object* from, Object* to) {
    if ((size_ + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
    Slot& s = slot(from);
    if (!s.key) {
      s.key = from;
      ++size_;
    }
    s.value = to;
  }
  // The entry of `from`, or null.
  Object* find(const Object* from) const {
    if (!size_ || !from) return nullptr;
    return const_cast<ObjectMap*>(this)->slot(from).value;
  }
  bool contains(const Object* from) const { return find(from) != nullptr; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() {
    slots_.clear();
    size_ = 0;
  }

 private:
  struct Slot {
    const Object* key = nullptr;
    Object* value = nullptr;
  };
  // The slot holding `key`, or the empty one where it would go.
  Slot& slot(const Object* key);
  void rehash(size_t capacity);

  std::vector<Slot> slots_;  // size a power of two, empty or at most half full
  size_t size_ = 0;
};

}  // namespace eng
