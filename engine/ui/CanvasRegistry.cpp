/*
 * Keeps a list of canvas pointers without duplicates, in enabling order, and picks the roots from
 * it for layout, drawing order and hit testing.
 */
#include "engine/ui/CanvasRegistry.hpp"

#include <algorithm>

#include "engine/ui/Canvas.hpp"

namespace eng {

void CanvasRegistry::Add(Canvas& c) {
  if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end()) canvases_.push_back(&c);
}

void CanvasRegistry::Remove(Canvas& c) {
  auto it = std::find(canvases_.begin(), canvases_.end(), &c);
  if (it != canvases_.end()) canvases_.erase(it);
}

std::vector<Canvas*> CanvasRegistry::RootsInDrawOrder() const {
  std::vector<Canvas*> v;
  for (Canvas* c : canvases_)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) v.push_back(c);
  // Stability keeps enabling order among equals: canvases A, B, C with orders 1, 0, 1 come out as
  // B, A, C. The result is a separate list, so canvases_ keeps its order.
  std::stable_sort(v.begin(), v.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return v;
}

CanvasRegistry* CanvasRegistry::Find(const Component* c) { return Engine::FindSystemFor<CanvasRegistry>(c); }
CanvasRegistry* CanvasRegistry::Get(const Component* c) { return Engine::SystemFor<CanvasRegistry>(c); }

}  // namespace eng
