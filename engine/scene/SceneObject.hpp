#pragma once
// A node of the scene graph: transform, tag, layer, active flag, components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Behaviour.hpp"
#include "engine/scene/ComponentList.hpp"
#include "engine/scene/Transform.hpp"

namespace eng {

class Scene;
class SceneEvents;

class SceneObject final : public Object {
  CG_OBJECT(SceneObject)
 public:
  explicit SceneObject(std::string name = "GameObject");
  ~SceneObject() override;

  Transform& transform() const { return *transform_; }
  Scene* scene() const { return scene_; }
  // The engine events of the scene this object is in; null outside any engine.
  SceneEvents* events() const;

  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs enable/disable hooks of the subtree; deactivation stops its routines.
  void SetActive(bool active);
  // Whether a behaviour on it has a tap hook, enabled or not: a switched-off
  // tap behaviour still absorbs the taps on its object, so they do not fall
  // through to whatever lies below.
  bool takesTaps() const;

  // Adds a component; a behaviour's creation step runs inside the call when the
  // object is active in a loaded scene.
  template <class T>
  T* AddComponent() {
    auto* c = new T();
    attach(c);
    return c;
  }
  Component* AddComponent(const TypeInfo& type);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending()) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending()) out.push_back(t);
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> v;
    GetComponents(v);
    return v;
  }
  // This object and its descendants, depth first in sibling order.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents(out);
    for (Transform* ch : transform_->children()) ch->gameObject().GetComponentsInChildren(out, includeInactive);
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> v;
    GetComponentsInChildren(v, includeInactive);
    return v;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_->children())
      if (auto* t = ch->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent())
      if (auto* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }

  const ComponentList& components() const { return components_; }

  Object* referenceAs(const TypeInfo& want, std::string& whyNot) override;
  bool inSceneGraph() const override { return true; }

 private:
  friend class Engine;
  friend class Scene;
  friend class SceneGraph;
  friend class Transform;
  friend struct ComponentDeleter;
  // Room for `componentCount` components (the transform included) up front.
  SceneObject(std::string name, size_t componentCount);
  void attach(Component* c);
  void updateActiveInHierarchy(bool parentActive);

  Transform ownTransform_;
  Transform* transform_;  // &ownTransform_
  ComponentList components_;
  Scene* scene_ = nullptr;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  bool inRootList_ = false;  // listed in its scene's roots
  size_t rootIndex_ = 0;     // where, while listed
  size_t sceneIndex_ = 0;  // position in the owning scene's object list
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return owner_->GetComponents<T>();
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return owner_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return owner_->GetComponentInParent<T>();
}

}  // namespace eng
