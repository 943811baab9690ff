// Stored form of a gradient (see Gradient.hpp). A bad value leaves the gradient as it was.
#include <string>
#include <utility>

#include "engine/reflect/Reflect.hpp"

namespace eng {

// Each key becomes an object such as {"alpha": 0.5, "time": 1}, and the mode is written as its
// integer value. Both lists are written even when they are empty.
void Codec<Gradient>::write(const Gradient& g, Json& out, WriteContext& ctx) {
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
// Reads one required member of a key. A missing member is reported at the key's own path, such as
// colorKeys[1], and a bad value one level deeper, at colorKeys[1].time. Since fail throws, the
// iterator is valid once past the check.
template <class V>
void ReadPart(const Json& obj, const char* name, V& v, ReadContext& ctx) {
  auto it = obj.find(name);
  if (it == obj.end()) ctx.fail(std::string("a gradient key needs \"") + name + "\"");
  PathScope p(ctx, name);
  Codec<V>::read(v, *it, ctx);
}

void CheckTime(float time, ReadContext& ctx) {
  // Written as a negation so that NaN, which the float codec accepts as text, fails as well.
  if (!(time >= 0 && time <= 1)) ctx.fail("a gradient key's time must be a number from 0 to 1");
}

template <class Key, class ReadKey>
std::vector<Key> ReadKeys(const Json& in, const char* name, ReadContext& ctx, ReadKey readKey) {
  std::vector<Key> keys;
  auto it = in.find(name);
  // A missing list counts as an empty one, not as an error.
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

void Codec<Gradient>::read(Gradient& g, const Json& in, ReadContext& ctx) {
  if (!in.is_object()) ctx.fail("expected a gradient object {\"colorKeys\": [...], \"alphaKeys\": [...]}");
  // A gradient stored without a mode becomes Blend, whatever mode g had before.
  GradientMode mode = GradientMode::Blend;
  if (auto it = in.find("mode"); it != in.end()) {
    PathScope pm(ctx, "mode");
    Codec<GradientMode>::read(mode, *it, ctx);
    // The enum codec accepts any integer that fits the underlying type, so a 2 gets this far and
    // must be refused here.
    if (mode != GradientMode::Blend && mode != GradientMode::Fixed) ctx.fail("a gradient's mode is 0 or 1");
  }
  auto colors = ReadKeys<GradientColorKey>(in, "colorKeys", ctx, [&](const Json& jk) {
    GradientColorKey k;
    ReadPart(jk, "color", k.color, ctx);
    ReadPart(jk, "time", k.time, ctx);
    // ReadPart has already popped its own "time" segment, so it is pushed again for a range error
    // to name the time.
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
  // The steps above fill only locals and throw on bad input, so g is first changed here.
  g.mode = mode;
  g.SetKeys(std::move(colors), std::move(alphas));
}

void Codec<Gradient>::copy(const Gradient& s, Gradient& d, CloneContext&) { d = s; }

}  // namespace eng
