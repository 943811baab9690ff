#pragma once
// Position, rotation and scale relative to a parent, and the children in sibling order.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Matrix4x4.hpp"
#include "engine/math/Quaternion.hpp"
#include "engine/math/Vector.hpp"
#include "engine/scene/Component.hpp"

namespace eng {

class Transform : public Component {
  CG_OBJECT(Transform)
 public:
  Transform* parent() const { return parent_; }
  // worldPositionStays keeps the world pose; false keeps the local values.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;  // throws std::out_of_range on a bad index
  const std::vector<Transform*>& children() const { return children_; }
  Transform& root();
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  // Direct child by name, or a path "a/b/c".
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& other) const;
  void DetachChildren();

  Vector3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vector3 p) { localPosition_ = p, ++version_; }
  Quaternion localRotation() const { return localRotation_; }
  void setLocalRotation(Quaternion q) { localRotation_ = q.normalized(), ++version_; }
  Vector3 localScale() const { return localScale_; }
  void setLocalScale(Vector3 s) { localScale_ = s, ++version_; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vector3 e) { localRotation_ = Quaternion::Euler(e), ++version_; }

  Vector3 position() const;
  void setPosition(Vector3 p);
  Quaternion rotation() const;
  void setRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vector3 e) { setRotation(Quaternion::Euler(e)); }
  Vector3 lossyScale() const;

  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 forward() const { return rotation() * Vector3::forward(); }

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverseAffine(); }
  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
  Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }

  void Translate(Vector3 delta, bool worldSpace = false);
  void Rotate(Vector3 eulerDeg, bool worldSpace = false);
  void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());

  // Grows whenever the world pose may have changed: a local write here or on
  // any ancestor, or a new parent. Equal counts mean an unchanged
  // localToWorldMatrix, so a consumer that caches world data (the 2D physics
  // sync) keeps the count it last saw and skips the rest.
  //
  // Why a sum over the parent chain: a write stays one increment (tweens write
  // transforms every frame; pushing a dirty mark down a drawing of thousands
  // of sprites would cost more than it saves), and the readers walk short
  // chains, sharing a parent's sum among its siblings. Every term only grows,
  // and SetParent lifts this term past the old sum, so the sum never repeats.
  uint64_t changeCount() const {
    uint64_t n = 0;
    for (const Transform* t = this; t; t = t->parent_) n += t->version_;
    return n;
  }
  // This transform's own term of changeCount (local writes and reparenting).
  uint64_t localChangeCount() const { return version_; }
  // For loops over thousands of transforms: starts loading what the counts
  // read, so that the cache misses of the next ones overlap.
  void PrefetchChangeCount() const { __builtin_prefetch(&version_); }

 private:
  friend class SceneObject;
  friend class SceneGraph;
  friend class Engine;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  uint64_t version_ = 0;  // see changeCount
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace eng
