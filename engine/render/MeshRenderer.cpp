/*
 * Pairs material slots with the mesh of the object's MeshFilter, and supplies a deformed copy when
 * blend shapes carry weight. Slot 0 lives in the base Renderer and the rest in more_, with
 * setSlots keeping moreInstances_ the same length. mesh() finds the filter's mesh and passes it to
 * morphed(), which blends again only when the mesh, its revision or the weights have changed.
 * bounds() asks for mesh(), so it can trigger that blending too.
 */
#include "engine/render/MeshRenderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/reflect/Reflect.hpp"
#include "engine/render/BoundsUtil.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/render/Skinning.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

struct MeshRendererFields {
  static std::vector<Ref<Material>> get(const MeshRenderer& r) { return r.slots(); }
  static void set(MeshRenderer& r, const std::vector<Ref<Material>>& v) { r.setSlots(v); }
};

// "materials" holds every slot; "material" (the base field) is slot 0 and is
// overridden when "materials" is given.
CG_DEFINE_TYPE(MeshRenderer, Renderer, "MeshRenderer") {
  b.field("localBounds", &MeshRenderer::localBounds);
  b.field("castShadows", &MeshRenderer::castShadows);
  b.field("receiveShadows", &MeshRenderer::receiveShadows);
  b.field("blendShapeWeights", &MeshRenderer::blendShapeWeights);
  b.property("materials", &MeshRendererFields::get, &MeshRendererFields::set);
}

std::vector<Ref<Material>> MeshRenderer::slots() const {
  std::vector<Ref<Material>> v;
  v.emplace_back(sharedMaterial());
  for (const auto& m : more_) v.push_back(m);
  return v;
}

void MeshRenderer::setSlots(const std::vector<Ref<Material>>& v) {
  setSharedMaterial(v.empty() ? nullptr : v[0].get());
  // With zero or one material both iterators are the end, which clears more_; with three, slots 1
  // and 2 are stored.
  more_.assign(v.size() > 1 ? v.begin() + 1 : v.end(), v.end());
  moreInstances_.resize(more_.size());
}

std::vector<Material*> MeshRenderer::sharedMaterials() const {
  std::vector<Material*> v;
  // An unset slot 0 is listed as null only when other slots follow, so positions keep matching
  // sub-mesh numbers. With nothing assigned the list is empty, although materialCount() still says
  // 1.
  if (sharedMaterial() || !more_.empty()) v.push_back(sharedMaterial());
  for (const auto& m : more_) v.push_back(m.get());
  return v;
}

void MeshRenderer::setSharedMaterials(const std::vector<Material*>& ms) {
  std::vector<Ref<Material>> v(ms.begin(), ms.end());
  setSlots(v);
}

std::vector<Material*> MeshRenderer::materials() {
  std::vector<Material*> v{material()};
  for (size_t i = 0; i < more_.size(); ++i) {
    auto& own = moreInstances_[i];
    // A slot that no longer points at its own copy was reassigned, so a new copy is made; an empty
    // slot gets a default material. The copy is stored back in more_, so from then on the shared
    // accessors return it as well.
    if (!own || more_[i].get() != own.get()) {
      own = more_[i] ? more_[i]->Instantiate() : std::make_unique<Material>();
      more_[i] = own.get();
    }
    v.push_back(own.get());
  }
  return v;
}

void MeshRenderer::SetBlendShapeWeight(int i, float w) {
  if (i < 0 || !std::isfinite(w)) return;
  // The gap is filled with zeros: setting index 3 on an empty list gives four entries, the first
  // three 0.
  if (static_cast<size_t>(i) >= blendShapeWeights.size()) blendShapeWeights.resize(static_cast<size_t>(i) + 1, 0.f);
  blendShapeWeights[static_cast<size_t>(i)] = w;
}

float MeshRenderer::GetBlendShapeWeight(int i) const {
  return i >= 0 && static_cast<size_t>(i) < blendShapeWeights.size() ? blendShapeWeights[static_cast<size_t>(i)] : 0.f;
}

int MeshRenderer::materialCount() const { return static_cast<int>(1 + more_.size()); }

Material* MeshRenderer::sharedMaterialAt(int i) const {
  if (i <= 0 || more_.empty()) return sharedMaterial();
  // With two extra slots, i = 1 and i = 2 give entries 0 and 1, and i = 5 is held to entry 1.
  size_t k = std::min(static_cast<size_t>(i), more_.size()) - 1;
  return more_[k].get();
}

// The deformed copy and what it was made from.
struct MeshRenderer::Morph {
  Mesh mesh;
  Ref<Mesh> base;
  uint32_t baseRevision = 0;
  std::vector<float> weights;
  bool warned = false;
};

MeshRenderer::MeshRenderer() = default;
MeshRenderer::~MeshRenderer() = default;

Mesh* MeshRenderer::sharedMesh() const {
  // Looked up on first use and tried again on later calls while no filter is found.
  if (!filter_) filter_ = GetComponent<MeshFilter>();
  return filter_ ? filter_->mesh() : nullptr;
}

Mesh* MeshRenderer::mesh() const {
  Mesh* m = sharedMesh();
  if (!m || m->blendShapes.empty()) return m;
  return morphed(*m);
}

Mesh* MeshRenderer::morphed(Mesh& base) const {
  const ActiveBlendShapes active = ChooseBlendShapes(blendShapeWeights, base.blendShapes.size());
  // With no active weight the shared mesh itself is returned, so callers must not edit the result
  // as if it were a private copy.
  if (active.count == 0) return &base;
  if (!morph_) morph_ = std::make_unique<Morph>();
  Morph& mo = *morph_;
  // The revision is compared as well as the address, since an edited mesh keeps its address.
  const bool sameBase = mo.base.get() == &base && mo.baseRevision == base.revision();
  if (sameBase && mo.weights == blendShapeWeights) return &mo.mesh;
  if (active.dropped && !mo.warned) {
    mo.warned = true;
    Log::Warning(gameObject().name() + ": more than " + std::to_string(kMaxActiveBlendShapes) +
                 " blend shapes weighed at once; only the largest " + std::to_string(kMaxActiveBlendShapes) + " deform");
  }
  if (!sameBase) mo.mesh.setName(base.name() + " (morphed)");
  BlendShapesInto(base, active, mo.mesh, !sameBase);
  mo.base = &base;
  mo.baseRevision = base.revision();
  mo.weights = blendShapeWeights;
  return &mo.mesh;
}

Bounds MeshRenderer::bounds() const {
  const Mesh* m = mesh();
  return WorldBounds(transform(), m ? m->bounds() : localBounds);
}

}  // namespace eng
