#pragma once
// Base of the world renderers: material (shared and per-object), sorting,
// world bounds. Enabled renderers are listed in the RenderRegistry.
#include <memory>
#include <string>

#include "engine/math/Bounds.hpp"
#include "engine/render/Material.hpp"
#include "engine/scene/Behaviour.hpp"

namespace eng {

class DrawListBuilder;
class Mesh;
class SkinnedMeshRenderer;

class Renderer : public Behaviour {
  CG_OBJECT(Renderer)
 public:
  Renderer();
  ~Renderer() override;

  // The material as assigned (shared with other renderers).
  Material* sharedMaterial() const { return material_.get(); }
  void setSharedMaterial(Material* m) { material_ = m; }
  // Assigning replaces the renderer's material.
  void setMaterial(Material* m) { material_ = m; }
  // This renderer's own copy of its material, made on first use; later
  // reads return the same copy until another material is assigned.
  Material* material();

  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  // Position of sortingLayerName in the project's drawing order.
  int sortingLayerIndex() const;
  virtual Bounds bounds() const;
  // Hands what this renderer draws in the 2D pass (sprites, particle quads)
  // to the draw list being built; renderers drawn by another pass add nothing.
  virtual void AppendDrawItems(DrawListBuilder&) const {}
  // The mesh the mesh pass draws for this renderer; null for the 2D renderers.
  virtual Mesh* mesh() const { return nullptr; }
  // This renderer when the mesh pass bends its mesh with a skeleton.
  virtual const SkinnedMeshRenderer* skinned() const { return nullptr; }
  // The shared material of slot i (the last slot's past the end); one slot here.
  virtual Material* sharedMaterialAt(int) const { return sharedMaterial(); }
  // Whether the mesh pass draws this renderer into the shadow map, and shades it with the map.
  virtual bool castsShadows() const { return false; }
  virtual bool receivesShadows() const { return false; }

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class RenderRegistry;
  Ref<Material> material_;
  std::unique_ptr<Material> instance_;
  int32_t registrySlot_ = -1;
};

}  // namespace eng
