#include "engine/scene/SceneGraph.hpp"

#include <algorithm>

#include "engine/reflect/Reflect.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/SceneEvents.hpp"

namespace eng {

bool SceneGraph::Visit(const Scene& s, bool includeInactive, const std::function<bool(SceneObject&)>& f) {
  std::vector<SceneObject*> stack;
  const auto& roots = s.roots();
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (o->destroyPending_) continue;
    if (!includeInactive && !o->activeInHierarchy()) continue;
    if (!f(*o)) return false;
    auto& ch = o->transform().children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  return true;
}

bool SceneGraph::Visit(const std::vector<std::unique_ptr<Scene>>& scenes, bool includeInactive,
                       const std::function<bool(SceneObject&)>& f) {
  for (auto& s : scenes)
    if (!Visit(*s, includeInactive, f)) return false;
  return true;
}

namespace {
// The subtree in preorder, each entry with its parent's position (none for the root).
struct SourceObject {
  const SceneObject* object;
  size_t parent;
};
void CollectSubtree(const SceneObject& o, size_t parent, std::vector<SourceObject>& out) {
  const size_t self = out.size();
  out.push_back({&o, parent});
  for (Transform* c : o.transform().children()) CollectSubtree(c->gameObject(), self, out);
}
}  // namespace

std::vector<SceneObject*> SceneGraph::Copy(const SceneObject& original, Scene& scene, Vector3 position,
                                           Quaternion rotation, Transform* parent) {
  std::vector<SourceObject> src;
  CollectSubtree(original, 0, src);
  // The map serves the references inside fields; the copy's own structure is
  // rebuilt by position in `src` (cheaper than looking each link up).
  CloneContext ctx;
  size_t entries = 0;  // one per object and per component (the transform included)
  for (const SourceObject& s : src) entries += 1 + s.object->components_.size();
  ctx.remap.reserve(entries);
  std::vector<SceneObject*> dst;
  dst.reserve(src.size());
  struct ComponentCopy {
    const Component* from;
    Component* to;
  };
  std::vector<ComponentCopy> comps;  // in object order, then component order
  comps.reserve(entries - 2 * src.size());
  bool wasReady = scene.awakeReady_;
  scene.awakeReady_ = false;  // no creation steps until every field is copied

  // Pass 1: objects and empty components, the hierarchy in sibling order, and the old -> new map.
  for (size_t i = 0; i < src.size(); ++i) {
    const SceneObject* s = src[i].object;
    auto* d = new SceneObject(i == 0 ? s->name() + "(Clone)" : s->name(), s->components_.size());
    d->tag_ = s->tag_;
    d->layer_ = s->layer_;
    d->activeSelf_ = s->activeSelf_;
    d->setHideFlags(s->hideFlags());
    scene.adopt(d);
    ctx.remap.set(s, d);
    ctx.remap.set(s->transform_, d->transform_);
    d->transform_->children_.reserve(s->transform_->children_.size());
    if (i > 0) {  // preorder: a parent's children arrive in sibling order
      Transform* p = dst[src[i].parent]->transform_;
      d->transform_->parent_ = p;
      p->children_.push_back(d->transform_);
    }
    for (size_t k = 1; k < s->components_.size(); ++k) {
      const Component* sc = s->components_[k].get();
      if (sc->destroyPending()) continue;
      Object* nc = sc->type().create();
      if (!nc) continue;
      auto* comp = static_cast<Component*>(nc);
      comp->owner_ = d;
      d->components_.emplace_back(comp);
      ctx.remap.set(sc, comp);
      comps.push_back({sc, comp});
    }
    dst.push_back(d);
  }
  // Pass 2: stored fields, with references into the subtree remapped.
  size_t next = 0;
  for (size_t i = 0; i < src.size(); ++i) {
    const SceneObject* s = src[i].object;
    SceneObject* d = dst[i];
    Transform::StaticType().forEachField([&](const FieldBase& f) {
      if (f.stored()) f.copy(s->transform_, d->transform_, ctx);
    });
    for (; next < comps.size() && comps[next].to->owner_ == d; ++next) {
      const ComponentCopy& c = comps[next];
      c.from->type().forEachField([&](const FieldBase& f) {
        if (f.stored()) f.copy(c.from, c.to, ctx);
      });
    }
  }
  SceneObject* root = dst.front();
  scene.addRoot(root);
  root->transform_->localScale_ = original.transform().localScale();
  root->transform_->localPosition_ = position;
  root->transform_->localRotation_ = rotation;
  if (parent) root->transform().SetParent(parent, true);
  // Active-in-hierarchy flags of the copies.
  for (size_t i = 0; i < dst.size(); ++i) {
    Transform* p = dst[i]->transform_->parent_;
    dst[i]->activeInHierarchy_ = dst[i]->activeSelf_ && (p ? p->gameObject().activeInHierarchy_ : true);
  }
  scene.awakeReady_ = wasReady;
  return dst;
}

Component* SceneGraph::Counterpart(const Component& original, SceneObject& copyRoot) {
  const auto& comps = original.gameObject().components();
  for (size_t i = 0; i < comps.size(); ++i)
    if (comps[i].get() == &original) return i < copyRoot.components().size() ? copyRoot.components()[i].get() : nullptr;
  return nullptr;
}

void SceneGraph::DestroyNow(Component& c) {
  if (dynamic_cast<Transform*>(&c)) return;
  SceneObject& o = c.gameObject();
  if (SceneEvents* ev = o.events()) ev->OnComponentDestroying(c);
  auto& v = o.components_;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->get() == &c) {
      ComponentPtr dead = std::move(*it);
      v.erase(it);
      break;
    }
}

void SceneGraph::DestroyNow(SceneObject& root) {
  std::vector<SceneObject*> subtree;
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    subtree.push_back(o);
    o->destroyPending_ = true;
    for (Transform* c : o->transform().children()) stack.push_back(&c->gameObject());
  }
  if (SceneEvents* ev = root.events()) ev->OnSubtreeDestroying(subtree);
  // Unlink from the parent, then free the subtree.
  Transform& t = root.transform();
  if (t.parent_) {
    auto& ch = t.parent_->children_;
    ch.erase(std::find(ch.begin(), ch.end(), &t));
    t.parent_ = nullptr;
  }
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    SceneObject* o = *it;
    if (Scene* s = o->scene()) {
      auto owned = s->release(o);  // deleted here
    } else {
      delete o;
    }
  }
}

void SceneGraph::DestroyAll(Scene& s) {
  // Roots one by one: a destroy step may still look at the other roots.
  std::vector<Ref<SceneObject>> refs(s.roots().begin(), s.roots().end());
  for (auto& r : refs)
    if (auto* o = r.get()) DestroyNow(*o);
  s.objects_.clear();
  s.clearRoots();
}

}  // namespace eng
