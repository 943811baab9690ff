#pragma once
// Stored form of a curve: {"keys": [{"time": t, "value": v, "inTangent": a,
// "outTangent": b}, ...]}. Tangents may be left out (0) and may be "Infinity"
// for a stepped segment; keys are sorted by time when read.
// Include this in the .cpp that registers a curve field.
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/AnimationCurve.hpp"

namespace eng {

template <>
struct Codec<AnimationCurve> {
  static std::string typeName() { return "AnimationCurve"; }
  static void write(const AnimationCurve& c, Json& out, WriteContext& ctx) {
    Json keys = Json::array();
    for (const Keyframe& k : c.keys()) {
      Json jk = Json::object();
      Codec<float>::write(k.time, jk["time"], ctx);
      Codec<float>::write(k.value, jk["value"], ctx);
      Codec<float>::write(k.inTangent, jk["inTangent"], ctx);
      Codec<float>::write(k.outTangent, jk["outTangent"], ctx);
      keys.push_back(std::move(jk));
    }
    out = Json{{"keys", std::move(keys)}};
  }

  // Reads into a temporary, so a bad key leaves the curve as it was.
  static void read(AnimationCurve& c, const Json& in, ReadContext& ctx) {
    if (!in.is_object()) ctx.fail("expected a curve object {\"keys\": [...]}");
    auto it = in.find("keys");
    if (it == in.end() || !it->is_array()) ctx.fail("a curve needs a \"keys\" array");
    PathScope pk(ctx, "keys");
    std::vector<Keyframe> keys;
    keys.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
      PathScope pi(ctx, "[" + std::to_string(i) + "]");
      const Json& jk = (*it)[i];
      if (!jk.is_object()) ctx.fail("expected a key object");
      Keyframe k;
      readPart(jk, "time", k.time, true, ctx);
      readPart(jk, "value", k.value, true, ctx);
      readPart(jk, "inTangent", k.inTangent, false, ctx);
      readPart(jk, "outTangent", k.outTangent, false, ctx);
      if (!std::isfinite(k.time)) ctx.fail("a key's time must be a finite number");
      keys.push_back(k);
    }
    c.setKeys(std::move(keys));
  }

  static void copy(const AnimationCurve& s, AnimationCurve& d, CloneContext&) { d = s; }

 private:
  static void readPart(const Json& jk, const char* name, float& v, bool required, ReadContext& ctx) {
    auto it = jk.find(name);
    if (it == jk.end()) {
      if (required) ctx.fail(std::string("a key needs \"") + name + "\"");
      return;
    }
    PathScope p(ctx, name);
    Codec<float>::read(v, *it, ctx);
  }
};

}  // namespace eng
