/*
 * Keeps a few freed coroutine frames per thread, so taking and giving them back needs no lock.
 */
#include "samples/Formations/PointSequence.hpp"

#include <new>

namespace formations {
namespace {

constexpr std::size_t kSlots = 4, kBlock = 512;

struct Cache {
  void* slots[kSlots] = {};
  ~Cache() {
    for (void* p : slots) ::operator delete(p);
  }
};
thread_local Cache cache;

}  // namespace

void* FrameCache::Take(std::size_t n) {
  if (n <= kBlock)
    for (void*& s : cache.slots)
      if (s) return std::exchange(s, nullptr);
  // Small requests are rounded up to a full block, so a frame of 200 bytes can later be reused for
  // one of 500.
  return ::operator new(n <= kBlock ? kBlock : n);
}

void FrameCache::Give(void* p, std::size_t n) noexcept {
  if (n <= kBlock)
    for (void*& s : cache.slots)
      if (!s) {
        s = p;
        return;
      }
  ::operator delete(p);
}

}  // namespace formations
