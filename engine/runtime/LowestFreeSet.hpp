#pragma once
// A set of free indices that always hands out the lowest one. Routine slots
// and routine frames are reused through it: a LIFO free list would hand back
// holes in the order they were made, so after stops in random order the next
// routines started together would be scattered over memory; lowest-first keeps
// them in start order, which is the order they are resumed in.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class LowestFreeSet {
 public:
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  bool contains(uint32_t i) const { return i / 64 < words_.size() && (words_[i / 64] >> (i % 64) & 1u); }

  void insert(uint32_t i) {
    const size_t w = i / 64;
    if (w >= words_.size()) words_.resize(w + 1, 0);
    words_[w] |= uint64_t{1} << (i % 64);
    if (w < first_) first_ = w;
    ++count_;
  }

  void erase(uint32_t i) {
    words_[i / 64] &= ~(uint64_t{1} << (i % 64));
    --count_;
  }

  // The lowest free index; the set must not be empty.
  uint32_t lowest() {
    while (words_[first_] == 0) ++first_;  // words below first_ are all empty
    return static_cast<uint32_t>(first_ * 64) + static_cast<uint32_t>(__builtin_ctzll(words_[first_]));
  }

  uint32_t takeLowest() {
    uint64_t* const words = words_.data();
    size_t w = first_;
    while (words[w] == 0) ++w;
    first_ = w;
    const uint64_t bits = words[w];
    words[w] = bits & (bits - 1);
    --count_;
    return static_cast<uint32_t>(w * 64) + static_cast<uint32_t>(__builtin_ctzll(bits));
  }

 private:
  std::vector<uint64_t> words_;
  size_t first_ = 0;
  size_t count_ = 0;
};

}  // namespace eng
