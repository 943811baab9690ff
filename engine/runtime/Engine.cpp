/*
 * Drives the frame loop, the lifecycle of behaviours, scene loading, cloning and destruction. Tick
 * advances the clock, then runs input, fixed physics steps, first frames, frames, routines,
 * tweens, animation and drawing, and closes with queued destroys and a pending scene load.
 * createAndEnable gives behaviours their creation and enable steps; enabling queues an unstarted
 * one in firstFrames_, and runFirstFrames passes it on to frames_ and physicsSteps_. Destroy and
 * LoadScene record a request for the end of the frame, while DestroyImmediate and LoadSceneNow act
 * at once.
 */
#include "engine/runtime/Engine.hpp"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <limits>
#include <stdexcept>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"

namespace eng {

namespace {
// Live engines in construction order, and the engines inside Tick (innermost
// last). Both only ever hold live engines: a destructor takes itself out.
std::vector<Engine*>& LiveEngines() {
  // A function-local static is built on first use, so an engine made during static initialization
  // finds the list ready.
  static std::vector<Engine*> v;
  return v;
}
std::vector<Engine*>& TickingEngines() {
  static std::vector<Engine*> v;
  return v;
}
// Takes out all entries of the engine: with nested frames it can stand in the ticking list more
// than once.
void Forget(std::vector<Engine*>& v, Engine* e) { v.erase(std::remove(v.begin(), v.end(), e), v.end()); }
// The current engine, kept up to date by every change of the two lists:
// every operation's start asks for it.
Engine* g_current = nullptr;
// A ticking engine wins over a newer idle one. With A and B built in that order, A is current
// while it ticks and B is again afterwards. Call this after each change to either list.
void RefreshCurrent() {
  if (!TickingEngines().empty())
    g_current = TickingEngines().back();
  else
    g_current = LiveEngines().empty() ? nullptr : LiveEngines().back();
}
}  // namespace

Engine::Engine() {
  LiveEngines().push_back(this);
  RefreshCurrent();
  // activeScene() takes the front of scenes_, so there has to be a scene before the system makers
  // run.
  scenes_.push_back(makeScene("Untitled", -1));
  for (SystemMaker make : StartingSystems()) make(*this);
}

std::vector<Engine::SystemMaker>& Engine::StartingSystems() {
  static std::vector<SystemMaker> v;
  return v;
}
// Affects engines constructed afterwards; those already built do not look at the list again.
void Engine::AddStartingSystem(SystemMaker make) { StartingSystems().push_back(make); }

Engine::~Engine() {
  // Unload every scene so that behaviours see their disable and destroy steps.
  for (auto& s : scenes_) unloadScene(*s);
  routines_.StopAllRoutines();
  scenes_.clear();
  // Scenes go first, while systems and assets still exist for the hooks that run. This list holds
  // raw pointers into systems_, so it is emptied before its owner.
  systemOrder_.clear();
  systems_.clear();
  assets_.reset();
  Forget(LiveEngines(), this);
  Forget(TickingEngines(), this);
  RefreshCurrent();
}

Engine& Engine::Current() {
  Engine* e = CurrentOrNull();
  assert(e && "no Engine exists");
  return *e;
}

Engine* Engine::CurrentOrNull() { return g_current; }

// Null when the object's event receiver is not an Engine.
Engine* Engine::Of(const SceneObject& o) {
  return dynamic_cast<Engine*>(o.events());
}

std::unique_ptr<Scene> Engine::makeScene(std::string name, int buildIndex, Scene::Kind kind) {
  auto s = std::make_unique<Scene>(std::move(name), buildIndex, kind);
  // Connects the scene to this engine, which is what lets Of() find its way back from an object.
  s->setEvents(this);
  return s;
}

void Engine::addSystem(std::type_index t, std::unique_ptr<EngineSystem> s) {
  EngineSystem* raw = s.get();
  systems_.emplace(t, std::move(s));
  systemOrder_.push_back(raw);
  // Stable, so systems with equal order() keep the order in which they were added.
  std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                   [](EngineSystem* a, EngineSystem* b) { return a->order() < b->order(); });
}

void Engine::LogHookError(const Object& where, const char* hook, const char* what) {
  std::string ctx = where.name();
  // A component is named by type and object, giving for example "boom (in OnFrame of Mover on
  // 'Box')"; other objects by their name alone.
  if (auto* c = dynamic_cast<const Component*>(&where)) {
    ctx = c->type().name() + " on '" + c->gameObject().name() + "'";
  }
  Log::Error(std::string(what) + " (in " + hook + " of " + ctx + ")");
}

// ---------------------------------------------------------------- frame loop
namespace {
// Makes `e` the current engine while it runs a frame (nested frames allowed).
struct TickingScope {
  Engine* e;
  explicit TickingScope(Engine* en) : e(en) {
    TickingEngines().push_back(e);
    RefreshCurrent();
  }
  ~TickingScope() {
    auto& t = TickingEngines();
    // Searches from the innermost end, so [A, B, A] loses its last A. An engine destroyed during
    // its own frame is already out of the list, and then nothing is erased. std::next(it).base()
    // is the forward iterator to the element that `it` refers to.
    auto it = std::find(t.rbegin(), t.rend(), e);
    if (it != t.rend()) t.erase(std::next(it).base());
    RefreshCurrent();
  }
  TickingScope(const TickingScope&) = delete;
  TickingScope& operator=(const TickingScope&) = delete;
};
}  // namespace

// Draws a frame without moving the clock: no input, physics, frame hooks, routines or destroys
// run, just the guide steps and the systems' drawing.
void Engine::PreviewFrame() {
  TickingScope ticking{this};
  forEachSystem([&](EngineSystem* s) { s->OnGuidesBegin(*this); });
  visitObjects(false, [&](SceneObject& o) {
    // By index: a guide step may add components.
    for (size_t i = 0; i < o.components().size(); ++i) {
      if (o.components()[i]->destroyPending()) continue;
      auto* b = AsBehaviour(o.components()[i].get());
      if (!b || !b->enabled() || !(b->type().hooks() & kHookDrawGuides)) continue;
      Guard(*b, "OnDrawGuides", [&] { b->OnDrawGuides(); });
    }
    return true;
  });
  forEachSystem([&](EngineSystem* s) { s->OnDraw(*this); });
}

void Engine::Tick(float dt) {
  // NaN is the one value unequal to itself. Letting it or a negative step through would spoil the
  // running time totals for good.
  if (dt < 0 || !(dt == dt)) dt = 0;
  TickingScope ticking{this};
  time_.frameCount++;
  time_.unscaledDeltaTime = dt;
  // With a timeScale of 0.5, a dt of 0.02 adds 0.01 to scaled time and 0.02 to unscaled time.
  time_.deltaTime = dt * time_.timeScale;
  time_.unscaledTime += dt;
  time_.time += time_.deltaTime;
  routines_.setClock(time_.time, time_.unscaledTime);
  routines_.BeginFrame(time_.frameCount);

  using Clock = std::chrono::steady_clock;
  auto mark = Clock::now();
  // Stores the milliseconds since the previous lap and restarts the mark, so a phase covers
  // everything between two calls; `update` thus includes taps, first frames, frames and routines.
  const auto lap = [&mark](double& into) {
    const auto now = Clock::now();
    into = std::chrono::duration<double, std::milli>(now - mark).count();
    mark = now;
  };
  forEachSystem([&](EngineSystem* s) { s->OnInput(*this); });
  lap(phases_.input);

  // Physics steps at the fixed rate, in scaled time, capped per frame.
  physicsAccumulator_ += std::min(time_.deltaTime, time_.maximumDeltaTime);
  const float fixed = time_.fixedDeltaTime;
  // With a step of zero or less the loop below would never use up the accumulator.
  if (fixed > 0) {
    // The remainder carries over: 0.05 s at a step of 0.02 gives two steps and leaves 0.01. The
    // small tolerance counts a step that rounding left just short.
    while (physicsAccumulator_ + 1e-7 >= fixed) {
      physicsAccumulator_ -= fixed;
      time_.fixedTime += fixed;
      time_.inFixedStep = true;
      runPhysicsHooks();
      forEachSystem([&](EngineSystem* s) { s->OnPhysicsWorldStep(*this, fixed); });
      time_.inFixedStep = false;
    }
    // How far time has moved into the next step: 0.01 left of 0.02 gives 0.5. The tolerance above
    // can leave the remainder slightly below zero, hence the clamp.
    const float alpha = static_cast<float>(std::clamp(physicsAccumulator_ / fixed, 0.0, 1.0));
    for (auto* s : systemOrder_) s->OnPhysicsFrameDone(*this, alpha);
  }
  lap(phases_.physics);

  forEachSystem([&](EngineSystem* s) { s->OnTaps(*this); });
  // Before runFrames, so a behaviour gets its first-frame step and its first OnFrame in the same
  // Tick. Its physics steps begin with a later Tick, as this one's are over.
  runFirstFrames();
  runFrames();
  routines_.RunFrameAndTimed(time_.time, time_.unscaledTime);
  lap(phases_.update);
  forEachSystem([&](EngineSystem* s) { s->OnTweens(*this); });
  forEachSystem([&](EngineSystem* s) { s->OnAnimate(*this); });
  lap(phases_.animation);
  forEachSystem([&](EngineSystem* s) { s->OnDraw(*this); });
  lap(phases_.draw);
  routines_.RunEndOfFrame();
  // Destroys come before the load, so objects queued in this frame are gone before the scene is
  // replaced.
  processDestroys();
  doPendingLoad();
}

void Engine::runPhysicsHooks() {
  physicsSteps_.Run([&](Behaviour& b) { Guard(b, "OnPhysicsStep", [&] { b.OnPhysicsStep(); }); });
}

void Engine::runFirstFrames() {
  // Behaviours enabled during this pass wait for the next frame.
  firstFrames_.RunOnce([&](Behaviour& b) {
    if (!b.live_ || b.started_) return;
    // Set before the hook runs: if the hook disables the behaviour and something enables it later,
    // it joins the frame lists directly and has no second first frame.
    b.started_ = true;
    if (b.type().hooks() & kHookFirstFrame) Guard(b, "OnFirstFrame", [&] { b.OnFirstFrame(); });
    // The hook may have disabled its own behaviour, which must then stay out of the lists.
    if (b.live_) {
      if (b.type().hooks() & kHookFrame) frames_.Add(b);
      if (b.type().hooks() & kHookPhysicsStep) physicsSteps_.Add(b);
    }
  });
}

void Engine::runFrames() {
  frames_.Run([&](Behaviour& b) { Guard(b, "OnFrame", [&] { b.OnFrame(); }); });
}

// ---------------------------------------------------------------- lifecycle
void Engine::runCreate(Behaviour& b) {
  if (b.created_) return;
  // Marked before the call, so a creation step that leads back here does not run twice.
  b.created_ = true;
  Guard(b, "OnCreate", [&] { b.OnCreate(); });
}

void Engine::enableBehaviour(Behaviour& b) {
  if (b.live_) return;
  // Marked before the hook, so enabling again from within OnEnabled returns at once.
  b.live_ = true;
  Guard(b, "OnEnabled", [&] { b.OnEnabled(); });
  if (!b.live_) return;  // disabled itself
  // An unstarted behaviour waits for its first-frame step; one that has had it rejoins the frame
  // lists straight away.
  if (!b.started_) {
    firstFrames_.Add(b);
  } else {
    if (b.type().hooks() & kHookFrame) frames_.Add(b);
    if (b.type().hooks() & kHookPhysicsStep) physicsSteps_.Add(b);
  }
}

void Engine::disableBehaviour(Behaviour& b) {
  if (!b.live_) return;
  // The flag and the lists are settled before OnDisabled, so a hook that enables the behaviour
  // again does not have that undone by the removals.
  b.live_ = false;
  frames_.Remove(b);
  physicsSteps_.Remove(b);
  firstFrames_.Remove(b);
  Guard(b, "OnDisabled", [&] { b.OnDisabled(); });
}

static bool InLiveScene(const SceneObject& o) { return o.scene() && o.scene()->isLive(); }

void Engine::OnComponentAttached(Component& c) {
  SceneObject& o = c.gameObject();
  if (!InLiveScene(o) || !o.activeInHierarchy() || o.destroyPending_) return;
  Behaviour* b = AsBehaviour(&c);
  // While a scene loads, awakeReady_ is false and attached behaviours wait for AwakeObjects. Those
  // on an inactive object wait for OnObjectActivated.
  if (!b || !o.scene()->awakeReady_) return;
  Behaviour* one[] = {b};
  createAndEnable(one, false);
}

void Engine::OnObjectActivated(SceneObject& o) {
  if (!InLiveScene(o) || !o.scene()->awakeReady_) return;
  // Collected into a separate list, because hooks may add or remove components during the pass.
  // Behaviours already created skip that step in runCreate and are just enabled.
  std::vector<Behaviour*> bs;
  o.GetComponents(bs);
  createAndEnable(bs, false);
}

void Engine::OnObjectDeactivated(SceneObject& o) {
  std::vector<Behaviour*> bs;
  o.GetComponents(bs);
  for (Behaviour* b : bs) {
    disableBehaviour(*b);
    // Routines stop when the object is deactivated, but not when a behaviour alone is disabled:
    // OnBehaviourEnabledChanged leaves them running.
    routines_.StopAll(*b);
  }
}

void Engine::OnBehaviourEnabledChanged(Behaviour& b) {
  SceneObject& o = b.gameObject();
  // A behaviour not created yet needs nothing here, since createAndEnable reads enabled_ after the
  // creation step. Enabling one on an inactive object likewise waits for activation.
  if (!InLiveScene(o) || !o.scene()->awakeReady_ || !b.created_) return;
  if (b.enabled_ && o.activeInHierarchy())
    enableBehaviour(b);
  else if (!b.enabled_)
    disableBehaviour(b);
}

void Engine::AwakeObjects(const std::vector<SceneObject*>& objs) {
  std::vector<Behaviour*> bs;
  bool inOrder = true;
  int last = std::numeric_limits<int>::min();
  for (SceneObject* o : objs) {
    if (!o->activeInHierarchy()) continue;
    for (auto& c : o->components())
      if (Behaviour* b = AsBehaviour(c.get())) {
        const int order = b->type().executionOrder();
        // Stays true while orders never fall: 0, 0, 5 needs no sort, 5, 0 does. `last` starts at
        // the smallest int, so the first behaviour passes.
        inOrder = inOrder && order >= last;
        last = order;
        bs.push_back(b);
      }
  }
  AwakeBehaviours(bs, inOrder);
}

void Engine::AwakeBehaviours(std::vector<Behaviour*>& bs, bool inOrder) {
  // Creation and enable steps per behaviour, in execution order, then load
  // order. Most subtrees hold one order only: then there is nothing to sort.
  if (!inOrder)
    std::stable_sort(bs.begin(), bs.end(), [](const Behaviour* a, const Behaviour* b) {
      return a->type().executionOrder() < b->type().executionOrder();
    });
  createAndEnable(bs, true);
}

void Engine::createAndEnable(std::span<Behaviour* const> bs, bool skipDestroyPending) {
  // A hook may free behaviours further down the list, or its own: the pass
  // hears of it (noteFreed) before the free and never touches them again.
  AwakePass pass{awakePass_, {}};
  // Passes nest when a hook creates or activates objects. Each lives on the stack and links to the
  // one outside it; Leave restores that one even if an exception ends the pass.
  awakePass_ = &pass;
  struct Leave {
    Engine& e;
    ~Leave() { e.awakePass_ = e.awakePass_->outer; }
  } leave{*this};
  for (size_t i = 0; i < bs.size(); ++i) {
    // Start loading a behaviour a few steps ahead (a prefetch never faults,
    // even if a hook has freed that one by then).
    if (i + 8 < bs.size()) {
      __builtin_prefetch(bs[i + 8]);
      __builtin_prefetch(reinterpret_cast<const char*>(bs[i + 8]) + 64);
    }
    // ... and its object, once the behaviour itself has arrived (only if still alive).
    if (i + 4 < bs.size() && !pass.freed.contains(bs[i + 4]))
      __builtin_prefetch(&bs[i + 4]->gameObject().activeInHierarchy_);
    Behaviour* b = bs[i];
    // The freed test has to stay first, because the others dereference `b`. At designer time,
    // types not marked for it are skipped entirely.
    if (pass.freed.contains(b) || (skipDestroyPending && b->destroyPending()) ||
        !b->gameObject().activeInHierarchy() || (designerTime_ && !b->type().designerTime()))
      continue;
    runCreate(*b);
    if (pass.freed.contains(b)) continue;  // its own creation step destroyed it
    // Checked again, as the creation step may have disabled the behaviour, deactivated its object
    // or queued either for destruction.
    if (b->enabled_ && b->gameObject().activeInHierarchy() && !b->destroyPending()) enableBehaviour(*b);
  }
}

// ---------------------------------------------------------------- scenes
Scene& Engine::activeScene() { return *scenes_.front(); }

Scene& Engine::NewScene(std::string name, int buildIndex) {
  // Systems hear of the unloading while all scenes are still whole; the persistent scene is left
  // out because it survives.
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
  // The new scene goes in front, which makes it the active one. Moving the persistent scene's
  // unique_ptr leaves the Scene where it is, so persistent_ stays valid.
  scenes_.push_back(makeScene(std::move(name), buildIndex));
  for (auto& k : keep) scenes_.push_back(std::move(k));
  return *scenes_.front();
}

void Engine::unloadScene(Scene& s) { SceneGraph::DestroyAll(s); }

// A second call before the end of the frame replaces the first. Negative means nothing pending, so
// a negative index is silently dropped.
void Engine::LoadScene(int buildIndex) { pendingLoad_ = buildIndex; }

SceneLoadResult Engine::LoadSceneNow(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size()))
    return failLoad("Scene with build index " + std::to_string(buildIndex) +
                    " couldn't be loaded because it is not in the build list (" + std::to_string(buildList_.size()) +
                    " scenes).");
  return LoadSceneFileNow(buildList_[static_cast<size_t>(buildIndex)], buildIndex);
}

SceneLoadResult Engine::failLoad(std::string why) {
  Log::Error(why);
  lastLoadFailure_ = SceneLoadResult::Failed(std::move(why));
  return *lastLoadFailure_;
}

SceneLoadResult Engine::LoadSceneFileNow(const std::string& path, int buildIndex) {
  if (!sceneLoader_) return failLoad("Scene '" + path + "' couldn't be loaded because no scene-file loader is installed.");
  // Parse into a staging scene first, so a broken file leaves the current scenes alone.
  auto staging = makeScene("", buildIndex);
  // Holds back creation and enable steps while the loader builds objects, so no hook sees a
  // half-read scene.
  staging->awakeReady_ = false;
  staging->setPath(path);
  if (SceneLoadResult read = sceneLoader_(*this, path, *staging); !read)
    return failLoad(read.error.empty() ? "Scene file '" + path + "' could not be loaded" : std::move(read.error));
  NewScene(staging->name(), buildIndex);
  Scene& target = activeScene();
  target.setPath(path);
  // The target is held back too, until the whole content has moved over.
  target.awakeReady_ = false;
  // `auto` makes a copy, so moving roots out of the staging scene cannot disturb the loop.
  auto roots = staging->roots();
  for (SceneObject* r : roots) target.adoptSubtree(r);
  target.takeData(*staging);
  staging.reset();
  // Set before AwakeObjects, so objects that hooks create during that pass get their own steps
  // immediately.
  target.awakeReady_ = true;
  std::vector<SceneObject*> objs;
  visitObjectsOf(target, true, [&](SceneObject& o) {
    objs.push_back(&o);
    return true;
  });
  AwakeObjects(objs);
  Log::Info("Scene loaded: " + target.name() + " (build index " + std::to_string(buildIndex) + ")");
  // Runs over a copy, so a callback may change the registered list. By now the scene's active
  // behaviours have had their creation and enable steps.
  auto cbs = sceneLoaded_;
  for (auto& cb : cbs) cb(target);
  return {};
}

void Engine::doPendingLoad() {
  if (pendingLoad_ < 0) return;
  int idx = pendingLoad_;
  // Cleared before loading, so a LoadScene call from a hook of the new scene is kept for a later
  // frame.
  pendingLoad_ = -1;
  LoadSceneNow(idx);
}

void Engine::DontDestroyOnLoad(SceneObject& o) {
  if (o.transform().parent()) {
    Log::Warning("DontDestroyOnLoad only works for root objects: '" + o.name() + "'");
    return;
  }
  // The persistent scene is made on first use and reused after that; NewScene carries it across
  // loads.
  if (!persistent_) {
    scenes_.push_back(makeScene("DontDestroyOnLoad", -1, Scene::Kind::Persistent));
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
  // Counts nesting through the destructor, so the depth is right again after an exception too. The
  // outermost clone clears the runaway flag, and cloning works again.
  struct Depth {
    Engine& e;
    explicit Depth(Engine& en) : e(en) { ++e.cloneDepth_; }
    ~Depth() {
      if (--e.cloneDepth_ == 0) e.cloneRunaway_ = false;
    }
  } depth(*this);
  Scene& scene = parent && parent->gameObject().scene() ? *parent->gameObject().scene() : activeScene();
  const bool ready = scene.awakeReady_;
  SceneGraph::Copied copies = SceneGraph::Copy(original, scene, position, rotation, parent);
  // Made while running, not designed: a saved scene leaves it out.
  SceneObject* root = copies.objects.front();
  root->setHideFlags(root->hideFlags() | HideFlags::DontSave);
  // In a scene still loading, the copies get no steps here; the load's own AwakeObjects reaches
  // them with the rest.
  if (scene.isLive() && ready) AwakeBehaviours(copies.behaviours, copies.inExecutionOrder);
  return root;
}

void Engine::Destroy(Object* o, float delay) {
  if (!o) return;
  // Delays run on scaled time: asked for at 10 with a delay of 2, the object goes once time
  // reaches 12, and a timeScale of 0 holds it back. The pending mark is not set until then.
  if (delay > 0) {
    delayedDestroys_.push_back({Ref<Object>(o), time_.time + delay});
    return;
  }
  if (auto* so = dynamic_cast<SceneObject*>(o)) {
    if (so->destroyPending_) return;
    so->destroyPending_ = true;
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    // A second request is ignored, and a Transform cannot be destroyed apart from its object.
    if (c->destroyPending_ || dynamic_cast<Transform*>(c)) return;
    c->destroyPending_ = true;
  }
  destroyQueue_.emplace_back(o);
}

void Engine::DestroyImmediate(Object* o) {
  if (!o) return;
  if (auto* so = dynamic_cast<SceneObject*>(o)) {
    SceneGraph::DestroyNow(*so);
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    SceneGraph::DestroyNow(*c);
  } else if (assets_) {
    assets_->Unload(o);
  }
}

void Engine::processDestroys() {
  for (size_t i = 0; i < delayedDestroys_.size();) {
    if (time_.time + 1e-9 >= delayedDestroys_[i].at) {
      Object* o = delayedDestroys_[i].object.get();
      // The next entry slides into this slot, so the index stays put. The reference may be null by
      // now if the object was destroyed earlier.
      delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
      if (o) Destroy(o);
    } else {
      ++i;
    }
  }
  // Destroy steps may queue more objects. Each batch is moved out first, so new requests land in a
  // fresh queue, and the loop repeats until none remain. Entries already freed along with an
  // earlier one read as null.
  while (!destroyQueue_.empty()) {
    auto q = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& r : q)
      if (Object* o = r.get()) DestroyImmediate(o);
  }
}

void Engine::OnComponentDestroying(Component& c) {
  if (Behaviour* b = AsBehaviour(&c)) {
    // Comes before any hook, so a running createAndEnable pass will not touch this behaviour
    // again.
    noteFreed(*b);
    disableBehaviour(*b);
    routines_.StopAll(*b);
    // A behaviour that never had its creation step gets no destroy step either.
    if (b->created_) Guard(*b, "OnDestroyed", [&] { b->OnDestroyed(); });
  }
}

void Engine::OnSubtreeDestroying(const std::vector<SceneObject*>& subtree) {
  // Disable hooks and routines, then destroy hooks, parents before children.
  for (SceneObject* o : subtree)
    for (auto& c : o->components())
      if (Behaviour* b = AsBehaviour(c.get())) {
        noteFreed(*b);
        disableBehaviour(*b);
        routines_.StopAll(*b);
      }
  // A second pass, so the disable steps of the whole subtree are over before the first
  // OnDestroyed.
  for (SceneObject* o : subtree)
    for (auto& c : o->components())
      if (Behaviour* b = AsBehaviour(c.get()); b && b->created_) {
        Guard(*b, "OnDestroyed", [&] { b->OnDestroyed(); });
        routines_.StopAll(*b);  // a destroy step may have started one
      }
}

RoutineHandle Engine::StartRoutine(Behaviour& owner, Routine&& routine) {
  // An empty routine quietly gives an empty handle; an inactive owner gives one too, but with an
  // error in the log.
  if (!routine) return {};
  if (!owner.gameObject().activeInHierarchy()) {
    Log::Error("Coroutine couldn't be started because the game object '" + owner.gameObject().name() +
               "' is inactive!");
    return {};
  }
  return routines_.Start(owner, std::move(routine));
}

void Engine::StopRoutine(RoutineHandle h) { routines_.Stop(h); }
void Engine::StopAllRoutines(Behaviour& owner) { routines_.StopAll(owner); }

// ---------------------------------------------------------------- finding
void Engine::visitObjectsOf(const Scene& s, bool includeInactive, const std::function<bool(SceneObject&)>& f) const {
  SceneGraph::Visit(s, includeInactive, f);
}

void Engine::visitObjects(bool includeInactive, const std::function<bool(SceneObject&)>& f) const {
  SceneGraph::Visit(scenes_, includeInactive, f);
}

void Engine::visitComponents(bool includeInactive, const std::function<bool(Component&)>& f) const {
  // Returning false from `f` ends the whole walk, not just the current object. Components waiting
  // for destruction are skipped.
  visitObjects(includeInactive, [&](SceneObject& o) {
    for (auto& c : o.components())
      if (!c->destroyPending() && !f(*c)) return false;
    return true;
  });
}

// Gives the first match in visiting order, or null. Inactive objects are not searched.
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

std::vector<Object*> Engine::allLoadedAssets() const {
  return assets_ ? assets_->loadedObjects() : std::vector<Object*>{};
}

}  // namespace eng
