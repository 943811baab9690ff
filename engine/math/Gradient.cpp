/*
 * Evaluates a gradient by sampling its colour keys and alpha keys separately with one shared
 * routine, then joining the two results. The setters sort the keys, and the binary search in Upper
 * depends on that order.
 */
#include "engine/math/Gradient.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace eng {

// Bypasses the sorting setters, so these keys must be listed in time order.
Gradient::Gradient() : colorKeys_{{Color::white(), 0}, {Color::white(), 1}}, alphaKeys_{{1, 0}, {1, 1}} {}

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys, GradientMode m)
    : mode(m) {
  SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::setColorKeys(std::vector<GradientColorKey> keys) {
  // The stable sort makes two keys at one time a dependable hard edge: the first given ends the
  // stretch before it, the second starts the one after.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  colorKeys_ = std::move(keys);
}

void Gradient::setAlphaKeys(std::vector<GradientAlphaKey> keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  alphaKeys_ = std::move(keys);
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  setColorKeys(std::move(colorKeys));
  setAlphaKeys(std::move(alphaKeys));
}

namespace {
// Index of the first key at or after t (keys.size() when t is past them all).
template <class Key>
size_t Upper(const std::vector<Key>& keys, float t) {
  return static_cast<size_t>(
      std::lower_bound(keys.begin(), keys.end(), t, [](const Key& k, float v) { return k.time < v; }) - keys.begin());
}

// Blend (or step) between the keys around t; `get` reads a key's value.
template <class Key, class V, class Get, class Mix>
V Sample(const std::vector<Key>& keys, float t, GradientMode mode, V none, Get get, Mix mix) {
  if (keys.empty()) return none;
  const size_t i = Upper(keys, t);
  if (i == 0) return get(keys.front());
  if (i == keys.size()) return get(keys.back());
  const Key& a = keys[i - 1];
  const Key& b = keys[i];
  // Past the checks above, a.time < t <= b.time. In Fixed mode with keys at 0, 0.5 and 1, t = 0.2
  // therefore takes the key at 0.5.
  if (mode == GradientMode::Fixed) return get(b);
  const float span = b.time - a.time;
  // With keys at 0.2 and 0.6, t = 0.3 gives a weight of 0.25.
  const float f = span > 0 ? (t - a.time) / span : 1.0f;
  return mix(get(a), get(b), f);
}
}  // namespace

Color Gradient::Evaluate(float t) const {
  // NaN fails both comparisons in Clamp01 and would come through unchanged, so it is read as 0
  // first.
  t = std::isnan(t) ? 0.0f : math::Clamp01(t);
  Color c = Sample(
      colorKeys_, t, mode, Color::white(), [](const GradientColorKey& k) { return k.color; },
      [](Color a, Color b, float f) { return Color::LerpUnclamped(a, b, f); });
  // Overwrites the alpha blended from the colour keys.
  c.a = Sample(
      alphaKeys_, t, mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; },
      [](float a, float b, float f) { return math::LerpUnclamped(a, b, f); });
  return c;
}

}  // namespace eng
