#pragma once
// Components live on scene objects; the scene object owns them.
#include <vector>

#include "engine/identity/Object.hpp"
#include "engine/reflect/TypeInfo.hpp"

namespace eng {

class SceneObject;
class Transform;

class Component : public Object {
  CG_OBJECT(Component)
 public:
  SceneObject& gameObject() const { return *owner_; }
  const std::string& name() const override;
  void setName(std::string n) override;
  Transform& transform() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Lifecycle, run by the engine. Public so that the engine and tests can reach them.
  virtual void OnCreate() {}
  virtual void OnEnabled() {}
  virtual void OnDisabled() {}
  virtual void OnDestroyed() {}

  Object* referenceAs(const TypeInfo& want, std::string& whyNot) override;
  const Object* referenceKey() const override;

  bool inSceneGraph() const override { return true; }
  // Engine bookkeeping.
  bool created() const { return created_; }
  bool destroyPending() const { return destroyPending_; }
  // Set by Behaviour: the engine's passes over thousands of components test
  // this instead of a dynamic_cast (see AsBehaviour).
  bool isBehaviour() const { return isBehaviour_; }
  Component() = default;

 protected:
  struct BehaviourBase {};
  explicit Component(BehaviourBase) : isBehaviour_(true) {}

 private:
  friend class SceneObject;
  friend class SceneGraph;
  friend class Engine;
  friend struct ComponentDeleter;
  SceneObject* owner_ = nullptr;
  bool created_ = false;
  bool destroyPending_ = false;
  bool isBehaviour_ = false;
};

}  // namespace eng
