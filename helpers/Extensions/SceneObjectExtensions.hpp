#pragma once
// Child lookup on scene objects and a component copier.
#include <span>
#include <vector>

#include "engine/scene/SceneObject.hpp"

class SceneObjectExtensions {
 public:
  SceneObjectExtensions() = delete;

  // The child at that sibling index; a bad index throws the engine's child index error.
  static eng::Transform* GetChild(const eng::SceneObject& GO, int childIndex);
  // TransformExtensions::GetChild on GO's transform.
  static eng::Transform* GetChild(const eng::SceneObject& GO, std::span<const int> childrenIndex);
  static eng::Transform* GetChild(const eng::SceneObject& GO, const std::vector<int>& childrenIndex) {
    return GetChild(GO, std::span<const int>(childrenIndex));
  }

  // Adds to `destination` a component of exactly `original`'s run-time type and
  // copies the fields that carry the serialize-this-field mark (eng::kMarked),
  // in the type's field order, inherited ones included. Public fields without
  // the mark are not copied. Null when the type cannot be added.
  static eng::Component* CopyComponent(eng::SceneObject& destination, const eng::Component& original);
  template <class T>
    requires std::is_base_of_v<eng::Component, T>
  static T* CopyComponent(eng::SceneObject& destination, const T& original) {
    return dynamic_cast<T*>(CopyComponent(destination, static_cast<const eng::Component&>(original)));
  }
};
