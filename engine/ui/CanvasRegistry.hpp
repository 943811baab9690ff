#pragma once
// The enabled canvases of the current engine, in the order they were enabled.
#include <vector>

#include "engine/runtime/Engine.hpp"

namespace eng {

class Canvas;

class CanvasRegistry : public EngineSystem {
 public:
  const std::vector<Canvas*>& canvases() const { return canvases_; }
  void Add(Canvas& c);
  void Remove(Canvas& c);
  // Enabled root canvases by sortingOrder (stable in enabling order).
  std::vector<Canvas*> RootsInDrawOrder() const;

  // Of the engine running `c` (Engine::For); Get makes it.
  static CanvasRegistry* Find(const Component* c = nullptr);
  static CanvasRegistry* Get(const Component* c = nullptr);

 private:
  std::vector<Canvas*> canvases_;
};

}  // namespace eng
