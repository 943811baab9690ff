#include "engine/runtime/Engine.hpp"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"

namespace eng {

namespace {
Engine* g_engine = nullptr;
}

Engine::Engine() : assets_(std::make_unique<AssetDatabase>()) {
  previous_ = g_engine;
  g_engine = this;
  scenes_.push_back(std::make_unique<Scene>("Untitled", -1));
}

Engine::~Engine() {
  // Unload every scene so that behaviours see their disable and destroy steps.
  for (auto& s : scenes_) unloadScene(*s);
  routines_.StopAllRoutines();
  scenes_.clear();
  systemOrder_.clear();
  systems_.clear();
  assets_.reset();
  if (g_engine == this) g_engine = previous_;
}

Engine& Engine::Current() {
  assert(g_engine && "no Engine exists");
  return *g_engine;
}
Engine* Engine::CurrentOrNull() { return g_engine; }

AssetDatabase& Engine::assets() { return *assets_; }

void Engine::addSystem(std::type_index t, std::unique_ptr<EngineSystem> s) {
  EngineSystem* raw = s.get();
  systems_.emplace(t, std::move(s));
  systemOrder_.push_back(raw);
  std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                   [](EngineSystem* a, EngineSystem* b) { return a->order() < b->order(); });
}

void Engine::LogHookError(const Object& where, const char* hook, const char* what) {
  std::string ctx = where.name();
  if (auto* c = dynamic_cast<const Component*>(&where)) {
    ctx = c->type().name() + " on '" + c->gameObject().name() + "'";
  }
  Log::Error(std::string(what) + " (in " + hook + " of " + ctx + ")");
}

// ---------------------------------------------------------------- frame loop
void Engine::Tick(float dt) {
  if (dt < 0 || !(dt == dt)) dt = 0;
  ticking_ = true;
  time_.frameCount++;
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.unscaledTime += dt;
  time_.time += time_.deltaTime;
  routines_.setClock(time_.time, time_.unscaledTime);
  routines_.BeginFrame(time_.frameCount);

  forEachSystem([&](EngineSystem* s) { s->OnInput(*this); });

  // Physics steps at the fixed rate, in scaled time, capped per frame.
  physicsAccumulator_ += std::min(time_.deltaTime, time_.maximumDeltaTime);
  const float fixed = time_.fixedDeltaTime;
  if (fixed > 0) {
    while (physicsAccumulator_ + 1e-7 >= fixed) {
      physicsAccumulator_ -= fixed;
      time_.fixedTime += fixed;
      time_.inFixedStep = true;
      runPhysicsHooks();
      forEachSystem([&](EngineSystem* s) { s->OnPhysicsWorldStep(*this, fixed); });
      time_.inFixedStep = false;
    }
  }

  forEachSystem([&](EngineSystem* s) { s->OnTaps(*this); });
  runFirstFrames();
  runFrames();
  routines_.RunFrameAndTimed(time_.time, time_.unscaledTime);
  forEachSystem([&](EngineSystem* s) { s->OnTweens(*this); });
  forEachSystem([&](EngineSystem* s) { s->OnAnimate(*this); });
  forEachSystem([&](EngineSystem* s) { s->OnDraw(*this); });
  routines_.RunEndOfFrame();
  processDestroys();
  doPendingLoad();
  ticking_ = false;
}

void Engine::runPhysicsHooks() {
  listMerge(physicsList_, &Behaviour::physicsSlot_);
  auto& items = physicsList_.items;
  for (size_t i = 0; i < items.size(); ++i) {
    Behaviour* b = items[i];
    if (!b) continue;
    Guard(*b, "OnPhysicsStep", [&] { b->OnPhysicsStep(); });
  }
}

void Engine::runFirstFrames() {
  if (startQueue_.empty()) return;
  std::vector<Behaviour*> q;
  q.swap(startQueue_);
  // Behaviours queued now wait for the next frame.
  for (Behaviour* b : q) {
    if (!b) continue;
    b->startSlot_ = -1;
    if (!b->live_ || b->started_) continue;
    b->started_ = true;
    if (b->type().hooks() & kHookFirstFrame) {
      Guard(*b, "OnFirstFrame", [&] { b->OnFirstFrame(); });
    }
    if (b->live_) {
      if (b->type().hooks() & kHookFrame) listAdd(frameList_, *b, b->frameSlot_);
      if (b->type().hooks() & kHookPhysicsStep) listAdd(physicsList_, *b, b->physicsSlot_);
    }
  }
  // Entries removed while running were nulled in q, not startQueue_.
}

void Engine::runFrames() {
  listMerge(frameList_, &Behaviour::frameSlot_);
  auto& items = frameList_.items;
  for (size_t i = 0; i < items.size(); ++i) {
    Behaviour* b = items[i];
    if (!b) continue;
    Guard(*b, "OnFrame", [&] { b->OnFrame(); });
  }
}

// Lists keep behaviours sorted by execution order; additions wait in
// `pending` until the next merge so that a running loop never sees them.
void Engine::listAdd(HookList& l, Behaviour& b, int32_t& slot) {
  if (slot != -1) return;
  slot = -2 - static_cast<int32_t>(l.pending.size());
  l.pending.push_back(&b);
}

void Engine::listRemove(HookList& l, int32_t& slot) {
  if (slot >= 0) {
    l.items[static_cast<size_t>(slot)] = nullptr;
    l.dirty = true;
  } else if (slot <= -2) {
    l.pending[static_cast<size_t>(-2 - slot)] = nullptr;
  }
  slot = -1;
}

void Engine::listMerge(HookList& l, int32_t Behaviour::*slotMember) {
  if (l.pending.empty() && !l.dirty) return;
  std::vector<Behaviour*> add;
  add.reserve(l.pending.size());
  for (Behaviour* b : l.pending)
    if (b) add.push_back(b);
  l.pending.clear();
  std::stable_sort(add.begin(), add.end(), [](Behaviour* a, Behaviour* b) {
    return a->type().executionOrder() < b->type().executionOrder();
  });
  std::vector<Behaviour*> merged;
  merged.reserve(l.items.size() + add.size());
  size_t j = 0;
  for (Behaviour* b : l.items) {
    if (!b) continue;
    int o = b->type().executionOrder();
    while (j < add.size() && add[j]->type().executionOrder() < o) merged.push_back(add[j++]);
    merged.push_back(b);
  }
  while (j < add.size()) merged.push_back(add[j++]);
  for (size_t i = 0; i < merged.size(); ++i) merged[i]->*slotMember = static_cast<int32_t>(i);
  l.items.swap(merged);
  l.dirty = false;
}

// ---------------------------------------------------------------- lifecycle
void Engine::runCreate(Behaviour& b) {
  if (b.created_) return;
  b.created_ = true;
  Guard(b, "OnCreate", [&] { b.OnCreate(); });
}

void Engine::enableBehaviour(Behaviour& b) {
  if (b.live_) return;
  b.live_ = true;
  Guard(b, "OnEnabled", [&] { b.OnEnabled(); });
  if (!b.live_) return;  // disabled itself
  if (!b.started_) {
    if (b.startSlot_ == -1) {
      b.startSlot_ = static_cast<int32_t>(startQueue_.size());
      startQueue_.push_back(&b);
    }
  } else {
    if (b.type().hooks() & kHookFrame) listAdd(frameList_, b, b.frameSlot_);
    if (b.type().hooks() & kHookPhysicsStep) listAdd(physicsList_, b, b.physicsSlot_);
  }
}

void Engine::disableBehaviour(Behaviour& b) {
  if (!b.live_) return;
  b.live_ = false;
  listRemove(frameList_, b.frameSlot_);
  listRemove(physicsList_, b.physicsSlot_);
  if (b.startSlot_ >= 0 && static_cast<size_t>(b.startSlot_) < startQueue_.size() &&
      startQueue_[static_cast<size_t>(b.startSlot_)] == &b)
    startQueue_[static_cast<size_t>(b.startSlot_)] = nullptr;
  b.startSlot_ = -1;
  Guard(b, "OnDisabled", [&] { b.OnDisabled(); });
}

static bool InLiveScene(const SceneObject& o) { return o.scene() && o.scene()->isLive(); }

void Engine::OnComponentAttached(Component& c) {
  SceneObject& o = c.gameObject();
  if (!InLiveScene(o) || !o.activeInHierarchy() || o.destroyPending_) return;
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (!b || !o.scene()->awakeReady_) return;
  runCreate(*b);
  if (b->enabled_ && o.activeInHierarchy() && !b->destroyPending()) enableBehaviour(*b);
}

void Engine::OnObjectActivated(SceneObject& o) {
  if (!InLiveScene(o) || !o.scene()->awakeReady_) return;
  std::vector<Behaviour*> bs;
  o.GetComponents(bs);
  for (Behaviour* b : bs) {
    if (!o.activeInHierarchy()) break;
    runCreate(*b);
    if (b->enabled_ && o.activeInHierarchy() && !b->destroyPending()) enableBehaviour(*b);
  }
}

void Engine::OnObjectDeactivated(SceneObject& o) {
  std::vector<Behaviour*> bs;
  o.GetComponents(bs);
  for (Behaviour* b : bs) {
    disableBehaviour(*b);
    routines_.StopAll(*b);
  }
}

void Engine::OnBehaviourEnabledChanged(Behaviour& b) {
  SceneObject& o = b.gameObject();
  if (!InLiveScene(o) || !o.scene()->awakeReady_ || !b.created_) return;
  if (b.enabled_ && o.activeInHierarchy())
    enableBehaviour(b);
  else if (!b.enabled_)
    disableBehaviour(b);
}

void Engine::AwakeObjects(const std::vector<SceneObject*>& objs) {
  // Creation and enable steps per behaviour, in execution order, then load order.
  struct Item {
    Behaviour* b;
    int order;
    size_t seq;
  };
  std::vector<Item> items;
  for (SceneObject* o : objs) {
    if (!o->activeInHierarchy()) continue;
    for (auto& c : o->components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get()))
        items.push_back({b, b->type().executionOrder(), items.size()});
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });
  std::vector<Ref<Behaviour>> refs;
  refs.reserve(items.size());
  for (auto& it : items) refs.emplace_back(it.b);
  for (auto& r : refs) {
    Behaviour* b = r.get();
    if (!b || b->destroyPending() || !b->gameObject().activeInHierarchy()) continue;
    runCreate(*b);
    if (b->enabled_ && b->gameObject().activeInHierarchy() && !b->destroyPending()) enableBehaviour(*b);
  }
}

void Engine::AwakeSubtree(SceneObject& root) {
  std::vector<SceneObject*> objs;
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    objs.push_back(o);
    auto& ch = o->transform().children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  AwakeObjects(objs);
}

// ---------------------------------------------------------------- scenes
Scene& Engine::activeScene() { return *scenes_.front(); }

Scene& Engine::NewScene(std::string name, int buildIndex) {
  forEachSystem([&](EngineSystem* s) {
    for (auto& sc : scenes_)
      if (sc.get() != persistent_) s->OnSceneUnloading(*this, *sc);
  });
  std::vector<std::unique_ptr<Scene>> keep;
  for (auto& sc : scenes_) {
    if (sc.get() == persistent_)
      keep.push_back(std::move(sc));
    else
      unloadScene(*sc);
  }
  scenes_.clear();
  scenes_.push_back(std::make_unique<Scene>(std::move(name), buildIndex));
  for (auto& k : keep) scenes_.push_back(std::move(k));
  return *scenes_.front();
}

void Engine::unloadScene(Scene& s) {
  // Disable everything first, then destroy: an OnDisabled may still look at siblings.
  auto roots = s.roots();
  std::vector<Ref<SceneObject>> refs(roots.begin(), roots.end());
  for (auto& r : refs)
    if (auto* o = r.get()) destroyNow(*o);
  s.objects_.clear();
  s.clearRoots();
}

void Engine::LoadScene(int buildIndex) { pendingLoad_ = buildIndex; }

bool Engine::LoadSceneNow(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded because it is not in the build list (" + std::to_string(buildList_.size()) +
               " scenes).");
    return false;
  }
  return LoadSceneFileNow(buildList_[static_cast<size_t>(buildIndex)], buildIndex);
}

bool Engine::LoadSceneFileNow(const std::string& path, int buildIndex) {
  if (!sceneLoader_) sceneLoader_ = DefaultSceneFileLoader();
  // Parse into a staging scene first, so a broken file leaves the current scenes alone.
  auto staging = std::make_unique<Scene>("", buildIndex);
  staging->awakeReady_ = false;
  staging->setPath(path);
  if (!sceneLoader_(*this, path, *staging)) return false;
  NewScene(staging->name(), buildIndex);
  Scene& target = activeScene();
  target.setPath(path);
  target.awakeReady_ = false;
  auto roots = staging->roots();
  for (SceneObject* r : roots) target.adoptSubtree(r);
  staging.reset();
  target.awakeReady_ = true;
  std::vector<SceneObject*> objs;
  visitObjectsOf(target, true, [&](SceneObject& o) {
    objs.push_back(&o);
    return true;
  });
  AwakeObjects(objs);
  Log::Info("Scene loaded: " + target.name() + " (build index " + std::to_string(buildIndex) + ")");
  auto cbs = sceneLoaded_;
  for (auto& cb : cbs) cb(target);
  return true;
}

void Engine::doPendingLoad() {
  if (pendingLoad_ < 0) return;
  int idx = pendingLoad_;
  pendingLoad_ = -1;
  LoadSceneNow(idx);
}

void Engine::DontDestroyOnLoad(SceneObject& o) {
  if (o.transform().parent()) {
    Log::Warning("DontDestroyOnLoad only works for root objects: '" + o.name() + "'");
    return;
  }
  if (!persistent_) {
    scenes_.push_back(std::make_unique<Scene>("DontDestroyOnLoad", -1, Scene::Kind::Persistent));
    persistent_ = scenes_.back().get();
  }
  persistent_->adoptSubtree(&o);
}

// ---------------------------------------------------------------- objects
SceneObject* Engine::CreateObject(std::string name, Transform* parent) {
  auto* o = new SceneObject(std::move(name));
  activeScene().adopt(o);
  activeScene().addRoot(o);
  if (parent) o->transform().SetParent(parent, false);
  return o;
}

namespace {
void CollectSubtree(const SceneObject& root, std::vector<const SceneObject*>& out) {
  out.push_back(&root);
  for (Transform* c : root.transform().children()) CollectSubtree(c->gameObject(), out);
}
}  // namespace

SceneObject* Engine::Clone(const SceneObject& original, Transform* parent) {
  return Clone(original, original.transform().position(), original.transform().rotation(), parent);
}

SceneObject* Engine::Clone(const SceneObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
  if (cloneRunaway_ || cloneDepth_ >= kMaxCloneDepth) {
    // Stays set until the outermost clone returns, so the loops around the
    // nested clones end at once instead of each trying again.
    cloneRunaway_ = true;
    throw std::runtime_error("cloning '" + original.name() + "': clones made while cloning nest more than " +
                             std::to_string(kMaxCloneDepth) + " deep (an object that clones itself when created?)");
  }
  struct Depth {
    Engine& e;
    explicit Depth(Engine& en) : e(en) { ++e.cloneDepth_; }
    ~Depth() {
      if (--e.cloneDepth_ == 0) e.cloneRunaway_ = false;
    }
  } depth(*this);
  std::vector<const SceneObject*> src;
  CollectSubtree(original, src);
  CloneContext ctx;
  ctx.remap.reserve(src.size() * 3);
  std::vector<SceneObject*> dst;
  dst.reserve(src.size());
  Scene& scene = parent && parent->gameObject().scene() ? *parent->gameObject().scene() : activeScene();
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
  if (scene.isLive() && wasReady) AwakeObjects(dst);
  return root;
}

Component* Engine::counterpart(const Component& original, SceneObject& copyRoot) const {
  // The copy's root stands for the original's own object; same component index.
  const auto& comps = original.gameObject().components();
  for (size_t i = 0; i < comps.size(); ++i)
    if (comps[i].get() == &original) return i < copyRoot.components().size() ? copyRoot.components()[i].get() : nullptr;
  return nullptr;
}

void Engine::Destroy(Object* o, float delay) {
  if (!o) return;
  if (delay > 0) {
    delayedDestroys_.push_back({Ref<Object>(o), time_.time + delay});
    return;
  }
  if (auto* so = dynamic_cast<SceneObject*>(o)) {
    if (so->destroyPending_) return;
    so->destroyPending_ = true;
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    if (c->destroyPending_ || dynamic_cast<Transform*>(c)) return;
    c->destroyPending_ = true;
  }
  destroyQueue_.emplace_back(o);
}

void Engine::DestroyImmediate(Object* o) {
  if (!o) return;
  if (auto* so = dynamic_cast<SceneObject*>(o)) {
    destroyNow(*so);
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    destroyComponentNow(*c);
  } else {
    assets_->Unload(o);
  }
}

void Engine::processDestroys() {
  for (size_t i = 0; i < delayedDestroys_.size();) {
    if (time_.time + 1e-9 >= delayedDestroys_[i].at) {
      Object* o = delayedDestroys_[i].object.get();
      delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
      if (o) Destroy(o);
    } else {
      ++i;
    }
  }
  while (!destroyQueue_.empty()) {
    auto q = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& r : q)
      if (Object* o = r.get()) DestroyImmediate(o);
  }
}

void Engine::destroyComponentNow(Component& c) {
  if (dynamic_cast<Transform*>(&c)) return;
  SceneObject& o = c.gameObject();
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    disableBehaviour(*b);
    routines_.StopAll(*b);
    if (b->created_) Guard(*b, "OnDestroyed", [&] { b->OnDestroyed(); });
  }
  auto& v = o.components_;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->get() == &c) {
      std::unique_ptr<Component> dead = std::move(*it);
      v.erase(it);
      break;
    }
}

void Engine::destroyNow(SceneObject& root) {
  std::vector<SceneObject*> subtree;
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    subtree.push_back(o);
    o->destroyPending_ = true;
    for (Transform* c : o->transform().children()) stack.push_back(&c->gameObject());
  }
  // Disable hooks and routines, then destroy hooks, parents before children.
  for (SceneObject* o : subtree)
    for (auto& c : o->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        disableBehaviour(*b);
        routines_.StopAll(*b);
      }
  for (SceneObject* o : subtree)
    for (auto& c : o->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->created_) {
        Guard(*b, "OnDestroyed", [&] { b->OnDestroyed(); });
        routines_.StopAll(*b);  // a destroy step may have started one
      }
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

// ---------------------------------------------------------------- finding
void Engine::visitObjectsOf(const Scene& s, bool includeInactive, const std::function<bool(SceneObject&)>& f) const {
  std::vector<SceneObject*> stack;
  const auto& roots = s.roots();
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (o->destroyPending_) continue;
    if (!includeInactive && !o->activeInHierarchy()) continue;
    if (!f(*o)) return;
    auto& ch = o->transform().children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
}

void Engine::visitObjects(bool includeInactive, const std::function<bool(SceneObject&)>& f) const {
  bool go = true;
  for (auto& s : scenes_) {
    if (!go) return;
    visitObjectsOf(*s, includeInactive, [&](SceneObject& o) {
      go = f(o);
      return go;
    });
  }
}

void Engine::visitComponents(bool includeInactive, const std::function<bool(Component&)>& f) const {
  visitObjects(includeInactive, [&](SceneObject& o) {
    for (auto& c : o.components())
      if (!c->destroyPending() && !f(*c)) return false;
    return true;
  });
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
  SceneObject* r = nullptr;
  visitObjects(false, [&](SceneObject& o) {
    if (o.CompareTag(tag)) {
      r = &o;
      return false;
    }
    return true;
  });
  return r;
}

std::vector<SceneObject*> Engine::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> r;
  visitObjects(false, [&](SceneObject& o) {
    if (o.CompareTag(tag)) r.push_back(&o);
    return true;
  });
  return r;
}

SceneObject* Engine::Find(std::string_view name) const {
  SceneObject* r = nullptr;
  visitObjects(false, [&](SceneObject& o) {
    if (o.name() == name) {
      r = &o;
      return false;
    }
    return true;
  });
  return r;
}

std::vector<Object*> Engine::allLoadedAssets() const { return assets_->loadedObjects(); }

}  // namespace eng
