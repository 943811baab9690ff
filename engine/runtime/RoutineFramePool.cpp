// Routine frames come from per-size blocks, so routines started together sit
// together in memory and a frame's resumes stream through the cache. Freed
// cells are reused lowest first (block by block, then by address), so the
// order survives stops in any order.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/runtime/LowestFreeSet.hpp"
#include "engine/runtime/Routine.hpp"

namespace eng::detail {
namespace {
constexpr std::size_t kGrain = 32;
constexpr std::size_t kClasses = 64;  // frames up to 2 KiB; larger ones use operator new
constexpr std::size_t kBlock = 64 * 1024;  // aligned, so a cell finds its block by masking
constexpr std::size_t kHeader = 64;       // the block's own record, before its cells

struct BlockHeader {
  uint32_t cls, index;  // size class, position in its class's block list
};

constexpr uint32_t kNoBlock = UINT32_MAX;

struct SizeClass {
  std::vector<char*> blocks;
  std::vector<uint32_t> freeCells;  // per block
  LowestFreeSet blocksWithFree;
  std::vector<LowestFreeSet> cells;  // per block
  // The lowest block with a free cell, while known: most allocations take
  // from it, with one bitmap lookup instead of two.
  uint32_t lowestWithFree = kNoBlock;
};

struct FramePool {
  SizeClass classes[kClasses];
  ~FramePool() {
    for (auto& c : classes)
      for (char* b : c.blocks) std::free(b);
  }

  void addBlock(uint32_t cls) {
    SizeClass& c = classes[cls];
    auto* b = static_cast<char*>(std::aligned_alloc(kBlock, kBlock));
    if (!b) throw std::bad_alloc();
    const auto index = static_cast<uint32_t>(c.blocks.size());
    *reinterpret_cast<BlockHeader*>(b) = {cls, index};
    const auto n = static_cast<uint32_t>((kBlock - kHeader) / (cls * kGrain));
    c.blocks.push_back(b);
    c.freeCells.push_back(n);
    c.cells.emplace_back();
    for (uint32_t i = n; i-- > 0;) c.cells.back().insert(i);
    c.blocksWithFree.insert(index);
  }
};

[[gnu::always_inline]] inline FramePool& Pool() {
  static FramePool p;
  return p;
}
}  // namespace

void* RoutineFrameAlloc(std::size_t n) {
  const std::size_t cls = (n + kGrain - 1) / kGrain;
  if (cls >= kClasses) return ::operator new(n);
  FramePool& p = Pool();
  SizeClass& c = p.classes[cls];
  uint32_t b = c.lowestWithFree;
  if (b == kNoBlock) [[unlikely]] {
    if (c.blocksWithFree.empty()) p.addBlock(static_cast<uint32_t>(cls));
    b = c.lowestWithFree = c.blocksWithFree.lowest();
  }
  const uint32_t cell = c.cells[b].takeLowest();
  if (--c.freeCells[b] == 0) {
    c.blocksWithFree.erase(b);
    c.lowestWithFree = kNoBlock;
  }
  return c.blocks[b] + kHeader + cell * cls * kGrain;
}

void RoutineFrameFree(void* ptr, std::size_t n) noexcept {
  const std::size_t cls = (n + kGrain - 1) / kGrain;
  if (cls >= kClasses) {
    ::operator delete(ptr);
    return;
  }
  char* block = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(ptr) & ~(std::uintptr_t{kBlock} - 1));
  const BlockHeader& h = *reinterpret_cast<const BlockHeader*>(block);
  SizeClass& c = Pool().classes[h.cls];
  const auto cell = static_cast<uint32_t>((static_cast<char*>(ptr) - block - kHeader) / (cls * kGrain));
  c.cells[h.index].insert(cell);
  if (c.freeCells[h.index]++ == 0) c.blocksWithFree.insert(h.index);
  // Unknown stays unknown: a lower block may have free cells too.
  if (c.lowestWithFree != kNoBlock && h.index < c.lowestWithFree) c.lowestWithFree = h.index;
}

}  // namespace eng::detail
