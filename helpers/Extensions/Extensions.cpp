#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Random.hpp"
#include "engine/scene/SceneObject.hpp"
#include "helpers/Extensions/BehaviourExtensions.hpp"
#include "helpers/Extensions/SceneObjectExtensions.hpp"
#include "helpers/Extensions/TransformExtensions.hpp"
#include "helpers/Extensions/VectorExtensions.hpp"

using eng::Transform;
using eng::Vector3;

// ---- SceneObjectExtensions ----

Transform* SceneObjectExtensions::GetChild(const eng::SceneObject& GO, int childIndex) {
  return GO.transform().GetChild(childIndex);
}

Transform* SceneObjectExtensions::GetChild(const eng::SceneObject& GO, std::span<const int> childrenIndex) {
  return TransformExtensions::GetChild(GO.transform(), childrenIndex);
}

eng::Component* SceneObjectExtensions::CopyComponent(eng::SceneObject& destination, const eng::Component& original) {
  const eng::TypeInfo& type = original.type();
  eng::Component* copy = destination.AddComponent(type);
  if (!copy) return nullptr;
  eng::CloneContext ctx;  // references are copied as they are: the copy points where the original does
  type.forEachField([&](const eng::FieldBase& f) {
    if (f.marked()) f.copy(&original, copy, ctx);
  });
  return copy;
}

// ---- TransformExtensions ----

Transform* TransformExtensions::GetChild(Transform& trans, std::span<const int> childrenIndex) {
  Transform* t = &trans;
  for (int i : childrenIndex) t = t->GetChild(i);
  return t;
}

namespace {
template <int Axis>
Vector3 With(Vector3 v, float value) {
  (Axis == 0 ? v.x : Axis == 1 ? v.y : v.z) = value;
  return v;
}
}  // namespace

void TransformExtensions::setPosX(Transform& t, float x) { t.setPosition(With<0>(t.position(), x)); }
void TransformExtensions::setPosY(Transform& t, float y) { t.setPosition(With<1>(t.position(), y)); }
void TransformExtensions::setPosZ(Transform& t, float z) { t.setPosition(With<2>(t.position(), z)); }
void TransformExtensions::setPosLocX(Transform& t, float x) { t.setLocalPosition(With<0>(t.localPosition(), x)); }
void TransformExtensions::setPosLocY(Transform& t, float y) { t.setLocalPosition(With<1>(t.localPosition(), y)); }
void TransformExtensions::setPosLocZ(Transform& t, float z) { t.setLocalPosition(With<2>(t.localPosition(), z)); }
void TransformExtensions::setRotX(Transform& t, float x) { t.setEulerAngles(With<0>(t.eulerAngles(), x)); }
void TransformExtensions::setRotY(Transform& t, float y) { t.setEulerAngles(With<1>(t.eulerAngles(), y)); }
void TransformExtensions::setRotZ(Transform& t, float z) { t.setEulerAngles(With<2>(t.eulerAngles(), z)); }
void TransformExtensions::setRotLocX(Transform& t, float x) { t.setLocalEulerAngles(With<0>(t.localEulerAngles(), x)); }
void TransformExtensions::setRotLocY(Transform& t, float y) { t.setLocalEulerAngles(With<1>(t.localEulerAngles(), y)); }
void TransformExtensions::setRotLocZ(Transform& t, float z) { t.setLocalEulerAngles(With<2>(t.localEulerAngles(), z)); }
void TransformExtensions::setScaleX(Transform& t, float x) { t.setLocalScale(With<0>(t.localScale(), x)); }
void TransformExtensions::setScaleY(Transform& t, float y) { t.setLocalScale(With<1>(t.localScale(), y)); }
void TransformExtensions::setScaleZ(Transform& t, float z) { t.setLocalScale(With<2>(t.localScale(), z)); }

void TransformExtensions::ResetTransformation(Transform& t) {
  t.setPosition(Vector3{0, 0, 0});
  t.setLocalRotation(eng::Quaternion::identity());
  t.setLocalScale(Vector3{1, 1, 1});
}

// ---- TransformDeepChildExtension ----

namespace {
// Names are short: the lengths, then the bytes in place (eight at a time),
// cost less than a library call per node.
inline bool SameName(const std::string& a, std::string_view b) {
  const size_t n = b.size();
  if (a.size() != n) return false;
  const char* p = a.data();
  const char* q = b.data();
  auto word = [](const char* s) {
    uint64_t w;
    std::memcpy(&w, s, 8);
    return w;
  };
  auto half = [](const char* s) {
    uint32_t w;
    std::memcpy(&w, s, 4);
    return w;
  };
  // Overlapping first and last pieces: no loop or per-byte branch for short names.
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8)
      if (word(p + i) != word(q + i)) return false;
    return word(p + n - 8) == word(q + n - 8);
  }
  if (n >= 4) return half(p) == half(q) && half(p + n - 4) == half(q + n - 4);
  if (n == 0) return true;
  return p[0] == q[0] && p[n / 2] == q[n / 2] && p[n - 1] == q[n - 1];
}
}  // namespace

Transform* TransformDeepChildExtension::FindDeepChildBreadth(Transform& aParent, std::string_view aName) {
  // A buffer with a read and a write index is the first-in-first-out queue:
  // appends only, and its storage is kept between calls on the same thread.
  thread_local std::vector<Transform*> queue;
  if (queue.size() < 64) queue.resize(64);
  Transform** q = queue.data();
  size_t tail = 0;
  q[tail++] = &aParent;
  for (size_t head = 0; head < tail; ++head) {
    // The queue knows the next transforms long before their turn, so memory is
    // fetched in two stages: the transform 16 places ahead, then (once it has
    // arrived) its object, where the name lives, and its child list 8 ahead.
    if (head + 16 < tail) {
      // The object pointer sits in the transform's second cache line.
      __builtin_prefetch(reinterpret_cast<const char*>(q[head + 16]) + 64);
      __builtin_prefetch(&q[head + 16]->children());
    }
    if (head + 8 < tail) {
      const Transform* near = q[head + 8];
      __builtin_prefetch(&near->gameObject());
      __builtin_prefetch(near->children().data());
    }
    Transform* t = q[head];
    // Through the final scene-object type: a direct call, no virtual dispatch per node.
    if (SameName(static_cast<const eng::SceneObject&>(t->gameObject()).name(), aName)) return t;
    const auto& kids = t->children();
    const size_t n = kids.size();
    if (tail + n > queue.size()) {
      queue.resize(std::max(queue.size() * 2, tail + n));
      q = queue.data();
    }
    for (size_t i = 0; i < n; ++i) q[tail + i] = kids[i];
    tail += n;
  }
  return nullptr;
}

Transform* TransformDeepChildExtension::FindDeepChildDepth(Transform& aParent, std::string_view aName) {
  for (Transform* child : aParent.children()) {
    if (child->name() == aName) return child;
    if (Transform* found = FindDeepChildDepth(*child, aName)) return found;
  }
  return nullptr;
}

// ---- VectorExtensions ----

Vector3 VectorExtensions::RandomVector3(Vector3, float X, float Y, float Z) {
  const float x = eng::Random::Range(-X, X);
  const float y = eng::Random::Range(-Y, Y);
  const float z = eng::Random::Range(-Z, Z);
  return {x, y, z};
}

Vector3 VectorExtensions::RandomVector3(Vector3, float minX, float maxX, float minY, float maxY, float minZ,
                                        float maxZ) {
  const float x = eng::Random::Range(minX, maxX);
  const float y = eng::Random::Range(minY, maxY);
  const float z = eng::Random::Range(minZ, maxZ);
  return {x, y, z};
}

// ---- BehaviourExtensions ----

void BehaviourExtensions::Invoke(eng::Behaviour& me, std::function<void()> theDelegate, float time) {
  me.StartRoutine(ExecuteAfterTime(std::move(theDelegate), time));
}

eng::Routine BehaviourExtensions::ExecuteAfterTime(std::function<void()> theDelegate, float time) {
  co_await eng::WaitSeconds{time};
  theDelegate();
}
