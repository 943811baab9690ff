/*
 * Loads keyframed clips from JSON and samples their tracks. FromJsonText parses a file, fills the
 * clip data through the reflected fields and rejects the clip if any track reports a Problem. That
 * check is what lets SampleKeys index the key and value arrays without bounds checks of its own.
 * Sampling finds the keys around a time, then holds, lerps, slerps or evaluates a Hermite curve
 * between them.
 */
#include "engine/anim/AnimationClip.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/JsonText.hpp"
#include "engine/reflect/Reflect.hpp"

namespace eng {

// The names are the keys used in clip files, so renaming one breaks the match with existing files.
CG_DEFINE_TYPE(AnimationTrack, void, "AnimationTrack") {
  b.field("path", &AnimationTrack::path);
  b.field("property", &AnimationTrack::property);
  b.field("times", &AnimationTrack::times);
  b.field("values", &AnimationTrack::values);
  b.field("relative", &AnimationTrack::relative);
  b.field("interpolation", &AnimationTrack::interpolation);
}

CG_DEFINE_TYPE(AnimationClipData, void, "AnimationClipData") {
  b.field("length", &AnimationClipData::length);
  b.field("loop", &AnimationClipData::loop);
  b.field("tracks", &AnimationClipData::tracks);
}

// FromJsonText reads straight into `data`, so a clip file has length, loop and tracks at its top
// level, with no "data" key around them.
CG_DEFINE_TYPE(AnimationClip, Asset, "AnimationClip") { b.field("data", &AnimationClip::data); }

int AnimationTrack::Width(const std::string& p) {
  switch (KindOf(p)) {
    case TrackKind::Position:
    case TrackKind::Euler:
    case TrackKind::Scale: return 3;
    case TrackKind::Quaternion:
    case TrackKind::Color: return 4;
    case TrackKind::Active: return 1;
    default: return 0;
  }
}

// Matching is exact and case-sensitive. A new property with a fixed number of floats needs a case
// in Width() as well, or its width is 0.
TrackKind AnimationTrack::KindOf(const std::string& p) {
  if (p == "position") return TrackKind::Position;
  if (p == "rotation") return TrackKind::Euler;
  if (p == "scale") return TrackKind::Scale;
  if (p == "quaternion") return TrackKind::Quaternion;
  if (p == "color") return TrackKind::Color;
  if (p == "active") return TrackKind::Active;
  if (p == "weights") return TrackKind::Weights;
  return TrackKind::Unknown;
}

TrackInterpolation AnimationTrack::interp() const {
  if (interpolation == "step") return TrackInterpolation::Step;
  if (interpolation == "cubic") return TrackInterpolation::Cubic;
  return TrackInterpolation::Linear;
}

int AnimationTrack::width() const {
  if (kind() != TrackKind::Weights) return Width(property);
  // Two cubic keys make 6 groups, so 12 values mean 2 weights a key. Without keys the result is 0
  // rather than a division by zero.
  size_t groups = times.size() * (interp() == TrackInterpolation::Cubic ? 3 : 1);
  return groups ? static_cast<int>(values.size() / groups) : 0;
}

std::string AnimationTrack::Problem() const {
  TrackKind k = kind();
  if (k == TrackKind::Unknown) return "unknown property '" + property + "'";
  if (interpolation != "linear" && interpolation != "step" && interpolation != "cubic")
    return "unknown interpolation '" + interpolation + "' (linear, step or cubic)";
  // Must come before the weights check below, which takes a remainder by `groups`; that is 0 when
  // there are no keys.
  if (times.empty()) return "no keys";
  const size_t groups = times.size() * (interp() == TrackInterpolation::Cubic ? 3 : 1);
  const char* per = interp() == TrackInterpolation::Cubic ? " (in-tangent, value, out-tangent a key)" : "";
  if (k == TrackKind::Weights) {
    if (values.empty() || values.size() % groups != 0)
      return "expected a multiple of " + std::to_string(groups) + " values for " + std::to_string(times.size()) +
             " keys of 'weights'" + per + ", got " + std::to_string(values.size());
  } else if (values.size() != groups * static_cast<size_t>(Width(property))) {
    // Three position keys need 9 values when linear or step, and 27 when cubic.
    return "expected " + std::to_string(groups * static_cast<size_t>(Width(property))) + " values for " +
           std::to_string(times.size()) + " keys of '" + property + "'" + per + ", got " + std::to_string(values.size());
  }
  // Equal neighbouring times pass. They make a jump: at that very time the search in SampleKeys
  // lands past both, so the later key counts.
  if (!std::is_sorted(times.begin(), times.end())) return "key times are not ascending";
  return {};
}

// Needs a track whose Problem() is empty, and room for width() floats in `out`. It passes no
// cursor, so each call does a full binary search.
void AnimationTrack::Sample(float t, float* out) const {
  SampleKeys(times.data(), times.size(), values.data(), width(), interp(), kind(), t, out);
}

namespace {
void Normalise4(float* q) {
  const float len2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
  // A quaternion of almost zero length stays as it is, since dividing by its length would blow up.
  if (len2 > 1e-24f) {
    const float inv = 1 / std::sqrt(len2);
    for (int i = 0; i < 4; ++i) q[i] *= inv;
  }
}
}  // namespace

void SlerpQuaternions(const float* a, const float* b, float s, float* out) {
  float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  // q and -q are the same rotation, so a negative dot product flips b's weight to take the shorter
  // way round.
  const float sign = d < 0 ? -1.0f : 1.0f;
  d *= sign;
  float wa = 1 - s, wb = s * sign;
  // Closer than this, sin(th) nears zero and the division loses precision, so the linear weights
  // stay. Otherwise, with d = 0.7071 (th = 45 degrees) and s = 0.5, both weights are 0.541.
  if (d < 0.9995f) {
    const float th = std::acos(std::min(d, 1.0f)), inv = 1 / std::sin(th);
    wa = std::sin((1 - s) * th) * inv;
    wb = std::sin(s * th) * inv * sign;
  }
  for (int i = 0; i < 4; ++i) out[i] = a[i] * wa + b[i] * wb;
  Normalise4(out);
}

void SampleKeys(const float* times, size_t n, const float* values, int width, TrackInterpolation interp,
                TrackKind kind, float t, float* out, size_t* cursor) {
  const auto w = static_cast<size_t>(width);
  const bool cubic = interp == TrackInterpolation::Cubic;
  const size_t stride = cubic ? 3 * w : w;
  const size_t valueAt = cubic ? w : 0;  // the value within a key's group
  // hi: the first key after t (upper bound), tried at the cursor's span first.
  size_t hi;
  // Tries the remembered span, then the one after it. Both guesses are checked against the key
  // times, so a stale cursor after a seek or loop costs only a binary search, not a wrong result.
  if (size_t c = cursor ? *cursor : 0; c > 0 && c < n && times[c - 1] <= t && t < times[c])
    hi = c;
  else if (c + 1 < n && c > 0 && times[c] <= t && t < times[c + 1])
    hi = c + 1;
  else
    hi = static_cast<size_t>(std::upper_bound(times, times + n, t) - times);
  if (cursor) *cursor = hi;
  // Before the first key hi is 0 and the first value is held; from the last key on hi is n and the
  // last value is held. Step and active tracks hold key hi - 1 in between.
  if (hi == 0 || hi >= n || interp == TrackInterpolation::Step || kind == TrackKind::Active) {
    const float* v = values + (hi == 0 ? 0 : hi - 1) * stride + valueAt;
    std::copy(v, v + w, out);
    return;
  }
  const size_t lo = hi - 1;
  const float span = times[hi] - times[lo];
  const float s = span > 0 ? (t - times[lo]) / span : 1;
  const float* a = values + lo * stride + valueAt;
  const float* b = values + hi * stride + valueAt;
  if (cubic) {
    // Hermite basis; the tangents are per second, so scaled by the key span.
    const float s2 = s * s, s3 = s2 * s;
    // With s = 0.5 and a span of 2 s, h00 and h01 are 0.5, h10 is 0.25 and h11 is -0.25.
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = (s3 - 2 * s2 + s) * span, h01 = -2 * s3 + 3 * s2,
                h11 = (s3 - s2) * span;
    // `a` and `b` point at the middle group of their keys, so the out-tangent lies one width after
    // and the in-tangent one width before.
    const float* outTangent = a + w;    // b_k
    const float* inTangent = b - w;     // a_k+1
    for (size_t i = 0; i < w; ++i) out[i] = h00 * a[i] + h10 * outTangent[i] + h01 * b[i] + h11 * inTangent[i];
    // Blending the four components separately does not keep unit length.
    if (kind == TrackKind::Quaternion) Normalise4(out);
    return;
  }
  if (kind == TrackKind::Quaternion) {
    SlerpQuaternions(a, b, s, out);
    return;
  }
  // Euler angles are blended number by number too: from 350 to 10 degrees the halfway value is
  // 180.
  for (size_t i = 0; i < w; ++i) out[i] = a[i] + (b[i] - a[i]) * s;
}

namespace {
// The variable exists for its initialiser, which registers the loader during static
// initialisation.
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
  // One bad track rejects the whole clip; the message names its index, as in "tracks[1]: no keys".
  for (size_t i = 0; i < clip->data.tracks.size(); ++i)
    if (std::string p = clip->data.tracks[i].Problem(); !p.empty())
      throw std::runtime_error("tracks[" + std::to_string(i) + "]: " + p);
  return clip;
}

}  // namespace eng
