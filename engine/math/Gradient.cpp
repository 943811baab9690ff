#include "engine/math/Gradient.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/reflect/Reflect.hpp"

namespace eng {

Gradient::Gradient() : colorKeys_{{Color::white(), 0}, {Color::white(), 1}}, alphaKeys_{{1, 0}, {1, 1}} {}

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys, GradientMode m)
    : mode(m) {
  SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::setColorKeys(std::vector<GradientColorKey> keys) {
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
  if (mode == GradientMode::Fixed) return get(b);
  const float span = b.time - a.time;
  const float f = span > 0 ? (t - a.time) / span : 1.0f;
  return mix(get(a), get(b), f);
}
}  // namespace

Color Gradient::Evaluate(float t) const {
  t = std::isnan(t) ? 0.0f : math::Clamp01(t);
  Color c = Sample(
      colorKeys_, t, mode, Color::white(), [](const GradientColorKey& k) { return k.color; },
      [](Color a, Color b, float f) { return Color::LerpUnclamped(a, b, f); });
  c.a = Sample(
      alphaKeys_, t, mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; },
      [](float a, float b, float f) { return math::LerpUnclamped(a, b, f); });
  return c;
}

// ---------------------------------------------------------------- codec
void Codec<Gradient, void>::write(const Gradient& g, Json& out, WriteContext& ctx) {
  Json colors = Json::array();
  for (const GradientColorKey& k : g.colorKeys()) {
    Json jk = Json::object();
    Codec<Color>::write(k.color, jk["color"], ctx);
    Codec<float>::write(k.time, jk["time"], ctx);
    colors.push_back(std::move(jk));
  }
  Json alphas = Json::array();
  for (const GradientAlphaKey& k : g.alphaKeys()) {
    Json jk = Json::object();
    Codec<float>::write(k.alpha, jk["alpha"], ctx);
    Codec<float>::write(k.time, jk["time"], ctx);
    alphas.push_back(std::move(jk));
  }
  out = Json::object();
  Codec<GradientMode>::write(g.mode, out["mode"], ctx);
  out["colorKeys"] = std::move(colors);
  out["alphaKeys"] = std::move(alphas);
}

namespace {
template <class V>
void ReadPart(const Json& obj, const char* name, V& v, ReadContext& ctx) {
  auto it = obj.find(name);
  if (it == obj.end()) ctx.fail(std::string("a gradient key needs \"") + name + "\"");
  PathScope p(ctx, name);
  Codec<V>::read(v, *it, ctx);
}

void CheckTime(float time, ReadContext& ctx) {
  if (!(time >= 0 && time <= 1)) ctx.fail("a gradient key's time must be a number from 0 to 1");
}

template <class Key, class ReadKey>
std::vector<Key> ReadKeys(const Json& in, const char* name, ReadContext& ctx, ReadKey readKey) {
  std::vector<Key> keys;
  auto it = in.find(name);
  if (it == in.end()) return keys;
  PathScope pk(ctx, name);
  if (!it->is_array()) ctx.fail("expected an array of keys");
  for (size_t i = 0; i < it->size(); ++i) {
    PathScope pi(ctx, "[" + std::to_string(i) + "]");
    const Json& jk = (*it)[i];
    if (!jk.is_object()) ctx.fail("expected a key object");
    keys.push_back(readKey(jk));
  }
  return keys;
}
}  // namespace

void Codec<Gradient, void>::read(Gradient& g, const Json& in, ReadContext& ctx) {
  if (!in.is_object()) ctx.fail("expected a gradient object {\"colorKeys\": [...], \"alphaKeys\": [...]}");
  GradientMode mode = GradientMode::Blend;
  if (auto it = in.find("mode"); it != in.end()) {
    PathScope pm(ctx, "mode");
    Codec<GradientMode>::read(mode, *it, ctx);
    if (mode != GradientMode::Blend && mode != GradientMode::Fixed) ctx.fail("a gradient's mode is 0 or 1");
  }
  auto colors = ReadKeys<GradientColorKey>(in, "colorKeys", ctx, [&](const Json& jk) {
    GradientColorKey k;
    ReadPart(jk, "color", k.color, ctx);
    ReadPart(jk, "time", k.time, ctx);
    PathScope pt(ctx, "time");
    CheckTime(k.time, ctx);
    return k;
  });
  auto alphas = ReadKeys<GradientAlphaKey>(in, "alphaKeys", ctx, [&](const Json& jk) {
    GradientAlphaKey k;
    ReadPart(jk, "alpha", k.alpha, ctx);
    ReadPart(jk, "time", k.time, ctx);
    PathScope pt(ctx, "time");
    CheckTime(k.time, ctx);
    return k;
  });
  g.mode = mode;
  g.SetKeys(std::move(colors), std::move(alphas));
}

void Codec<Gradient, void>::copy(const Gradient& s, Gradient& d, CloneContext&) { d = s; }

}  // namespace eng
