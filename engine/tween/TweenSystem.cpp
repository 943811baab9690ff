/*
 * Steps tweens from one flat list. The Tween facade fetches the current system and adds an entry,
 * which names its getter and setter by an index into kinds_ and its owner by a context pointer or
 * a counted life token. Update steps the entries in creation order and closes gaps in place, while
 * tweens created by callbacks wait in incoming_ until the pass is over. Handles go through
 * handles_, which records where an entry lies and must follow each move. Killing only marks an
 * entry; a later step retires it and frees its slots.
 */
#include "engine/tween/TweenSystem.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/Transform.hpp"

namespace eng {

namespace {
// The last engine's system, so creating a tween skips the system lookup.
Engine* g_cachedEngine = nullptr;
// Valid only together with g_cachedEngine; the destructor clears both, so Current does not hand
// out a destroyed system.
TweenSystem* g_cachedSystem = nullptr;

void Retain(LifeToken* t) { ++t->refs; }
// Frees the token only when its object is gone too; while the object lives the token stays, even
// at zero references.
void Drop(LifeToken* t) {
  if (--t->refs == 0 && !t->object) delete t;
}
}  // namespace

TweenSystem::TweenSystem() { kinds_.reserve(16); }

TweenSystem::~TweenSystem() {
  for (size_t i = 0; i < entries_.size(); ++i) retire(entries_[i], entrySlots_[i]);
  for (size_t i = 0; i < incoming_.size(); ++i) retire(incoming_[i], incomingSlots_[i]);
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

// Finds or registers the getter and setter pair, so an entry carries a small index instead of two
// pointers. The last result is tried first, which skips the search when tweens of one kind are
// created in a row.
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

// Reuses a freed handle slot when there is one; retire already raised its generation, so old
// handles to it do not match. During an update the entry goes to incoming_, because run holds raw
// pointers into entries_ that growth would invalidate.
TweenHandle TweenSystem::push(const Entry& e) {
  uint32_t slot;
  if (!freeHandles_.empty()) {
    slot = freeHandles_.back();
    freeHandles_.pop_back();
  } else {
    slot = static_cast<uint32_t>(handles_.size());
    handles_.emplace_back();
  }
  HandleSlot& h = handles_[slot];
  auto& list = updating_ ? incoming_ : entries_;
  auto& slots = updating_ ? incomingSlots_ : entrySlots_;
  h.where = updating_ ? HandleSlot::Where::Incoming : HandleSlot::Where::Running;
  h.index = static_cast<uint32_t>(list.size());
  list.push_back(e);
  slots.push_back(slot);
  return {slot, h.generation};
}

TweenSystem::Entry* TweenSystem::find(TweenHandle h) {
  if (!h || h.slot >= handles_.size()) return nullptr;
  const HandleSlot& s = handles_[h.slot];
  if (s.generation != h.generation) return nullptr;
  switch (s.where) {
    case HandleSlot::Where::Running:
      return &entries_[s.index];
    case HandleSlot::Where::Incoming:
      return &incoming_[s.index];
    case HandleSlot::Where::Free:
      break;
  }
  return nullptr;
}

// Must run once per entry: it gives back the vector slot and the token reference, then raises the
// generation so existing handles stop matching. The entry itself stays in its list for the caller
// to overwrite or cut off.
void TweenSystem::retire(const Entry& e, uint32_t handleSlot) {
  if (e.vector) freeVectors_.push_back(e.vectorSlot);
  if (e.onTarget) Drop(static_cast<LifeToken*>(e.ptr));
  HandleSlot& h = handles_[handleSlot];
  h.where = HandleSlot::Where::Free;
  if (++h.generation == 0) h.generation = 1;  // 0 means "no tween"
  freeHandles_.push_back(handleSlot);
}

TweenSystem::Entry TweenSystem::makeEntry(double now, float duration, const TweenOptions& o, uint16_t kind, void* ptr,
                                          bool onTarget) {
  Entry e{};
  const float delay = std::isfinite(o.delay) && o.delay > 0 ? o.delay : 0.0f;
  e.start = now + delay;
  // A zero, negative, NaN or infinite duration counts as instant, which also avoids dividing by
  // zero below; a duration of 2 gives a factor of 0.5.
  e.instant = !(duration > 0) || !std::isfinite(duration);
  e.invDuration = e.instant ? 0.0f : 1.0f / duration;
  e.ease = o.ease;
  e.snap = o.snapping;
  e.relative = o.relative;
  e.kind = kind;
  e.ptr = ptr;
  e.onTarget = onTarget;
  return e;
}

// With a token, the entry's ptr holds the token instead of ctx, and the entry owns one reference
// that retire gives back.
TweenHandle TweenSystem::AddFloat(Tween::Getter g, Tween::Setter s, void* ctx, LifeToken* token, float end,
                                  float duration, const TweenOptions& o) {
  if (token) Retain(token);
  Entry e = makeEntry(engine_ ? engine_->time().time : 0, duration, o, kindOf(g, s),
                      token ? static_cast<void*>(token) : ctx, token != nullptr);
  e.end = end;
  return push(e);
}

uint32_t TweenSystem::vecSlot(Vector3 end) {
  if (!freeVectors_.empty()) {
    uint32_t i = freeVectors_.back();
    freeVectors_.pop_back();
    vectors_[i] = {{}, end};
    return i;
  }
  vectors_.push_back({{}, end});
  return static_cast<uint32_t>(vectors_.size() - 1);
}

TweenHandle TweenSystem::AddVector(Tween::Getter3 g, Tween::Setter3 s, LifeToken* token, Vector3 end, float duration,
                                   const TweenOptions& o) {
  Retain(token);
  Entry e = makeEntry(engine_ ? engine_->time().time : 0, duration, o, kindOf3(g, s), token, true);
  e.vector = true;
  e.vectorSlot = vecSlot(end);
  return push(e);
}

bool TweenSystem::Matches(const Entry& e, const void* target) {
  if (e.dead) return false;
  if (e.onTarget) return static_cast<LifeToken*>(e.ptr)->object == target;
  return e.ptr == target;
}

template <class F>
void TweenSystem::forEachEntry(F&& f) {
  // While updating, [kept, cursor_) holds copies already moved further down.
  const size_t kept = updating_ ? cursor_ - removed_ : entries_.size();
  // With 10 entries, cursor_ 6 and removed_ 2, the loops visit 0 to 3 and 6 to 9; slots 4 and 5
  // are leftovers, already moved down or retired. Outside an update the second range is empty.
  const size_t from = updating_ ? cursor_ : entries_.size();
  for (size_t i = 0; i < kept; ++i) f(entries_[i]);
  for (size_t i = from; i < entries_.size(); ++i) f(entries_[i]);
  for (auto& e : incoming_) f(e);
}

int TweenSystem::Kill(const void* target) {
  if (!target) return 0;
  int n = 0;
  forEachEntry([&](Entry& e) {
    // Marking instead of erasing keeps the indices steady, so a setter may kill tweens during an
    // update, its own included.
    if (Matches(e, target)) e.Kill(), ++n;
  });
  return n;
}

bool TweenSystem::Kill(TweenHandle h) {
  Entry* e = find(h);
  if (!e || e->dead) return false;
  e->Kill();
  return true;
}

bool TweenSystem::IsActive(TweenHandle h) const {
  const Entry* e = find(h);
  return e && Alive(*e);
}

size_t TweenSystem::activeCount() const {
  size_t n = 0;
  const_cast<TweenSystem*>(this)->forEachEntry([&](const Entry& e) { n += Alive(e) ? 1 : 0; });
  return n;
}

void TweenSystem::startVector(Entry& e, void* ctx) {
  Vec& v = vectors_[e.vectorSlot];
  v.from = kinds_[e.kind].get3(ctx);
  // A relative end becomes absolute once, here: a start of 3 with a relative 2 ends at 5.
  if (e.relative) v.end = v.from + v.end;
}

void TweenSystem::OnTweens(Engine& e) {
  engine_ = &e;
  Update(e.time().time);
}

// Everything but the plain running step: dead or destroyed targets, delays,
// the first update, the last one, vectors, snapping. Returns whether to keep.
bool TweenSystem::stepSlow(Entry& en, double now) {
  void* ctx = en.ptr;
  if (en.dead) return false;
  if (en.onTarget) {
    ctx = static_cast<LifeToken*>(en.ptr)->object;
    if (!ctx) return false;  // target destroyed: end silently
  }
  double elapsed = now - en.start;
  if (elapsed < 0) return true;  // still waiting out its delay
  const Kind& k = kinds_[en.kind];
  if (!en.started) {
    en.Start();
    if (en.vector) {
      startVector(en, ctx);
    } else {
      en.from = k.get(ctx);
      if (en.relative) en.end += en.from;
    }
  }
  float t = en.instant ? 1.0f : static_cast<float>(elapsed) * en.invDuration;
  bool done = t >= 1.0f;
  if (!en.vector) {
    // The last step takes the end itself, so rounding in the interpolation cannot leave it
    // slightly off; snapping still applies, and 2.5 is written as 3.
    float v = done ? en.end : en.from + (en.end - en.from) * EaseValue(en.ease, t);
    if (en.snap) v = std::round(v);
    k.set(ctx, v);
  } else {
    const Vec vv = vectors_[en.vectorSlot];
    Vector3 v = done ? vv.end : Vector3::LerpUnclamped(vv.from, vv.end, EaseValue(en.ease, t));
    if (en.snap) v = {std::round(v.x), std::round(v.y), std::round(v.z)};
    k.set3(ctx, v);
  }
  // A setter may have killed this very tween.
  return !done && !en.dead;
}

// Reads at r and writes at w, sliding survivors down over ended tweens so their order holds. w
// stays r minus the removed count: at r = 5 with 2 removed, the entry moves to 3. Starting from
// cursor_ and removed_ lets Update call this again after an exception without repeating finished
// steps.
void TweenSystem::run(double now) {
  Entry* E = entries_.data();
  uint32_t* S = entrySlots_.data();
  const size_t n = entries_.size();
  size_t r = cursor_, w = cursor_ - removed_;
  const Kind* kinds = kinds_.data();
  for (; r < n; ++r) {
    // Setters may add tweens (to incoming_ and handles_) but never
    // reallocate entries_ or kinds_.
    Entry& en = E[r];
    cursor_ = r;  // where to carry on should a setter throw
    bool keep;
    // Subtracted as double first: a large time cast to float would lose the small difference
    // between steps.
    float t = static_cast<float>(now - en.start) * en.invDuration;
    if (en.fast && t < 1.0f && !en.onTarget) {
      // The plain running step of a float tween without a target.
      const Ease ease = en.ease;
      float e = ease == Ease::OutQuad ? t * (2 - t) : EaseValue(ease, t);
      kinds[en.kind].set(en.ptr, en.from + (en.end - en.from) * e);
      keep = !en.dead;
    } else if (en.fast && t < 1.0f) {
      // Looked up on each step, since an earlier callback in the same pass may have destroyed the
      // target.
      void* obj = static_cast<LifeToken*>(en.ptr)->object;
      if (obj) {
        const Ease ease = en.ease;
        float e = ease == Ease::OutQuad ? t * (2 - t) : EaseValue(ease, t);
        kinds[en.kind].set(obj, en.from + (en.end - en.from) * e);
        keep = !en.dead;
      } else {
        keep = false;  // target destroyed: end silently
      }
    } else {
      keep = stepSlow(en, now);
    }
    if (keep) {
      if (w != r) {
        E[w] = en;
        S[w] = S[r];
        // Without this, find would return whatever entry now sits at the old index.
        handles_[S[w]].index = static_cast<uint32_t>(w);
      }
      ++w;
    } else {
      retire(en, S[r]);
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
      // run stored cursor_ before calling back, so it still names the tween that threw; skipping
      // it and counting it as removed keeps the write position right for the next round.
      retire(entries_[cursor_], entrySlots_[cursor_]);
      ++cursor_;
      ++removed_;
    }
  }
  const size_t kept = entries_.size() - removed_;
  entries_.resize(kept);
  entrySlots_.resize(kept);
  updating_ = false;
  // New tweens join behind the older ones in creation order and get their first step in the next
  // Update. Their handles must switch list and index with them.
  for (size_t k = 0; k < incoming_.size(); ++k) {
    HandleSlot& h = handles_[incomingSlots_[k]];
    h.where = HandleSlot::Where::Running;
    h.index = static_cast<uint32_t>(entries_.size());
    entries_.push_back(incoming_[k]);
    entrySlots_.push_back(incomingSlots_[k]);
  }
  incoming_.clear();
  incomingSlots_.clear();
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
  auto* s = Engine::FindSystemFor<TweenSystem>();
  // A missing system counts as having no tweens, here and in the three functions below.
  return s ? s->Kill(target) : 0;
}
bool Tween::Kill(TweenHandle h) {
  auto* s = Engine::FindSystemFor<TweenSystem>();
  return s && s->Kill(h);
}
bool Tween::IsActive(TweenHandle h) {
  auto* s = Engine::FindSystemFor<TweenSystem>();
  return s && s->IsActive(h);
}
size_t Tween::ActiveCount() {
  auto* s = Engine::FindSystemFor<TweenSystem>();
  return s ? s->activeCount() : 0;
}

}  // namespace eng
