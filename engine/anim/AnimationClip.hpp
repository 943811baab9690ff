#pragma once
// Small keyframed clips: tracks of local position, rotation (Euler degrees or
// a quaternion), scale, colour, the active flag or the blend-shape weights of
// the animator's object or a descendant. Keys are joined linearly (rotations
// as quaternions by the shorter arc), held (step) or by cubic Hermite curves
// with a tangent on each side of a key (cubic); the active flag always steps.
//
// A clip is a data asset (assets/anim/*.anim.json:
//   {"length": 2, "loop": true, "tracks": [{"path": "", "property": "position",
//    "relative": true, "times": [0, 1, 2], "values": [0,0,0, 0,0.2,0, 0,0,0]}]}),
// stored inline on an animator state, or imported with a model (glTF
// animations become "<model>#clip<i>").
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.hpp"
#include "engine/math/Color.hpp"
#include "engine/math/Vector.hpp"

namespace eng {

// What a track writes, resolved from its property name once.
enum class TrackKind { Unknown, Position, Euler, Scale, Quaternion, Color, Active, Weights };
enum class TrackInterpolation { Linear, Step, Cubic };

struct AnimationTrack {
  CG_RECORD(AnimationTrack)
  // Target below the animator's object: "" is the object itself, "a/b" a descendant.
  std::string path;
  // "position", "rotation" (Euler degrees), "scale" (3 values a key),
  // "quaternion" (4: x y z w), "color" (4), "active" (1), "weights" (any
  // number a key, the same for every key: the target's blend shapes 0..N-1).
  std::string property;
  std::vector<float> times;   // ascending, seconds
  // times.size() x the width; "cubic" stores three groups a key: in-tangent,
  // value, out-tangent (tangents per second).
  std::vector<float> values;
  // Values are offsets from the pose the target had when the animator first
  // played it (added for position and rotation, multiplied for scale).
  bool relative = false;
  std::string interpolation = "linear";  // "linear", "step" or "cubic"

  static int Width(const std::string& property);  // fixed widths; 0 for "weights" and unknown ones
  static TrackKind KindOf(const std::string& property);
  TrackKind kind() const { return KindOf(property); }
  TrackInterpolation interp() const;  // Linear for an unknown name (Problem() reports it)
  int width() const;                  // values a key (weights: from the value count)
  // Why the track cannot play, or empty when it can.
  std::string Problem() const;
  // The value at `t` (clamped to the first and last keys), `width()` floats.
  void Sample(float t, float* out) const;
};

// The sampling all players share: `n` keys at `times`, `width` floats a value
// (three groups a key for Cubic), quaternion values renormalised. `cursor`
// (optional) keeps the last key span found: playback moves little between
// frames, so the next search usually starts and ends there.
void SampleKeys(const float* times, size_t n, const float* values, int width, TrackInterpolation interp,
                TrackKind kind, float t, float* out, size_t* cursor = nullptr);
// Slerp of two quaternions (x y z w) by the shorter arc; near-parallel ones
// are lerped and normalised.
void SlerpQuaternions(const float* a, const float* b, float s, float* out);

struct AnimationClipData {
  CG_RECORD(AnimationClipData)
  float length = 1;
  bool loop = true;
  std::vector<AnimationTrack> tracks;
  bool empty() const { return tracks.empty(); }
};

class AnimationClip : public Asset {
  CG_OBJECT(AnimationClip)
 public:
  AnimationClipData data;
  // A clip file's text; throws std::runtime_error with the JSON path of what is wrong.
  static std::unique_ptr<AnimationClip> FromJsonText(std::string_view text);
};

}  // namespace eng
