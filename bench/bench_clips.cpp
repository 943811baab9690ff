// Clip playback for characters: 50 characters of 60 joints, each in a
// crossfade between two clips (position, rotation and scale of every joint,
// 30 keys), stepped through the Animator (sampling, blending, writing the
// transforms, then each joint's local matrix), against a flat loop that
// samples the same clips into the same matrices with no objects in the way.
// The counter is the time per character per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/anim/Animator.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/math/Matrix4x4.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/SceneObject.hpp"

namespace {

constexpr int kCharacters = 50, kJoints = 60, kKeys = 30;

eng::AnimationClipData MakeClip(float phase) {
  eng::AnimationClipData c;
  c.length = 1;
  c.loop = true;
  for (int j = 0; j < kJoints; ++j) {
    const std::string path = j == 0 ? "" : "J" + std::to_string(j);
    eng::AnimationTrack pos, rot, scale;
    pos.path = rot.path = scale.path = path;
    pos.property = "position", rot.property = "quaternion", scale.property = "scale";
    for (int k = 0; k < kKeys; ++k) {
      const float t = static_cast<float>(k) / (kKeys - 1), a = phase + t * 6.2831853f + static_cast<float>(j) * 0.1f;
      pos.times.push_back(t), rot.times.push_back(t), scale.times.push_back(t);
      pos.values.insert(pos.values.end(), {std::sin(a) * 0.1f, 0.5f, std::cos(a) * 0.1f});
      const float h = 0.3f * std::sin(a);
      rot.values.insert(rot.values.end(), {std::sin(h), 0, 0, std::cos(h)});
      scale.values.insert(scale.values.end(), {1, 1 + 0.05f * std::sin(a), 1});
    }
    c.tracks.push_back(pos), c.tracks.push_back(rot), c.tracks.push_back(scale);
  }
  return c;
}

const eng::AnimationClipData& ClipA() {
  static const eng::AnimationClipData c = MakeClip(0);
  return c;
}
const eng::AnimationClipData& ClipB() {
  static const eng::AnimationClipData c = MakeClip(1.3f);
  return c;
}

// Joints under one root, all named J<i> below it (a flat skeleton: Find by one name).
void BM_AnimatorCrossfade(benchmark::State& state) {
  eng::Engine e;
  // Two clip assets every character shares, as placed models share their imported clips.
  auto asset = [&](const eng::AnimationClipData& d, const char* name) {
    auto c = std::make_unique<eng::AnimationClip>();
    c->data = d;
    return e.assets().Add(std::move(c), name);
  };
  eng::AnimationClip* clipA = asset(ClipA(), "bench/a");
  eng::AnimationClip* clipB = asset(ClipB(), "bench/b");
  std::vector<eng::Animator*> animators;
  std::vector<std::vector<eng::Transform*>> joints(kCharacters);
  for (int c = 0; c < kCharacters; ++c) {
    eng::SceneObject* root = e.CreateObject("Character");
    joints[static_cast<size_t>(c)].push_back(&root->transform());
    for (int j = 1; j < kJoints; ++j)
      joints[static_cast<size_t>(c)].push_back(&e.CreateObject("J" + std::to_string(j), &root->transform())->transform());
    auto* a = root->AddComponent<eng::Animator>();
    a->parameters = {eng::AnimatorParameter{"go", false, eng::AnimatorParameterType::Trigger}};
    eng::AnimatorState sa, sb;
    sa.name = "A", sa.clip = clipA;
    sb.name = "B", sb.clip = clipB;
    a->states = {sa, sb};
    eng::AnimatorTransition go;
    go.from = "A", go.to = "B", go.parameter = "go";
    go.duration = 1e9f;  // stays in the fade
    a->transitions = {go};
    a->Step(0.016f);
    a->SetTrigger("go");
    a->Step(0.016f);
    animators.push_back(a);
  }
  std::vector<eng::Matrix4x4> matrices(static_cast<size_t>(kCharacters * kJoints));
  for (auto _ : state) {
    for (int c = 0; c < kCharacters; ++c) {
      animators[static_cast<size_t>(c)]->Step(0.016f);
      const auto& js = joints[static_cast<size_t>(c)];
      for (int j = 0; j < kJoints; ++j) {
        const eng::Transform& t = *js[static_cast<size_t>(j)];
        matrices[static_cast<size_t>(c * kJoints + j)] =
            eng::Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
      }
    }
    benchmark::DoNotOptimize(matrices.data());
  }
  if (!animators[0]->inTransition()) state.SkipWithError("the crossfade ended");
  state.counters["per_character"] =
      benchmark::Counter(kCharacters, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimatorCrossfade)->Unit(benchmark::kMicrosecond);

// The same clips sampled, blended and made into the same matrices in plain arrays.
void BM_FlatCrossfade(benchmark::State& state) {
  const eng::AnimationClipData& a = ClipA();
  const eng::AnimationClipData& b = ClipB();
  std::vector<eng::Matrix4x4> matrices(static_cast<size_t>(kCharacters * kJoints));
  float ta = 0.3f, tb = 0.05f, f = 0.5f;
  std::vector<size_t> cursors(static_cast<size_t>(kCharacters * kJoints * 6));  // as the player keeps them
  for (auto _ : state) {
    ta = std::fmod(ta + 0.016f, 1.0f), tb = std::fmod(tb + 0.016f, 1.0f);
    for (int c = 0; c < kCharacters; ++c)
      for (int j = 0; j < kJoints; ++j) {
        float pa[3], pb[3], ra[4], rb[4], sa[3], sb[3];
        const auto* x = &a.tracks[static_cast<size_t>(j * 3)];
        const auto* y = &b.tracks[static_cast<size_t>(j * 3)];
        size_t* cur = &cursors[static_cast<size_t>((c * kJoints + j) * 6)];
        auto sample = [&](const eng::AnimationTrack& tr, int w, eng::TrackKind k, float t, float* out) {
          eng::SampleKeys(tr.times.data(), tr.times.size(), tr.values.data(), w, eng::TrackInterpolation::Linear, k, t, out,
                          cur++);
        };
        sample(x[0], 3, eng::TrackKind::Position, ta, pa), sample(y[0], 3, eng::TrackKind::Position, tb, pb);
        sample(x[1], 4, eng::TrackKind::Quaternion, ta, ra), sample(y[1], 4, eng::TrackKind::Quaternion, tb, rb);
        sample(x[2], 3, eng::TrackKind::Scale, ta, sa), sample(y[2], 3, eng::TrackKind::Scale, tb, sb);
        eng::Vector3 p{pa[0] + (pb[0] - pa[0]) * f, pa[1] + (pb[1] - pa[1]) * f, pa[2] + (pb[2] - pa[2]) * f};
        eng::Vector3 s{sa[0] + (sb[0] - sa[0]) * f, sa[1] + (sb[1] - sa[1]) * f, sa[2] + (sb[2] - sa[2]) * f};
        float q[4];
        eng::SlerpQuaternions(ra, rb, f, q);
        eng::Quaternion r{q[0], q[1], q[2], q[3]};
        matrices[static_cast<size_t>(c * kJoints + j)] = eng::Matrix4x4::TRS(p, r, s);
      }
    benchmark::DoNotOptimize(matrices.data());
  }
  state.counters["per_character"] =
      benchmark::Counter(kCharacters, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FlatCrossfade)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
