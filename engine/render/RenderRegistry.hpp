#pragma once
// The engine's lists of enabled renderers, sprite masks, cameras and lights, so the
// drawing backend and Camera::main() need not search the scene.
#include <vector>

#include "engine/identity/Object.hpp"
#include "engine/runtime/Engine.hpp"

namespace eng {

class Renderer;
class SpriteMask;
class Camera;
class Light;

class RenderRegistry : public EngineSystem {
 public:
  // In no particular order (removal swaps the last entry in).
  const std::vector<Renderer*>& renderers() const { return renderers_; }
  // In the order they were enabled.
  const std::vector<SpriteMask*>& masks() const { return masks_; }
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<Light*>& lights() const { return lights_; }

  void Add(Renderer& r);
  void Remove(Renderer& r);
  void Add(SpriteMask& m);
  void Remove(SpriteMask& m);
  void Add(Camera& c);
  void Remove(Camera& c);
  void Add(Light& l);
  void Remove(Light& l);

  // A camera drawn in place of all of the above (a tool's view of the scene:
  // the inspector's debug camera); it is in no list, so the game never sees it.
  // Null (or once it is gone): the game's cameras.
  void setViewOverride(Camera* c);
  Camera* viewOverride() const;

  // The registry of the current engine, or null when there is none yet.
  // Of the engine running `c` (Engine::For); Get makes it.
  static RenderRegistry* Find(const Component* c = nullptr);
  static RenderRegistry* Get(const Component* c = nullptr);

 private:
  std::vector<Renderer*> renderers_;
  std::vector<SpriteMask*> masks_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  Ref<Camera> viewOverride_;
};

}  // namespace eng
