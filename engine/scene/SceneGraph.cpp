#include "engine/scene/SceneGraph.hpp"

#include <algorithm>
#include <limits>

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

SceneGraph::Copied SceneGraph::Copy(const SceneObject& original, Scene& scene, Vector3 position,
                                    Quaternion rotation, Transform* parent) {
  // One sweep in hierarchy order makes each object and its components and
  // copies their fields while both are in cache; the map records every copy
  // as it is made. A field that read a reference the sweep had not reached
  // yet (a parent naming its child) is copied again once the sweep is done.
  // The copy's own structure is rebuilt from the walk, not looked up.
  Copied out;
  CloneContext ctx;
  ctx.sweeping = true;
  struct Redo {
    const FieldBase* field;
    const void* from;
    void* to;
  };
  std::vector<Redo> redo;
  auto copyFields = [&](const TypeInfo& t, const void* from, void* to) {
    t.forEachField([&](const FieldBase& f) {
      if (!f.stored()) return;
      ctx.unresolved = false;
      f.copy(from, to, ctx);
      if (ctx.unresolved) redo.push_back({&f, from, to});
    });
  };
  struct ComponentCopy {
    const Component* from;
    Component* to;
  };
  std::vector<ComponentCopy> comps;  // of the object being copied
  int lastOrder = std::numeric_limits<int>::min();
  struct Next {
    const SceneObject* from;
    SceneObject* parent;  // the copy of its parent; null for the root
  };
  std::vector<Next> stack{{&original, nullptr}};
  const bool wasReady = scene.awakeReady_;
  scene.awakeReady_ = false;  // no creation steps until every field is copied
  // Set here as the new parent will leave it, so SetParent below has nothing to change.
  const bool rootParentActive = parent ? parent->gameObject().activeInHierarchy_ : true;

  while (!stack.empty()) {
    const auto [s, p] = stack.back();
    stack.pop_back();
    auto* d = new SceneObject(p ? s->name() : s->name() + "(Clone)", s->components_.size());
    d->tag_ = s->tag_;
    d->layer_ = s->layer_;
    d->activeSelf_ = s->activeSelf_;
    d->activeInHierarchy_ = d->activeSelf_ && (p ? p->activeInHierarchy_ : rootParentActive);
    d->setHideFlags(s->hideFlags());
    scene.adopt(d);
    ctx.remap.set(s, d);
    ctx.remap.set(s->transform_, d->transform_);
    const auto& kids = s->transform_->children_;
    d->transform_->children_.reserve(kids.size());
    if (p) {  // preorder: a parent's children arrive in sibling order
      d->transform_->parent_ = p->transform_;
      p->transform_->children_.push_back(d->transform_);
    }
    for (size_t k = kids.size(); k-- > 0;) stack.push_back({&kids[k]->gameObject(), d});
    // The walk chases pointers: start loading the next object (all of it is
    // read) while this one is copied.
    if (!stack.empty())
      for (size_t at = 0; at < sizeof(SceneObject); at += 64)
        __builtin_prefetch(reinterpret_cast<const char*>(stack.back().from) + at);

    comps.clear();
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
    // Fields after all of the object's components exist, so references among them resolve at once.
    copyFields(Transform::StaticType(), s->transform_, d->transform_);
    for (const ComponentCopy& c : comps) {
      const TypeInfo& type = c.from->type();
      copyFields(type, c.from, c.to);
      if (Behaviour* b = AsBehaviour(c.to); b && d->activeInHierarchy_) {
        out.inExecutionOrder = out.inExecutionOrder && type.executionOrder() >= lastOrder;
        lastOrder = type.executionOrder();
        out.behaviours.push_back(b);
      }
    }
    out.objects.push_back(d);
  }
  ctx.sweeping = false;
  for (const Redo& r : redo) r.field->copy(r.from, r.to, ctx);

  SceneObject* root = out.objects.front();
  scene.addRoot(root);
  root->transform_->localScale_ = original.transform().localScale();
  root->transform_->localPosition_ = position;
  root->transform_->localRotation_ = rotation;
  if (parent) root->transform().SetParent(parent, true);
  scene.awakeReady_ = wasReady;
  return out;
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
