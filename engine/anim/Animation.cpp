/*
 * Plays one clip, or two during a crossfade, by feeding times and weights to a ClipPlayer. Play
 * and CrossFade set up the layers and clocks, Step advances the clocks, and apply turns them into
 * a pose. Layers and clip references must change together: the current clip is the last layer, and
 * a fade needs the outgoing clip as layer 0.
 */
#include "engine/anim/Animation.hpp"

#include <algorithm>

#include "engine/anim/AnimatorSystem.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

CG_DEFINE_TYPE(Animation, Behaviour, "Animation") {
  b.field("clips", &Animation::clips);
  b.field("clip", &Animation::clip);
  b.field("playAutomatically", &Animation::playAutomatically);
  b.field("wrapMode", &Animation::wrapMode);
  b.field("speed", &Animation::speed);
}

AnimationClip* Animation::find(std::string_view name) const {
  if (name.empty()) return clip.get();
  auto named = [&](const Ref<AnimationClip>& r) { return r && (r->name() == name || r->assetPath() == name); };
  if (named(clip)) return clip.get();
  for (const auto& c : clips)
    if (named(c)) return c.get();
  return nullptr;
}

// An unknown name leaves the current clip playing, but still counts as a start, so the automatic
// one no longer happens.
bool Animation::Play(std::string_view name) {
  started_ = true;
  AnimationClip* c = find(name);
  if (!c) {
    Log::Warning("Animation on '" + gameObject().name() + "' has no clip '" + std::string(name) + "'");
    return false;
  }
  player_.KeepOnly(-1);
  player_.AddLayer(c->data, transform(), "Animation on '" + gameObject().name() + "', clip '" + c->name() + "'");
  playing_ = c, fading_ = nullptr;
  time_ = 0;
  apply();
  return true;
}

bool Animation::CrossFade(std::string_view name, float seconds) {
  // The negated test also sends NaN to Play, so a fade has a duration above zero for apply() to
  // divide by.
  if (!playing_ || !(seconds > 0)) return Play(name);
  AnimationClip* c = find(name);
  if (!c) {
    Log::Warning("Animation on '" + gameObject().name() + "' has no clip '" + std::string(name) + "'");
    return false;
  }
  player_.KeepOnly(player_.layerCount() - 1);  // the clip playing now becomes layer 0
  player_.AddLayer(c->data, transform(), "Animation on '" + gameObject().name() + "', clip '" + c->name() + "'");
  fading_ = playing_, fadingTime_ = time_;
  playing_ = c, time_ = 0;
  fadeTime_ = 0, fadeDuration_ = seconds;
  return true;
}

void Animation::Stop() {
  started_ = true;
  player_.KeepOnly(-1);
  playing_ = fading_ = nullptr;
}

bool Animation::IsPlaying(std::string_view name) const {
  const AnimationClip* c = playing_.get();
  if (!c || PlayedOut(c->data, wrapMode, time_)) return false;
  return name.empty() || c->name() == name || c->assetPath() == name;
}

void Animation::apply() {
  const AnimationClip* cur = playing_.get();
  if (!cur) return;
  const AnimationClip* old = fading_.get();
  if (old && player_.layerCount() == 2) {
    // With 0.1 s gone of a 0.4 s fade, f is 0.25: the old clip weighs 0.75, the new one 0.25.
    const float f = std::min(1.0f, fadeTime_ / fadeDuration_);
    const float times[2] = {WrapTime(old->data, wrapMode, fadingTime_), WrapTime(cur->data, wrapMode, time_)};
    const float weights[2] = {1 - f, f};
    player_.Apply(times, weights);
    return;
  }
  const float t = WrapTime(cur->data, wrapMode, time_), w = 1;
  player_.Apply(&t, &w);
}

void Animation::Step(float dt) {
  // The first step poses the default clip at time 0 and does not use its dt.
  if (!started_) {
    started_ = true;
    if (playAutomatically && clip) Play();
    return;
  }
  if (!playing_) {
    if (player_.layerCount()) Stop();  // the clip asset went away
    return;
  }
  time_ += dt * speed;
  if (fading_) {
    fadingTime_ += dt * speed;
    // Fade time ignores `speed`: at speed 2, a 0.5 s fade still lasts 0.5 s while both clips
    // advance by 1 s.
    fadeTime_ += dt;
    if (fadeTime_ >= fadeDuration_ || player_.layerCount() != 2) {
      player_.KeepOnly(player_.layerCount() - 1);
      fading_ = nullptr;
    }
  }
  apply();
}

void Animation::OnEnabled() {
  if (auto* s = AnimatorSystem::Get(this)) s->Add(*this);
}

void Animation::OnDisabled() {
  if (auto* s = AnimatorSystem::Find(this)) s->Remove(*this);
}

}  // namespace eng
