#pragma once
// Small keyframed clips: tracks of local position, rotation (Euler degrees),
// scale, colour or the active flag of the animator's object or a descendant,
// sampled linearly between keys (the active flag steps).
//
// A clip is a data asset (assets/anim/*.anim.json:
//   {"length": 2, "loop": true, "tracks": [{"path": "", "property": "position",
//    "relative": true, "times": [0, 1, 2], "values": [0,0,0, 0,0.2,0, 0,0,0]}]})
// or stored inline on an animator state.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.hpp"
#include "engine/math/Color.hpp"
#include "engine/math/Vector.hpp"

namespace eng {

struct AnimationTrack {
  CG_RECORD(AnimationTrack)
  // Target below the animator's object: "" is the object itself, "a/b" a descendant.
  std::string path;
  // "position", "rotation", "scale" (3 values a key), "color" (4), "active" (1).
  std::string property;
  std::vector<float> times;   // ascending, seconds
  std::vector<float> values;  // times.size() x the property's width
  // Values are offsets from the pose the target had when the animator first
  // played it (added for position and rotation, multiplied for scale).
  bool relative = false;

  static int Width(const std::string& property);  // 0 for an unknown property
  // Why the track cannot play, or empty when it can.
  std::string Problem() const;
  // The value at `t` (clamped to the first and last keys), `Width` floats.
  void Sample(float t, float* out) const;
};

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
