/*
 * Keeps one settings record per scene, in the scene's data under a single key. A section handler
 * registered during static initialisation reads and checks that record from a scene file and
 * writes back the fields that differ from the defaults. Running code reaches the same record
 * through Of or Get, which create it when absent, and FogKeep computes fog from its values.
 */
#include "engine/render/RenderSettings.hpp"

#include <algorithm>
#include <cmath>

#include "engine/assets/SceneFile.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/Scene.hpp"

namespace eng {

CG_DEFINE_TYPE(RenderSettings, void, "RenderSettings") {
  b.field("fog", &RenderSettings::fog);
  b.field("fogMode", &RenderSettings::fogMode);
  b.field("fogColor", &RenderSettings::fogColor);
  b.field("fogStartDistance", &RenderSettings::fogStartDistance);
  b.field("fogEndDistance", &RenderSettings::fogEndDistance);
  b.field("fogDensity", &RenderSettings::fogDensity);
  b.field("skybox", &RenderSettings::skybox);
  b.field("ambientLight", &RenderSettings::ambientLight);
  b.field("shadows", &RenderSettings::shadows);
  b.field("shadowStrength", &RenderSettings::shadowStrength);
  b.field("shadowDistance", &RenderSettings::shadowDistance);
  b.field("windowAspect", &RenderSettings::windowAspect);
}

namespace {
constexpr const char* kKey = "renderSettings";

// The constant exists so that its initialiser runs and registers the section; its value is never
// read.
[[maybe_unused]] const bool kSection = [] {
  RegisterSceneSection(kKey, [](const Json& v, Scene& into, ReadContext& ctx) {
    // The writer omits fields equal to the defaults, so reading starts from a default record.
    RenderSettings s;
    Codec<RenderSettings>::read(s, v, ctx);
    if (s.fogMode != FogMode::Linear && s.fogMode != FogMode::Exponential &&
        s.fogMode != FogMode::ExponentialSquared)
      ctx.fail("fogMode is 1 (linear), 2 (exponential) or 3 (exponential squared)");
    // These checks are written as negated comparisons so that NaN, which compares false, is
    // refused too.
    if (!(s.fogDensity >= 0)) ctx.fail("fogDensity must be 0 or more");
    if (!(s.shadowStrength >= 0 && s.shadowStrength <= 1)) ctx.fail("shadowStrength must be from 0 to 1");
    if (!(s.shadowDistance > 0)) ctx.fail("shadowDistance must be more than 0");
    const Vector2 a = s.windowAspect;
    // Order matters only when both limits are set: [1.5, 0] passes, [2, 1.5] fails.
    if (!(a.x >= 0 && a.y >= 0) || (a.x > 0 && a.y > 0 && a.x > a.y))
      ctx.fail("windowAspect is [min, max] width / height, each 0 (no limit) or more, min not above max");
    into.data(kKey) = s;
  }, [](const Scene& scene, Json& out, WriteContext& ctx) {
    const std::any* a = scene.findData(kKey);
    const auto* s = a ? std::any_cast<RenderSettings>(a) : nullptr;
    if (!s) return;
    // Only what differs from the defaults, as for a component's fields.
    Json mine, defaults;
    Codec<RenderSettings>::write(*s, mine, ctx);
    Codec<RenderSettings>::write(RenderSettings{}, defaults, ctx);
    for (auto& [key, value] : mine.items())
      if (value != defaults[key]) out[key] = value;
  });
  return true;
}();
}  // namespace

float RenderSettings::FogKeep(float d) const {
  if (!fog) return 1;
  switch (fogMode) {
    case FogMode::Linear: {
      float span = fogEndDistance - fogStartDistance;
      // An empty or reversed range would divide by zero or flip the ramp, so fog becomes a hard
      // step at the end distance.
      if (span <= 0) return d >= fogEndDistance ? 0.0f : 1.0f;
      // With the range 0 to 300, a distance of 75 keeps 225 / 300 = 0.75.
      return std::clamp((fogEndDistance - d) / span, 0.0f, 1.0f);
    }
    case FogMode::Exponential:
      return std::clamp(std::exp(-fogDensity * d), 0.0f, 1.0f);
    case FogMode::ExponentialSquared:
      // Squaring keeps near objects clearer: at density 0.01, distance 50 keeps about 0.78,
      // against 0.61 in the plain exponential mode.
      return std::clamp(std::exp(-(fogDensity * d) * (fogDensity * d)), 0.0f, 1.0f);
  }
  return 1;
}

RenderSettings& RenderSettings::Of(Scene& scene) {
  // The returned reference points inside this std::any, so it must not be held across a new read
  // of the section, which replaces the value.
  std::any& a = scene.data(kKey);
  if (auto* s = std::any_cast<RenderSettings>(&a)) return *s;
  a = RenderSettings{};
  return *std::any_cast<RenderSettings>(&a);
}

RenderSettings& RenderSettings::Get() { return Of(Engine::Current().activeScene()); }

}  // namespace eng
