#pragma once
// Draws the mesh of the object's MeshFilter: sub-mesh i with material i (a
// sub-mesh past the last material uses the last one). Materials follow the
// sprite rule: the shared ones are as assigned; reading `materials()` gives
// this renderer's own copies, made once and kept until another array is
// assigned. Either array is returned as a copy: change it, then assign it back.
#include <memory>
#include <vector>

#include "engine/render/Renderer.hpp"

namespace eng {

class Mesh;
class MeshFilter;

class MeshRenderer : public Renderer {
  CG_OBJECT(MeshRenderer)
 public:
  MeshRenderer();
  ~MeshRenderer() override;
  // Bounds in local space when the object has no mesh.
  Bounds localBounds{Vector3{}, Vector3{1, 1, 1}};
  bool castShadows = true;
  bool receiveShadows = true;
  // Morph target weights by target index (the mesh's blend shapes; a target
  // past the end weighs 0). Clips write them through SetBlendShapeWeight.
  // Non-zero weights deform the drawn mesh (mesh()): the kMaxActiveBlendShapes
  // largest, blended on the CPU into this renderer's own copy of the mesh.
  std::vector<float> blendShapeWeights;
  void SetBlendShapeWeight(int i, float w);  // grows the list; i < 0 or a non-finite w is ignored
  float GetBlendShapeWeight(int i) const;

  std::vector<Material*> sharedMaterials() const;
  void setSharedMaterials(const std::vector<Material*>& ms);
  // This renderer's own copies (made on first read), one per slot.
  std::vector<Material*> materials();
  void setMaterials(const std::vector<Material*>& ms) { setSharedMaterials(ms); }
  int materialCount() const;
  // The shared material of slot i, or the last slot's for i past the end.
  Material* sharedMaterialAt(int i) const override;

  // The MeshFilter's mesh, or null; with blend shapes weighed, this
  // renderer's deformed copy of it (made again when a weight changes).
  Mesh* mesh() const override;
  // The MeshFilter's mesh as it is, undeformed.
  Mesh* sharedMesh() const;
  Bounds bounds() const override;
  bool castsShadows() const override { return castShadows; }
  bool receivesShadows() const override { return receiveShadows; }

 private:
  std::vector<Ref<Material>> slots() const;
  void setSlots(const std::vector<Ref<Material>>& v);
  friend struct MeshRendererFields;
  std::vector<Ref<Material>> more_;  // slots 1.. (slot 0 is the base material)
  std::vector<std::unique_ptr<Material>> moreInstances_;
  mutable Ref<MeshFilter> filter_;
  struct Morph;
  Mesh* morphed(Mesh& base) const;
  mutable std::unique_ptr<Morph> morph_;
};

}  // namespace eng
