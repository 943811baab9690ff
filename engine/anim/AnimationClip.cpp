/*
 * Turns clip text into checked tracks and samples them. FromJsonText parses, decodes and then runs
 * Problem() on each track, and the asset loader goes through it. Sample does no checks of its own,
 * so a track must have passed Problem() first.
 */
#include "engine/anim/AnimationClip.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/JsonText.hpp"
#include "engine/reflect/Reflect.hpp"

namespace eng {

CG_DEFINE_TYPE(AnimationTrack, void, "AnimationTrack") {
  b.field("path", &AnimationTrack::path);
  b.field("property", &AnimationTrack::property);
  b.field("times", &AnimationTrack::times);
  b.field("values", &AnimationTrack::values);
  b.field("relative", &AnimationTrack::relative);
}

CG_DEFINE_TYPE(AnimationClipData, void, "AnimationClipData") {
  b.field("length", &AnimationClipData::length);
  b.field("loop", &AnimationClipData::loop);
  b.field("tracks", &AnimationClipData::tracks);
}

CG_DEFINE_TYPE(AnimationClip, Asset, "AnimationClip") { b.field("data", &AnimationClip::data); }

int AnimationTrack::Width(const std::string& p) {
  if (p == "position" || p == "rotation" || p == "scale") return 3;
  if (p == "color") return 4;
  if (p == "active") return 1;
  return 0;
}

std::string AnimationTrack::Problem() const {
  int w = Width(property);
  if (w == 0) return "unknown property '" + property + "'";
  if (times.empty()) return "no keys";
  if (values.size() != times.size() * static_cast<size_t>(w))
    return "expected " + std::to_string(times.size() * static_cast<size_t>(w)) + " values for " +
           std::to_string(times.size()) + " keys of '" + property + "', got " + std::to_string(values.size());
  // Equal neighbouring times pass, which allows a sudden jump between two values.
  if (!std::is_sorted(times.begin(), times.end())) return "key times are not ascending";
  return {};
}

void AnimationTrack::Sample(float t, float* out) const {
  const auto w = static_cast<size_t>(Width(property));
  // hi is the first key strictly after t. With times 0, 1, 2 and t = 1.5, hi is 2, lo is 1 and f
  // is 0.5. At a doubled time the later key wins.
  size_t hi = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
  if (hi == 0 || hi >= times.size() || property == "active") {
    // Before the first key this holds key 0, and from the last key on it holds the last. The
    // active flag also takes the earlier key here, since blending a switch has no meaning.
    size_t k = hi == 0 ? 0 : hi - 1;
    for (size_t i = 0; i < w; ++i) out[i] = values[k * w + i];
    return;
  }
  size_t lo = hi - 1;
  float span = times[hi] - times[lo];
  float f = span > 0 ? (t - times[lo]) / span : 1;
  for (size_t i = 0; i < w; ++i) out[i] = values[lo * w + i] + (values[hi * w + i] - values[lo * w + i]) * f;
}

namespace {
// Runs during static initialisation, so the loader is registered without an explicit setup call.
[[maybe_unused]] const bool kClipLoader = [] {
  AssetDatabase::RegisterLoader(AnimationClip::StaticType(), [](AssetDatabase& db, const std::string& path) {
    if (!path.ends_with(".anim.json")) throw std::runtime_error("animation clips are *.anim.json files");
    return std::unique_ptr<Object>(AnimationClip::FromJsonText(db.readText(path)).release());
  });
  return true;
}();
}  // namespace

std::unique_ptr<AnimationClip> AnimationClip::FromJsonText(std::string_view text) {
  std::string why;
  auto parsed = ParseJsonText(text, &why);
  if (!parsed) throw std::runtime_error("not valid JSON: " + why);
  auto clip = std::make_unique<AnimationClip>();
  ReadContext ctx;
  try {
    Codec<AnimationClipData>::read(clip->data, *parsed, ctx);
  } catch (const LoadError& e) {
    throw std::runtime_error(e.what());
  }
  // One bad track rejects the whole file. Inline motions don't come this way, so Animator::bind()
  // checks its tracks again.
  for (size_t i = 0; i < clip->data.tracks.size(); ++i)
    if (std::string p = clip->data.tracks[i].Problem(); !p.empty())
      throw std::runtime_error("tracks[" + std::to_string(i) + "]: " + p);
  return clip;
}

}  // namespace eng
