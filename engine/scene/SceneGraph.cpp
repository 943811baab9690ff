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
void CollectSubtree(const SceneObject& root, std::vector<const SceneObject*>& out) {
  out.push_back(&root);
  for (Transform* c : root.transform().children()) CollectSubtree(c->gameObject(), out);
}
}  // namespace

std::vector<SceneObject*> SceneGraph::Copy(const SceneObject& original, Scene& scene, Vector3 position,
                                           Quaternion rotation, Transform* parent) {
  std::vector<const SceneObject*> src;
  CollectSubtree(original, src);
  CloneContext ctx;
  ctx.remap.reserve(src.size() * 3);
  std::vector<SceneObject*> dst;
  dst.reserve(src.size());
  bool wasReady = scene.awakeReady_;
  scene.awakeReady_ = false;  // no creation steps until every field is copied

  // Pass 1: objects and empty components, and the old -> new map.
  for (const SceneObject* s : src) {
    auto* d = new SceneObject(s == &original ? s->name() + "(Clone)" : s->name());
    d->tag_ = s->tag_;
    d->layer_ = s->layer_;
    d->activeSelf_ = s->activeSelf_;
    d->setHideFlags(s->hideFlags());
    scene.adopt(d);
    ctx.remap[s] = d;
    ctx.remap[s->transform_] = d->transform_;
    for (size_t i = 1; i < s->components_.size(); ++i) {
      const Component* sc = s->components_[i].get();
      if (sc->destroyPending()) continue;
      Object* nc = sc->type().create();
      if (!nc) continue;
      auto* comp = static_cast<Component*>(nc);
      comp->owner_ = d;
      d->components_.emplace_back(comp);
      ctx.remap[sc] = comp;
    }
    dst.push_back(d);
  }
  // Hierarchy in sibling order.
  for (size_t i = 0; i < src.size(); ++i) {
    for (Transform* c : src[i]->transform().children()) {
      auto* nc = static_cast<SceneObject*>(ctx.remap[&c->gameObject()]);
      nc->transform_->parent_ = dst[i]->transform_;
      dst[i]->transform_->children_.push_back(nc->transform_);
    }
  }
  // Pass 2: stored fields, with references into the subtree remapped.
  for (size_t i = 0; i < src.size(); ++i) {
    const SceneObject* s = src[i];
    SceneObject* d = dst[i];
    Transform::StaticType().forEachField([&](const FieldBase& f) {
      if (f.stored()) f.copy(s->transform_, d->transform_, ctx);
    });
    for (size_t k = 1; k < s->components_.size(); ++k) {
      const Component* sc = s->components_[k].get();
      auto it = ctx.remap.find(sc);
      if (it == ctx.remap.end()) continue;
      Object* dc = it->second;
      sc->type().forEachField([&](const FieldBase& f) {
        if (f.stored()) f.copy(sc, dc, ctx);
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
      std::unique_ptr<Component> dead = std::move(*it);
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
