#include "engine/tween/TweenSystem.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Camera.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/Transform.hpp"

namespace eng {

namespace {
// The last engine's system, so creating a tween skips the system lookup.
Engine* g_cachedEngine = nullptr;
TweenSystem* g_cachedSystem = nullptr;

void Retain(LifeToken* t) { ++t->refs; }
void Drop(LifeToken* t) {
  if (--t->refs == 0 && !t->object) delete t;
}
}  // namespace

TweenSystem::TweenSystem() { kinds_.reserve(16); }

TweenSystem::~TweenSystem() {
  for (auto& e : entries_) release(e);
  for (auto& e : incoming_) release(e);
  if (g_cachedSystem == this) g_cachedEngine = nullptr, g_cachedSystem = nullptr;
}

TweenSystem& TweenSystem::Current() {
  Engine& e = Engine::Current();
  if (g_cachedEngine == &e && g_cachedSystem) return *g_cachedSystem;
  TweenSystem& s = e.System<TweenSystem>();
  s.engine_ = &e;
  g_cachedEngine = &e;
  g_cachedSystem = &s;
  return s;
}

uint16_t TweenSystem::kindOf(Tween::Getter g, Tween::Setter s) {
  if (lastKind_ < kinds_.size() && kinds_[lastKind_].get == g && kinds_[lastKind_].set == s) return lastKind_;
  for (size_t i = 0; i < kinds_.size(); ++i)
    if (kinds_[i].get == g && kinds_[i].set == s && !kinds_[i].set3) return lastKind_ = static_cast<uint16_t>(i);
  kinds_.push_back({g, s, nullptr, nullptr});
  return lastKind_ = static_cast<uint16_t>(kinds_.size() - 1);
}

uint16_t TweenSystem::kindOf3(Tween::Getter3 g, Tween::Setter3 s) {
  for (size_t i = 0; i < kinds_.size(); ++i)
    if (kinds_[i].get3 == g && kinds_[i].set3 == s) return static_cast<uint16_t>(i);
  kinds_.push_back({nullptr, nullptr, g, s});
  return static_cast<uint16_t>(kinds_.size() - 1);
}

TweenHandle TweenSystem::push(Entry e) {
  uint32_t id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;
  if (updating_) {
    incoming_.push_back(e);
    incomingIds_.push_back(id);
  } else {
    entries_.push_back(e);
    ids_.push_back(id);
  }
  return {id};
}

namespace {
void FillTiming(double now, float duration, const TweenOptions& o, double& start, float& inv, uint8_t& flags) {
  float delay = std::isfinite(o.delay) && o.delay > 0 ? o.delay : 0.0f;
  start = now + delay;
  if (!(duration > 0) || !std::isfinite(duration)) {
    inv = 0;
    flags |= 4;  // kInstant
  } else {
    inv = 1.0f / duration;
  }
}
}  // namespace

TweenHandle TweenSystem::AddFloat(Tween::Getter g, Tween::Setter s, void* ctx, LifeToken* token, float end,
                                  float duration, const TweenOptions& o) {
  Entry e{};
  uint8_t flags = 0;
  FillTiming(engine_ ? engine_->time().time : 0, duration, o, e.start, e.invDuration, flags);
  if (token) {
    Retain(token);
    flags |= kToken;
    e.ptr = token;
  } else {
    e.ptr = ctx;
  }
  if (o.snapping) flags |= kSnap;
  if (o.relative) flags |= kRelative;
  e.flags = flags;
  e.ease = static_cast<uint8_t>(o.ease);
  e.kind = kindOf(g, s);
  e.end = end;
  return push(e);
}

uint32_t TweenSystem::vecSlot(Vector3 end) {
  if (!freeVec_.empty()) {
    uint32_t i = freeVec_.back();
    freeVec_.pop_back();
    vec_[i] = {{}, end};
    return i;
  }
  vec_.push_back({{}, end});
  return static_cast<uint32_t>(vec_.size() - 1);
}

TweenHandle TweenSystem::AddVector(Tween::Getter3 g, Tween::Setter3 s, LifeToken* token, Vector3 end, float duration,
                                   const TweenOptions& o) {
  Entry e{};
  uint8_t flags = kVector | kToken;
  FillTiming(engine_ ? engine_->time().time : 0, duration, o, e.start, e.invDuration, flags);
  Retain(token);
  e.ptr = token;
  if (o.snapping) flags |= kSnap;
  if (o.relative) flags |= kRelative;
  e.flags = flags;
  e.ease = static_cast<uint8_t>(o.ease);
  e.kind = kindOf3(g, s);
  uint32_t slot = vecSlot(end);
  static_assert(sizeof(slot) == sizeof(e.from));
  std::memcpy(&e.from, &slot, sizeof(slot));
  return push(e);
}

void TweenSystem::release(const Entry& e) {
  if (e.flags & kVector) {
    uint32_t slot;
    std::memcpy(&slot, &e.from, sizeof(slot));
    freeVec_.push_back(slot);
  }
  if (e.flags & kToken) Drop(static_cast<LifeToken*>(e.ptr));
}

bool TweenSystem::Matches(const Entry& e, const void* target) {
  if (e.flags & kDead) return false;
  if (e.flags & kToken) return static_cast<LifeToken*>(e.ptr)->object == target;
  return e.ptr == target;
}

int TweenSystem::Kill(const void* target) {
  if (!target) return 0;
  int n = 0;
  for (auto* list : {&entries_, &incoming_})
    for (auto& e : *list)
      if (Matches(e, target)) e.flags |= kDead, ++n;
  return n;
}

bool TweenSystem::findIndex(uint32_t id, size_t& out) const {
  if (updating_) {
    // The array is being squeezed: copies may sit twice, so look at every entry.
    return false;
  }
  auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
  if (it == ids_.end() || *it != id) return false;
  out = static_cast<size_t>(it - ids_.begin());
  return true;
}

bool TweenSystem::Kill(TweenHandle h) {
  if (!h) return false;
  bool hit = false;
  size_t i;
  if (findIndex(h.id, i)) {
    if (!(entries_[i].flags & kDead)) entries_[i].flags |= kDead, hit = true;
  } else if (updating_) {
    for (size_t k = 0; k < entries_.size(); ++k)
      if (ids_[k] == h.id && !(entries_[k].flags & kDead)) entries_[k].flags |= kDead, hit = true;
  }
  for (size_t k = 0; k < incoming_.size(); ++k)
    if (incomingIds_[k] == h.id && !(incoming_[k].flags & kDead)) incoming_[k].flags |= kDead, hit = true;
  return hit;
}

bool TweenSystem::IsActive(TweenHandle h) const {
  if (!h) return false;
  auto alive = [](const Entry& e) {
    return !(e.flags & kDead) && (!(e.flags & kToken) || static_cast<LifeToken*>(e.ptr)->object);
  };
  size_t i;
  if (findIndex(h.id, i)) return alive(entries_[i]);
  if (updating_)
    for (size_t k = 0; k < entries_.size(); ++k)
      if (ids_[k] == h.id && alive(entries_[k])) return true;
  for (size_t k = 0; k < incoming_.size(); ++k)
    if (incomingIds_[k] == h.id) return alive(incoming_[k]);
  return false;
}

size_t TweenSystem::activeCount() const {
  size_t n = 0;
  for (auto* list : {&entries_, &incoming_})
    for (auto& e : *list)
      if (!(e.flags & kDead) && (!(e.flags & kToken) || static_cast<LifeToken*>(e.ptr)->object)) ++n;
  return n;
}

void TweenSystem::startVector(Entry& e, void* ctx) {
  uint32_t slot;
  std::memcpy(&slot, &e.from, sizeof(slot));
  Vec& v = vec_[slot];
  v.from = kinds_[e.kind].get3(ctx);
  if (e.flags & kRelative) v.end = v.from + v.end;
}

void TweenSystem::OnTweens(Engine& e) {
  engine_ = &e;
  Update(e.time().time);
}

// Everything but the plain running step: dead or destroyed targets, delays,
// the first update, the last one, vectors, snapping. Returns whether to keep.
bool TweenSystem::stepSlow(Entry& en, double now) {
  void* ctx = en.ptr;
  if (en.flags & kDead) return false;
  if (en.flags & kToken) {
    ctx = static_cast<LifeToken*>(en.ptr)->object;
    if (!ctx) return false;  // target destroyed: end silently
  }
  double elapsed = now - en.start;
  if (elapsed < 0) return true;  // still waiting out its delay
  const Kind& k = kinds_[en.kind];
  if (!(en.flags & kStarted)) {
    en.flags |= kStarted;
    if (en.flags & kVector) {
      startVector(en, ctx);
    } else {
      en.from = k.get(ctx);
      if (en.flags & kRelative) en.end += en.from;
    }
  }
  float t = (en.flags & kInstant) ? 1.0f : static_cast<float>(elapsed) * en.invDuration;
  bool done = t >= 1.0f;
  if (!(en.flags & kVector)) {
    float v = done ? en.end : en.from + (en.end - en.from) * EaseValue(static_cast<Ease>(en.ease), t);
    if (en.flags & kSnap) v = std::round(v);
    k.set(ctx, v);
  } else {
    uint32_t slot;
    std::memcpy(&slot, &en.from, sizeof(slot));
    const Vec vv = vec_[slot];
    Vector3 v = done ? vv.end : Vector3::LerpUnclamped(vv.from, vv.end, EaseValue(static_cast<Ease>(en.ease), t));
    if (en.flags & kSnap) v = {std::round(v.x), std::round(v.y), std::round(v.z)};
    k.set3(ctx, v);
  }
  // A setter may have killed this very tween.
  return !done && !(en.flags & kDead);
}

void TweenSystem::run(double now) {
  Entry* E = entries_.data();
  uint32_t* I = ids_.data();
  const size_t n = entries_.size();
  size_t r = cursor_, w = cursor_ - removed_;
  const Kind* kinds = kinds_.data();
  for (; r < n; ++r) {
    // Setters may add tweens (to incoming_) but never reallocate entries_ or kinds_.
    Entry& en = E[r];
    cursor_ = r;  // where to carry on should a setter throw
    bool keep;
    const uint8_t f = en.flags;
    float t = static_cast<float>(now - en.start) * en.invDuration;
    if ((f & (kStarted | kDead | kVector | kSnap | kToken)) == kStarted && t < 1.0f) {
      // The plain running step of a float tween without a target.
      const Ease ease = static_cast<Ease>(en.ease);
      float e = ease == Ease::OutQuad ? t * (2 - t) : EaseValue(ease, t);
      kinds[en.kind].set(en.ptr, en.from + (en.end - en.from) * e);
      keep = !(en.flags & kDead);
    } else if ((f & (kStarted | kDead | kVector | kSnap | kToken)) == (kStarted | kToken) && t < 1.0f) {
      void* obj = static_cast<LifeToken*>(en.ptr)->object;
      if (obj) {
        const Ease ease = static_cast<Ease>(en.ease);
        float e = ease == Ease::OutQuad ? t * (2 - t) : EaseValue(ease, t);
        kinds[en.kind].set(obj, en.from + (en.end - en.from) * e);
        keep = !(en.flags & kDead);
      } else {
        keep = false;
      }
    } else {
      keep = stepSlow(en, now);
    }
    if (keep) {
      if (w != r) {
        E[w] = en;
        I[w] = I[r];
      }
      ++w;
    } else {
      release(en);
      ++removed_;
    }
  }
  cursor_ = r;
}

void TweenSystem::Update(double now) {
  updating_ = true;
  cursor_ = removed_ = 0;
  for (;;) {
    try {
      run(now);
      break;
    } catch (const std::exception& ex) {
      // A getter or setter that throws (a missing reference) ends its tween only.
      Log::Error(std::string("Tween ended by an error: ") + ex.what());
      release(entries_[cursor_]);
      ++cursor_;
      ++removed_;
    }
  }
  const size_t kept = entries_.size() - removed_;
  entries_.resize(kept);
  ids_.resize(kept);
  updating_ = false;
  if (!incoming_.empty()) {
    entries_.insert(entries_.end(), incoming_.begin(), incoming_.end());
    ids_.insert(ids_.end(), incomingIds_.begin(), incomingIds_.end());
    incoming_.clear();
    incomingIds_.clear();
  }
}

// ---------------------------------------------------------------- facade
TweenHandle Tween::To(Getter get, Setter set, void* ctx, float end, float duration, TweenOptions o) {
  return TweenSystem::Current().AddFloat(get, set, ctx, nullptr, end, duration, o);
}

TweenHandle Tween::ToTarget(Getter get, Setter set, Object& target, float end, float duration, TweenOptions o) {
  return TweenSystem::Current().AddFloat(get, set, nullptr, target.lifeToken(), end, duration, o);
}

TweenHandle Tween::ToTarget3(Getter3 get, Setter3 set, Object& target, Vector3 end, float duration, TweenOptions o) {
  return TweenSystem::Current().AddVector(get, set, target.lifeToken(), end, duration, o);
}

namespace {
Vector3 GetPosition(Transform& t) { return t.position(); }
void SetPosition(Transform& t, Vector3 v) { t.setPosition(v); }
Vector3 GetScale(Transform& t) { return t.localScale(); }
void SetScale(Transform& t, Vector3 v) { t.setLocalScale(v); }
float GetOrtho(Camera& c) { return c.orthographicSize; }
void SetOrtho(Camera& c, float v) { c.orthographicSize = v; }
}  // namespace

TweenHandle Tween::Move(Transform& t, Vector3 end, float duration, TweenOptions o) {
  return To3<&GetPosition, &SetPosition>(t, end, duration, o);
}
TweenHandle Tween::Scale(Transform& t, Vector3 end, float duration, TweenOptions o) {
  return To3<&GetScale, &SetScale>(t, end, duration, o);
}
TweenHandle Tween::OrthoSize(Camera& c, float end, float duration, TweenOptions o) {
  return To<&GetOrtho, &SetOrtho>(c, end, duration, o);
}

int Tween::Kill(const void* target) {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return 0;
  auto* s = e->FindSystem<TweenSystem>();
  return s ? s->Kill(target) : 0;
}
bool Tween::Kill(TweenHandle h) {
  Engine* e = Engine::CurrentOrNull();
  auto* s = e ? e->FindSystem<TweenSystem>() : nullptr;
  return s && s->Kill(h);
}
bool Tween::IsActive(TweenHandle h) {
  Engine* e = Engine::CurrentOrNull();
  auto* s = e ? e->FindSystem<TweenSystem>() : nullptr;
  return s && s->IsActive(h);
}
size_t Tween::ActiveCount() {
  Engine* e = Engine::CurrentOrNull();
  auto* s = e ? e->FindSystem<TweenSystem>() : nullptr;
  return s ? s->activeCount() : 0;
}

}  // namespace eng
