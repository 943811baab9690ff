#pragma once
// Operations on whole subtrees: walking in hierarchy order, copying with
// references remapped, and freeing. Lifecycle steps are not run here: the
// scene's events get them (before a free) or the caller runs them (after a copy).
#include <functional>
#include <memory>
#include <vector>

#include "engine/math/Quaternion.hpp"
#include "engine/math/Vector.hpp"

namespace eng {

class Behaviour;
class Component;
class Scene;
class SceneObject;
class Transform;

class SceneGraph {
 public:
  // Objects of `s` not pending destruction, roots in order, depth first in
  // sibling order. Return false from f to stop; returns false when stopped.
  static bool Visit(const Scene& s, bool includeInactive, const std::function<bool(SceneObject&)>& f);
  static bool Visit(const std::vector<std::unique_ptr<Scene>>& scenes, bool includeInactive,
                    const std::function<bool(SceneObject&)>& f);

  struct Copied {
    std::vector<SceneObject*> objects;  // root first, in hierarchy order
    // The behaviours of the copies active in the hierarchy, in object then
    // component order: what the creation pass runs, without walking the
    // objects again.
    std::vector<Behaviour*> behaviours;
    bool inExecutionOrder = true;  // `behaviours` needs no sort (read while the copy was in cache)
  };
  // Copies the subtree of `original` into `into` with every component's stored
  // fields; references inside the subtree point at the copies. No creation
  // steps run inside.
  static Copied Copy(const SceneObject& original, Scene& into, Vector3 position, Quaternion rotation,
                     Transform* parent);
  // The component of a copy that stands for `original` (same index on the copy's root).
  static Component* Counterpart(const Component& original, SceneObject& copyRoot);

  // Frees the subtree now, after its scene's events saw it go.
  static void DestroyNow(SceneObject& root);
  // Removes the component now (never the transform).
  static void DestroyNow(Component& c);
  // Frees every object of the scene, roots in order.
  static void DestroyAll(Scene& s);
};

}  // namespace eng
