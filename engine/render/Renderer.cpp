/*
 * Lists renderers in the engine's registry while they are enabled and gives a renderer its own
 * material on request. Each renderer remembers its index in the list, so adding and removing need
 * no search. Masks, cameras and lights are found by a linear search instead, and their removal
 * keeps the remaining order.
 */
#include "engine/render/Renderer.hpp"

#include <algorithm>

#include "engine/assets/Project.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/RenderRegistry.hpp"
#include "engine/render/SpriteMask.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

CG_DEFINE_TYPE(Renderer, Behaviour, "Renderer") {
  b.designerTime();  // drawn in a designer-time load
  b.field("material", &Renderer::material_);
  b.field("sortingLayerName", &Renderer::sortingLayerName);
  b.field("sortingOrder", &Renderer::sortingOrder);
}

Renderer::Renderer() = default;
Renderer::~Renderer() {
  // Covers a renderer destroyed while still listed. Find is used because teardown must not create
  // a registry.
  if (registrySlot_ >= 0)
    if (auto* r = RenderRegistry::Find(this)) r->Remove(*this);
}

Material* Renderer::material() {
  // The first call copies the assigned material and points material_ at the copy, so changes stay
  // with this renderer. Later calls return that copy until another material is assigned, which is
  // then copied in turn.
  if (instance_ && material_.get() == instance_.get()) return instance_.get();
  instance_ = material_ ? material_->Instantiate() : std::make_unique<Material>();
  if (!material_) instance_->setName("Default (Instance)");
  material_ = instance_.get();
  return instance_.get();
}

int Renderer::sortingLayerIndex() const { return Project::Current().SortingLayerIndex(sortingLayerName); }

// A box of zero size at the transform's position, for renderers that don't override it.
Bounds Renderer::bounds() const { return Bounds(transform().position(), Vector3{}); }

void Renderer::OnEnabled() { RenderRegistry::Get(this)->Add(*this); }
void Renderer::OnDisabled() {
  if (auto* r = RenderRegistry::Find(this)) r->Remove(*this);
}

// ---------------------------------------------------------------- registry
RenderRegistry* RenderRegistry::Find(const Component* c) { return Engine::FindSystemFor<RenderRegistry>(c); }
RenderRegistry* RenderRegistry::Get(const Component* c) { return Engine::SystemFor<RenderRegistry>(c); }

void RenderRegistry::Add(Renderer& r) {
  if (r.registrySlot_ >= 0) return;
  r.registrySlot_ = static_cast<int32_t>(renderers_.size());
  renderers_.push_back(&r);
}

void RenderRegistry::Remove(Renderer& r) {
  auto i = static_cast<size_t>(r.registrySlot_);
  // The slot is trusted only if the list really holds this renderer there, so a repeated removal
  // does nothing.
  if (r.registrySlot_ < 0 || i >= renderers_.size() || renderers_[i] != &r) return;
  // Removing A from [A, B, C] leaves [C, B], with C's slot set to 0.
  renderers_[i] = renderers_.back();
  renderers_[i]->registrySlot_ = static_cast<int32_t>(i);
  renderers_.pop_back();
  // Must come last: when r is itself the last entry, the slot update above writes to r.
  r.registrySlot_ = -1;
}

namespace {
template <class T>
void AddOnce(std::vector<T*>& v, T& x) {
  if (std::find(v.begin(), v.end(), &x) == v.end()) v.push_back(&x);
}
template <class T>
void Erase(std::vector<T*>& v, T& x) {
  auto it = std::find(v.begin(), v.end(), &x);
  if (it != v.end()) v.erase(it);
}
}  // namespace

void RenderRegistry::Add(SpriteMask& m) { AddOnce(masks_, m); }
void RenderRegistry::Remove(SpriteMask& m) { Erase(masks_, m); }
void RenderRegistry::Add(Camera& c) { AddOnce(cameras_, c); }
void RenderRegistry::setViewOverride(Camera* c) { viewOverride_ = c; }
Camera* RenderRegistry::viewOverride() const { return viewOverride_.get(); }
void RenderRegistry::Remove(Camera& c) { Erase(cameras_, c); }
void RenderRegistry::Add(Light& l) { AddOnce(lights_, l); }
void RenderRegistry::Remove(Light& l) { Erase(lights_, l); }

}  // namespace eng
