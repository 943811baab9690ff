#pragma once
// Per-axis setters for a transform and child lookup by index path.
//
// Each setter reads the vector, replaces one component and writes it back
// through the same space it read (world or local).
#include <span>
#include <vector>

#include "engine/scene/Transform.hpp"

class TransformExtensions {
 public:
  TransformExtensions() = delete;

  // Walks the path: each index picks a child of the current transform; an
  // empty path gives `trans` itself. A bad index throws the engine's child index error.
  static eng::Transform* GetChild(eng::Transform& trans, std::span<const int> childrenIndex);
  static eng::Transform* GetChild(eng::Transform& trans, const std::vector<int>& childrenIndex) {
    return GetChild(trans, std::span<const int>(childrenIndex));
  }

  static void setPosX(eng::Transform& trans, float x);
  static void setPosY(eng::Transform& trans, float y);
  static void setPosZ(eng::Transform& trans, float z);
  static void setPosLocX(eng::Transform& trans, float x);
  static void setPosLocY(eng::Transform& trans, float y);
  static void setPosLocZ(eng::Transform& trans, float z);
  // Degrees.
  static void setRotX(eng::Transform& trans, float x);
  static void setRotY(eng::Transform& trans, float y);
  static void setRotZ(eng::Transform& trans, float z);
  static void setRotLocX(eng::Transform& trans, float x);
  static void setRotLocY(eng::Transform& trans, float y);
  static void setRotLocZ(eng::Transform& trans, float z);
  // Local scale (there is no world-scale setter).
  static void setScaleX(eng::Transform& trans, float x);
  static void setScaleY(eng::Transform& trans, float y);
  static void setScaleZ(eng::Transform& trans, float z);

  // World position zero, then local rotation identity, then local scale one.
  static void ResetTransformation(eng::Transform& trans);
};

// Search of a transform's subtree by name (exact, case-sensitive).
class TransformDeepChildExtension {
 public:
  TransformDeepChildExtension() = delete;

  // Breadth-first, starting with `aParent` itself; null when none.
  static eng::Transform* FindDeepChildBreadth(eng::Transform& aParent, std::string_view aName);
  // Depth-first pre-order over the descendants (not `aParent`); null when none.
  static eng::Transform* FindDeepChildDepth(eng::Transform& aParent, std::string_view aName);
};
