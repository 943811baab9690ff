/*
 * Keeps each transform's pose relative to its parent and works out world values on demand by
 * recursing up the parent chain. World setters go the other way, converting through the parent's
 * inverse into local values. Pose writes raise version_, on which cached world data depends. Links
 * are kept on both sides: a child's parent_ matches an entry in the parent's children_, while
 * roots in a scene are listed by that scene, so relinking has to update both.
 */
#include "engine/scene/Transform.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/reflect/Reflect.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

CG_DEFINE_TYPE(Transform, Component, "Transform") {
  // Properties rather than fields, so that scene loads, clones and JSON
  // overwrites count as changes (see changeCount); the values go in as read.
  b.property<Vector3>(
      "localPosition", [](const Transform& t) { return t.localPosition_; },
      [](Transform& t, const Vector3& v) { t.localPosition_ = v, ++t.version_; });
  b.property<Quaternion>(
      "localRotation", [](const Transform& t) { return t.localRotation_; },
      [](Transform& t, const Quaternion& v) { t.localRotation_ = v, ++t.version_; });
  b.property<Vector3>(
      "localScale", [](const Transform& t) { return t.localScale_; },
      [](Transform& t, const Vector3& v) { t.localScale_ = v, ++t.version_; });
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount())
    throw std::out_of_range("Transform child out of bounds: index " + std::to_string(index) + " of " +
                            std::to_string(childCount()) + " on '" + gameObject().name() + "'");
  return children_[static_cast<size_t>(index)];
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

int Transform::GetSiblingIndex() const {
  const auto& sib = parent_ ? parent_->children_ : std::vector<Transform*>{};
  if (!parent_) {
    if (Scene* s = gameObject().scene()) {
      s->roots();  // closes up holes, so the index is the position
      if (gameObject().inRootList_) return static_cast<int>(gameObject().rootIndex_);
    }
    // An object outside a scene, or not listed among its roots, reports 0.
    return 0;
  }
  auto it = std::find(sib.begin(), sib.end(), this);
  return static_cast<int>(it - sib.begin());
}

// The index is clamped after this transform is taken out, so it counts places among the others.
// With four siblings, the 1 << 30 of SetAsLastSibling becomes 3, which is the end.
void Transform::SetSiblingIndex(int index) {
  if (!parent_) {
    if (Scene* s = gameObject().scene()) {
      if (!gameObject().inRootList_) return;
      // rootIndex_ has to be the real position before it is used to erase.
      s->compactRoots();
      auto& r = s->roots_;
      r.erase(r.begin() + static_cast<long>(gameObject().rootIndex_));
      index = std::clamp(index, 0, static_cast<int>(r.size()));
      r.insert(r.begin() + index, &gameObject());
      // Each root stores its own position, and the move has shifted those in between.
      for (size_t i = 0; i < r.size(); ++i) r[i]->rootIndex_ = i;
    }
    return;
  }
  auto& c = parent_->children_;
  c.erase(std::find(c.begin(), c.end(), this));
  index = std::clamp(index, 0, static_cast<int>(c.size()));
  c.insert(c.begin() + index, this);
}

// A transform counts as a child of itself; SetParent relies on that to refuse itself as the new
// parent.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

// An empty path gives this transform. For "a/b" the first round finds child a and the second looks
// for b below it. The first child with a matching name is taken without going back, so a second a
// that does hold b is not tried.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* ch : cur->children_)
      if (ch->gameObject().name() == part) {
        next = ch;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
  // Taken before relinking, like the world pose below. Example without keeping the world pose: an
  // own term of 2 under a parent summing to 10 counts 12. As a root the count would drop to 2, so
  // 12 - 2 + 1 = 11 is added and it becomes 13.
  const uint64_t countBefore = changeCount();
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  SceneObject& go = gameObject();
  if (parent_) {
    auto& c = parent_->children_;
    c.erase(std::find(c.begin(), c.end(), this));
  } else if (go.scene()) {
    go.scene()->removeRoot(&go);
  }
  parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(this);
    Scene* ps = newParent->gameObject().scene();
    // Objects of the subtree must belong to the same scene as their new parent.
    if (ps && ps != go.scene()) ps->adoptSubtree(&go);
  } else if (go.scene()) {
    go.scene()->addRoot(&go);
  }
  if (worldPositionStays) {
    setPosition(wp);
    setRotation(wr);
    // World scale 6 under a parent scale of 2 gives local scale 3. A zero parent axis cannot be
    // divided out, so that axis takes the world value as its local one.
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    ++version_;
  }
  // The new chain may sum to less than the old one: lift this term past it.
  if (uint64_t now = changeCount(); now <= countBefore) version_ += countBefore - now + 1;
  // Comes last, because hooks may run here and must find the links and pose finished.
  go.updateActiveInHierarchy(parent_ ? parent_->gameObject().activeInHierarchy() : true);
}

void Transform::DetachChildren() {
  // SetParent erases from children_, so the loop needs its own copy.
  auto copy = children_;
  for (Transform* c : copy) c->SetParent(nullptr, true);
}

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::setPosition(Vector3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  ++version_;
}

Quaternion Transform::rotation() const {
  return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::setRotation(Quaternion q) {
  // Solves parent * local = q for local; normalizing stops rounding errors from building up.
  localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).normalized() : q.normalized();
  ++version_;
}

// Multiplies axis by axis, so it cannot express the skew of a rotated child under an unevenly
// scaled parent. localToWorldMatrix does keep that skew.
Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 m = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->localToWorldMatrix() * m : m;
}

void Transform::Translate(Vector3 d, bool worldSpace) {
  if (worldSpace)
    setPosition(position() + d);
  else
    setPosition(position() + TransformDirection(d));
}

// Multiplying on the left turns about the world axes, on the right about the transform's own.
void Transform::Rotate(Vector3 e, bool worldSpace) {
  Quaternion q = Quaternion::Euler(e);
  if (worldSpace)
    setRotation(q * rotation());
  else
    localRotation_ = (localRotation_ * q).normalized(), ++version_;
}

void Transform::LookAt(Vector3 p, Vector3 up) {
  Vector3 d = p - position();
  // A target at the transform's own position gives no direction, so the rotation stays.
  if (d.sqrMagnitude() > 0) setRotation(Quaternion::LookRotation(d, up));
}

}  // namespace eng
