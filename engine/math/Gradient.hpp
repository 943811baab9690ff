#pragma once
// Colour gradients: colour keys and alpha keys along [0, 1], evaluated by
// blending between neighbouring keys (or stepping, in Fixed mode).
// Stored form (scene files, save files):
//   {"mode": 0, "colorKeys": [{"color": [r, g, b, a], "time": t}, ...],
//    "alphaKeys": [{"alpha": a, "time": t}, ...]}
#include <vector>

#include "engine/math/Color.hpp"

namespace eng {

struct GradientColorKey {
  Color color;  // its alpha is not used: alpha comes from the alpha keys
  float time = 0;
  constexpr bool operator==(const GradientColorKey&) const = default;
};

struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
  constexpr bool operator==(const GradientAlphaKey&) const = default;
};

enum class GradientMode {
  Blend = 0,  // linear between neighbouring keys
  Fixed = 1,  // each stretch takes the key that closes it
};

class Gradient {
 public:
  // Opaque white from 0 to 1.
  Gradient();
  Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
           GradientMode mode = GradientMode::Blend);

  GradientMode mode = GradientMode::Blend;

  // Keys in time order (sorted when set; keys of equal time keep their order).
  const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
  void setColorKeys(std::vector<GradientColorKey> keys);
  void setAlphaKeys(std::vector<GradientAlphaKey> keys);
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);

  // The colour at t (clamped to [0, 1]). Before the first key a channel
  // holds that key's value, after the last that key's value; with no keys of
  // a kind the channel is white or opaque.
  Color Evaluate(float t) const;

  bool operator==(const Gradient&) const = default;

 private:
  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace eng
