/*
 * Holds an object's components and its active state, and reports attached components and hierarchy
 * activation to the scene's events when there are any. The constructor lists the transform without
 * an event; AddComponent goes through attach, which sends one. SetActive changes the object's own
 * flag, and updateActiveInHierarchy carries the effect down the subtree.
 */
#include "engine/scene/SceneObject.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/SceneEvents.hpp"

namespace eng {

CG_DEFINE_TYPE(SceneObject, Object, "SceneObject") {}

SceneObject::SceneObject(std::string name) : SceneObject(std::move(name), 1) {}

SceneObject::SceneObject(std::string name, size_t componentCount) : transform_(&ownTransform_) {
  name_ = std::move(name);
  transform_->owner_ = this;
  components_.reserve(componentCount);
  // The transform must stay at index 0: SceneGraph::Copy copies the other components from index 1.
  components_.emplace_back(transform_);
}

void ComponentDeleter::operator()(Component* c) const {
  // The transform is a member of its object, not an allocation of its own, so it must not be
  // deleted.
  if (!c->owner_ || c != c->owner_->transform_) delete c;
}

SceneObject::~SceneObject() {
  // Components go first (they may look at the object while destroyed).
  for (auto it = components_.rbegin(); it != components_.rend(); ++it) it->reset();
}

SceneEvents* SceneObject::events() const { return scene_ ? scene_->events() : nullptr; }

Object* SceneObject::referenceAs(const TypeInfo& want, std::string& whyNot) {
  for (auto& c : components_)
    if (c->type().isA(want)) return c.get();
  whyNot = "object '" + name() + "' has no component of type " + want.name();
  return nullptr;
}

void SceneObject::attach(Component* c) {
  c->owner_ = this;
  components_.emplace_back(c);
  if (auto* e = events()) e->OnComponentAttached(*c);
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
  if (!type.isA(Component::StaticType()) || type.isA(Transform::StaticType())) return nullptr;
  Object* o = type.create();
  if (!o) return nullptr;
  auto* c = static_cast<Component*>(o);
  attach(c);
  return c;
}

bool SceneObject::takesTaps() const {
  for (auto& c : components())
    if (const Behaviour* b = AsBehaviour(c.get()); b && (b->type().hooks() & kHookTapped)) return true;
  return false;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform* p = transform_->parent();
  updateActiveInHierarchy(p ? p->gameObject().activeInHierarchy() : true);
}

void SceneObject::updateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  // Children depend on this object only through this value, so if it stays the same (activeSelf_
  // set under an inactive parent) the walk can end here.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (SceneEvents* e = events()) {
    Ref<SceneObject> self(this);
    if (now)
      e->OnObjectActivated(*this);
    else
      e->OnObjectDeactivated(*this);
    if (!self) return;  // a hook freed this object, and its children with it
  }
  // Hooks may change or free the children: walk references to them.
  std::vector<Ref<SceneObject>> kids;
  kids.reserve(transform_->children().size());
  for (Transform* c : transform_->children()) kids.emplace_back(&c->gameObject());
  // Passes the member, not `now`: a hook may have switched this object again, and the children
  // must get the newer state.
  for (Ref<SceneObject>& k : kids)
    if (k) k->updateActiveInHierarchy(activeInHierarchy_);
}

}  // namespace eng
