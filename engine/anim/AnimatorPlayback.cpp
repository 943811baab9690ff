// Animator states, transitions and applying clip poses to targets.
#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.hpp"
#include "engine/anim/AnimatorSystem.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Time.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Graphic.hpp"

namespace eng {

const std::string& Animator::currentState() const {
  // A static empty string, so the returned reference stays valid when there is no current state.
  static const std::string none;
  return state_ >= 0 && static_cast<size_t>(state_) < states.size() ? states[static_cast<size_t>(state_)].name : none;
}

// Only resets; tracks are bound later, by the first apply(). bases_ is kept on purpose, so
// relative tracks still start from the first pose seen.
void Animator::enter(int s) {
  state_ = s;
  stateTime_ = 0;
  bound_.clear();
  bindFailed_ = false;
}

// Applies the pose at time 0 at once instead of waiting for the next Step. Playing the current
// state again restarts it.
void Animator::Play(std::string_view name) {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) {
      enter(static_cast<int>(i));
      apply();
      return;
    }
  Log::Warning("Animator on '" + gameObject().name() + "' has no state '" + std::string(name) + "'");
}

namespace {
void ReadPose(Transform& t, const std::string& p, float* out) {
  // Anything other than position or rotation is read as scale, so callers pass only the
  // three-value properties.
  Vector3 v = p == "position" ? t.localPosition() : p == "rotation" ? t.localEulerAngles() : t.localScale();
  out[0] = v.x, out[1] = v.y, out[2] = v.z;
}
}  // namespace

void Animator::bind() {
  bound_.clear();
  if (state_ < 0 || static_cast<size_t>(state_) >= states.size()) return;
  const AnimationClipData* d = states[static_cast<size_t>(state_)].data();
  if (!d) return;
  for (const AnimationTrack& tr : d->tracks) {
    if (std::string why = tr.Problem(); !why.empty()) {
      if (!bindFailed_)
        Log::Error("Animator on '" + gameObject().name() + "', state '" + currentState() + "': " + why);
      continue;
    }
    Transform* t = tr.path.empty() ? &transform() : transform().Find(tr.path);
    if (!t) {
      if (!bindFailed_)
        Log::Error("Animator on '" + gameObject().name() + "': no child '" + tr.path + "' to animate");
      continue;
    }
    Bound b{&tr, t, {0, 0, 0, 0}};
    // Relative colour and active tracks get no base and are applied as absolute values.
    if (tr.relative && AnimationTrack::Width(tr.property) == 3) {
      // Keep the first pose seen for this target, so switching states never drifts.
      auto key = std::make_pair(t, tr.property);
      auto it = std::find_if(bases_.begin(), bases_.end(), [&](const Base& x) { return x.first == key; });
      if (it == bases_.end()) {
        Base nb{key, {}};
        ReadPose(*t, tr.property, nb.second.data());
        bases_.push_back(nb);
        it = bases_.end() - 1;
      }
      std::copy(it->second.begin(), it->second.end(), b.base);
    }
    bound_.push_back(b);
  }
  bindFailed_ = true;  // report each problem once per state entry
}

void Animator::apply() {
  if (state_ < 0) return;
  const AnimatorState& st = states[static_cast<size_t>(state_)];
  const AnimationClipData* d = st.data();
  if (!d) return;
  // If no track could be bound, this tries again on every call, so a child added later is picked
  // up. Once at least one track is bound, the failed ones wait for the next state entry.
  if (bound_.empty() && !d->tracks.empty()) bind();
  float t = stateTime_;
  // A looping clip wraps: with length 2, a state time of 5 samples at 1. Without looping, time
  // runs on and Sample holds the last key.
  if (d->loop && d->length > 0) t = std::fmod(t, d->length);
  for (Bound& b : bound_) {
    Transform* tr = b.target.get();
    // The target may have gone since it was bound; the other tracks still play.
    if (!tr) continue;
    const std::string& p = b.track->property;
    float v[4];
    b.track->Sample(t, v);
    if (p == "active") {
      tr->gameObject().SetActive(v[0] >= 0.5f);
    } else if (p == "color") {
      Color c{v[0], v[1], v[2], v[3]};
      // A sprite renderer takes precedence over a UI graphic; with neither, the colour is dropped.
      if (auto* sr = tr->gameObject().GetComponent<SpriteRenderer>())
        sr->color = c;
      else if (auto* g = tr->gameObject().GetComponent<Graphic>())
        g->color = c;
    } else {
      Vector3 x{v[0], v[1], v[2]};
      // Computed from the fixed base each time, so offsets don't pile up: base y 1 with a sampled
      // 0.2 gives 1.2 on every loop. For scale, base 2 with a sampled 1.5 gives 3.
      if (b.track->relative) {
        if (p == "scale")
          x = Vector3::Scale(x, {b.base[0], b.base[1], b.base[2]});
        else
          x = x + Vector3{b.base[0], b.base[1], b.base[2]};
      }
      if (p == "position")
        tr->setLocalPosition(x);
      else if (p == "rotation")
        tr->setLocalEulerAngles(x);
      else
        tr->setLocalScale(x);
    }
  }
}

void Animator::Step(float dt) {
  if (states.empty()) return;
  // The first state is entered on the first Step, unless Play() chose one before.
  if (state_ < 0) enter(0);
  for (const AnimatorTransition& tr : transitions) {
    if (!tr.from.empty() && tr.from != currentState()) continue;
    // Skipping a transition to the current state keeps one with an empty `from` from restarting it
    // every frame. HasParameter comes first because GetBool would log a warning for an unknown
    // name.
    if (tr.to == currentState() || !HasParameter(tr.parameter) || GetBool(tr.parameter) != tr.value) continue;
    auto it = std::find_if(states.begin(), states.end(), [&](const AnimatorState& s) { return s.name == tr.to; });
    if (it == states.end()) continue;
    enter(static_cast<int>(it - states.begin()));
    // At most one transition is taken per step, and list order decides between several that match.
    break;
  }
  // A state entered just above advances in the same step: dt 0.1 at speed 2 shows it at 0.2, not
  // at 0.
  stateTime_ += dt * states[static_cast<size_t>(state_)].speed;
  apply();
}

void Animator::OnEnabled() {
  if (auto* s = AnimatorSystem::Get(this)) s->Add(*this);
}

void Animator::OnDisabled() {
  // Find rather than Get, so that disabling an animator doesn't create a system just to remove it.
  if (auto* s = AnimatorSystem::Find(this)) s->Remove(*this);
}

// ---------------------------------------------------------------- system
void AnimatorSystem::Add(Animator& a) {
  if (std::find(animators_.begin(), animators_.end(), &a) == animators_.end()) animators_.push_back(&a);
}

void AnimatorSystem::Remove(Animator& a) {
  auto it = std::find(animators_.begin(), animators_.end(), &a);
  if (it != animators_.end()) animators_.erase(it);
}

void AnimatorSystem::OnAnimate(Engine& e) {
  float dt = Time::deltaTime();
  // Steps a copy, because an active track can enable or disable animators and so change animators_
  // during the loop. Each is checked again before its step, and one enabled during this pass is
  // first stepped in the next.
  std::vector<Ref<Animator>> list(animators_.begin(), animators_.end());
  for (auto& r : list)
    if (Animator* a = r.get(); a && a->isActiveAndEnabled()) e.Guard(*a, "animation", [&] { a->Step(dt); });
}

AnimatorSystem* AnimatorSystem::Find(const Component* c) { return Engine::FindSystemFor<AnimatorSystem>(c); }
AnimatorSystem* AnimatorSystem::Get(const Component* c) { return Engine::SystemFor<AnimatorSystem>(c); }

}  // namespace eng
