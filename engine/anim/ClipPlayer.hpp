#pragma once
// The one sampling path of the Animator and the Animation component: clips
// bound to the objects under a root, sampled at their own times, blended by
// weight into one pose (positions, scales, colours and weights lerp,
// quaternions slerp, the active flag follows the heavier side) and written
// through the objects' setters. Crossfades are two layers whose weights sum
// to one; with one layer it is plain playback.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/AnimationClip.hpp"
#include "engine/identity/Object.hpp"
#include "engine/reflect/EnumNames.hpp"

namespace eng {

class MeshRenderer;
class Transform;

// How clip time runs past the clip's length. Default: the clip's own `loop`.
enum class WrapMode { Default = 0, Loop = 1, Clamp = 2, PingPong = 3 };

// `t` seconds into `clip` as clip time under `mode`.
float WrapTime(const AnimationClipData& clip, WrapMode mode, float t);
// Whether `t` has run past the end of a clip that does not repeat.
bool PlayedOut(const AnimationClipData& clip, WrapMode mode, float t);

class ClipPlayer {
 public:
  // Binds `clip` under `root` as a new layer (weight 0 until set); problems
  // are logged once here, naming `owner`. Returns the layer's index.
  int AddLayer(const AnimationClipData& clip, Transform& root, const std::string& owner);
  // Keeps only layer `keep` (as layer 0); -1 drops every layer.
  void KeepOnly(int keep);
  int layerCount() const { return static_cast<int>(layers_.size()); }
  const AnimationClipData* clipOf(int layer) const;

  // Samples each layer at its clip time with its weight (in layer order) and
  // writes the blended pose. Targets destroyed since binding are skipped,
  // reported once per layer.
  void Apply(const float* clipTimes, const float* weights);

 private:
  struct Slot {  // one animated property of one target
    Ref<Transform> target;
    Transform* alive;  // target, looked up once an Apply (null: destroyed)
    TrackKind kind;
    int width;
    size_t at;  // into values_
    float weight = 0;
    int layer = -1;  // the last layer that sampled it this Apply
    std::vector<Ref<MeshRenderer>> renderers;  // Weights only
  };
  struct Bound {
    const AnimationTrack* track;
    TrackInterpolation interp;
    int width;
    int slot;
    std::array<float, 3> base;  // the target's first pose (relative tracks)
    size_t cursor;              // SampleKeys' last key span
  };
  struct Layer {
    const AnimationClipData* clip;
    std::vector<Bound> tracks;
    std::string owner;
    bool warned = false;
  };
  int slotFor(Transform& t, TrackKind kind, int width);
  void write(Slot& s, const float* v);
  std::vector<Layer> layers_;
  std::vector<Slot> slots_;
  std::vector<float> values_, scratch_;
  // First pose of each relatively animated target: kept for the player's
  // life, so switching clips never drifts.
  std::vector<std::pair<std::pair<Transform*, TrackKind>, std::array<float, 3>>> bases_;
};

}  // namespace eng

CG_ENUM_NAMES(eng::WrapMode, {"Default", eng::WrapMode::Default}, {"Loop", eng::WrapMode::Loop},
              {"Clamp", eng::WrapMode::Clamp}, {"Once", eng::WrapMode::Clamp}, {"PingPong", eng::WrapMode::PingPong});
