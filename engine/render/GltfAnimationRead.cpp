// glTF animations read into plain channels, in our axes: translations
// mirrored in z and rotations in x and y, as the nodes are (tangents too:
// the mirror is linear).
#include "engine/assets/SceneFile.hpp"  // before tinygltf: see GltfModel.cpp

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

#include <stdexcept>

#include "engine/reflect/ErrorText.hpp"
#include "engine/render/GltfRead.hpp"

namespace eng {

namespace {
[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error(why); }
}  // namespace

// Channels, keys and values are counted over the whole model, not per animation, since the
// counters live outside both loops. A sampler shared by two channels is read and counted twice,
// because each channel keeps a copy of its own that is mirrored according to its path.
void ReadGltfAnimations(const tinygltf::Model& m, const GltfLimits& lim, GltfModelData& out) {
  size_t channels = 0, keys = 0, values = 0;
  for (size_t ai = 0; ai < m.animations.size(); ++ai) {
    const tinygltf::Animation& a = m.animations[ai];
    GltfModelData::AnimationData ad;
    ad.name = a.name;
    const std::string at = "animations[" + std::to_string(ai) + "]";
    for (size_t ci = 0; ci < a.channels.size(); ++ci) {
      const tinygltf::AnimationChannel& c = a.channels[ci];
      const std::string what = at + ".channels[" + std::to_string(ci) + "]";
      if (c.target_path != "translation" && c.target_path != "rotation" && c.target_path != "scale" &&
          c.target_path != "weights") {
        out.warnings.push_back(what + ": target path " + QuoteForError(c.target_path) + " is not animated; skipped");
        continue;
      }
      // The checks above and here come before the channel counter, so skipped channels do not use
      // up the channel limit.
      if (c.target_node < 0) continue;  // no node: an extension's target, nothing of ours
      if (static_cast<size_t>(c.target_node) >= m.nodes.size()) Fail(what + ": no node " + std::to_string(c.target_node));
      if (c.sampler < 0 || static_cast<size_t>(c.sampler) >= a.samplers.size())
        Fail(what + ": no sampler " + std::to_string(c.sampler));
      if (++channels > lim.maxAnimationChannels)
        Fail(what + ": more than " + std::to_string(lim.maxAnimationChannels) + " animation channels");
      const tinygltf::AnimationSampler& s = a.samplers[static_cast<size_t>(c.sampler)];
      const std::string sw = at + ".samplers[" + std::to_string(c.sampler) + "]";
      if (s.interpolation != "LINEAR" && s.interpolation != "STEP" && s.interpolation != "CUBICSPLINE")
        Fail(sw + ": unknown interpolation " + QuoteForError(s.interpolation));
      GltfModelData::AnimationChannel ch;
      ch.node = c.target_node;
      ch.path = c.target_path;
      ch.interpolation = s.interpolation;
      int comps = 0;
      // The limit passed is what earlier channels left over. With the scalar check below, keys can
      // then grow no further than maxAnimationKeys, so the subtraction cannot wrap round.
      ch.times = GltfAccessorFloats(m, s.input, sw + ".input", lim.maxAnimationKeys - keys, &comps);
      if (comps != 1) Fail(sw + ".input: key times are not scalars");
      if (ch.times.empty()) Fail(sw + ".input: no keys");
      // Equal neighbouring times pass; only a step backwards is refused.
      for (size_t k = 1; k < ch.times.size(); ++k)
        if (ch.times[k] < ch.times[k - 1]) Fail(sw + ".input: key times are not ascending (key " + std::to_string(k) + ")");
      keys += ch.times.size();
      ch.values = GltfAccessorFloats(m, s.output, sw + ".output", lim.maxAnimationValues - values, &comps);
      values += ch.values.size();
      // A cubic spline stores three values a key (in-tangent, value, out-tangent). Five rotation
      // keys thus need 15 groups of 4, or 60 floats, where LINEAR needs 20.
      const size_t groups = ch.times.size() * (s.interpolation == "CUBICSPLINE" ? 3 : 1);
      const int want = ch.path == "rotation" ? 4 : ch.path == "weights" ? 1 : 3;
      if (comps != want)
        Fail(sw + ".output: " + std::to_string(want) + " components a value expected for " + ch.path + ", got " +
             std::to_string(comps));
      if (ch.path == "weights") {
        // Weights are loose scalars, so the number of morph targets follows from the division: 8
        // weights over 4 linear keys give a width of 2. Groups cannot be zero here, as an empty
        // key list was refused above.
        if (ch.values.empty() || ch.values.size() % groups != 0)
          Fail(sw + ".output: " + std::to_string(ch.values.size()) + " weights do not divide among " +
               std::to_string(groups) + " keys");
        ch.width = static_cast<int>(ch.values.size() / groups);
      } else {
        if (ch.values.size() != groups * static_cast<size_t>(want))
          Fail(sw + ".output: " + std::to_string(ch.values.size() / static_cast<size_t>(want)) + " values for " +
               std::to_string(groups) + " keys");
        ch.width = want;
      }
      // Values are packed, so z sits at 2, 5, 8 and so on. Scale and weights keep their signs: a
      // mirror along an axis does not change them.
      if (ch.path == "translation")
        for (size_t i = 2; i < ch.values.size(); i += 3) ch.values[i] = -ch.values[i];
      if (ch.path == "rotation")
        for (size_t i = 0; i < ch.values.size(); i += 4) ch.values[i] = -ch.values[i], ch.values[i + 1] = -ch.values[i + 1];
      ad.channels.push_back(std::move(ch));
    }
    // An animation is added even when its channels were skipped, which keeps its index equal to
    // the one in the file.
    out.animations.push_back(std::move(ad));
  }
}

}  // namespace eng
