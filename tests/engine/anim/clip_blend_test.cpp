// Track sampling by interpolation kind (keys exact, mid-key values worked
// out by hand), the new track shapes' checks, and the Animator's typed
// parameters, exit times, state wrap modes and crossfades.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"

using namespace eng;

namespace {

// Checks animation tracks and an Animator built in memory, with no asset files. The sampling tests
// need no engine: they build a track, ask it for problems, then sample it at one time. The
// Animator tests share a fixture with one engine and one root object; they fill in parameters,
// states and transitions, tick the engine in fixed steps, then read the current state or the
// root's transform. Tracks there have an empty path, which drives the object that holds the
// Animator.
AnimationTrack Track(std::string prop, std::vector<float> times, std::vector<float> values, std::string interp = "linear",
                     std::string path = "") {
  AnimationTrack t;
  t.path = std::move(path);
  t.property = std::move(prop);
  t.times = std::move(times);
  t.values = std::move(values);
  t.interpolation = std::move(interp);
  return t;
}

// The parameter stays empty where a transition is gated by conditions or an exit time instead. An
// empty `from` ties it to no single state: the jump below is taken from Run.
AnimatorTransition Go(std::string from, std::string to, std::string parameter = "") {
  AnimatorTransition t;
  t.from = std::move(from);
  t.to = std::move(to);
  t.parameter = std::move(parameter);
  return t;
}

const float kS = std::sin(0.3926991f), kC = std::cos(0.3926991f);  // half of 45 degrees
// Sine and cosine of 45 degrees, so (0, 0, kHalf, kHalf) is a turn of 90 degrees about z, and (0,
// 0, kS, kC) is the 45 degree turn half way to it.
const float kHalf = std::sqrt(0.5f);

// Linear mid: t = 2 is half way from key 1 to key 3, so (2, 4, 6) falls to (1, 2, 3). Shorter arc:
// the second key is the same 90 degree turn with its signs flipped, so its dot with the first is
// negative and the result must still be 45 degrees. Cubic quaternion: with zero tangents the
// middle is the plain average, about (0, 0, 0.354, 0.854) of length 0.924, which scales to (0, 0,
// kS, kC).
TEST(TrackSampling, KeysAreExactAndMidKeysAreTheHandWorkedValues) {
  struct Case {
    const char* name;
    AnimationTrack track;
    float t;
    std::vector<float> expected;
  } cases[] = {
      {"linear at a key", Track("position", {0, 1, 3}, {0, 0, 0, 2, 4, 6, 0, 0, 0}), 1, {2, 4, 6}},
      {"linear mid", Track("position", {0, 1, 3}, {0, 0, 0, 2, 4, 6, 0, 0, 0}), 2, {1, 2, 3}},
      {"step holds", Track("scale", {0, 1}, {1, 1, 1, 5, 5, 5}, "step"), 0.99f, {1, 1, 1}},
      {"step at a key", Track("scale", {0, 1}, {1, 1, 1, 5, 5, 5}, "step"), 1, {5, 5, 5}},
      // 0 -> 1 over 2 s, out-tangent 1/s at the start, in-tangent -1/s at the
      // end, at s = 1/4: h00 = 27/32, h10 = 2 * 9/64, h01 = 5/32, h11 = 2 * -3/64
      // -> 0 + 0.28125 + 0.15625 + 0.09375 = 0.53125.
      {"cubic quarter", Track("position", {0, 2}, {0, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0}, "cubic"), 0.5f,
       {0.53125f, 0, 0}},
      {"cubic at a key", Track("position", {0, 2}, {9, 9, 9, 0, 0, 0, 1, 0, 0, -1, 0, 0, 1, 0, 0, 9, 9, 9}, "cubic"), 2,
       {1, 0, 0}},
      {"quaternion slerp", Track("quaternion", {0, 1}, {0, 0, 0, 1, 0, 0, kHalf, kHalf}), 0.5f, {0, 0, kS, kC}},
      {"quaternion shorter arc", Track("quaternion", {0, 1}, {0, 0, 0, 1, 0, 0, -kHalf, -kHalf}), 0.5f, {0, 0, kS, kC}},
      {"cubic quaternion normalised", Track("quaternion", {0, 1}, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0,  //
                                                                   0, 0, 0, 0, 0, 0, kHalf, kHalf, 0, 0, 0, 0},
                                            "cubic"),
       0.5f, {0, 0, kS, kC}},
      {"weights", Track("weights", {0, 2}, {0, 1, 0, 1, 0, 4}), 1, {0.5f, 0.5f, 2}},
      {"before the first key", Track("color", {1, 2}, {1, 1, 1, 1, 0, 0, 0, 0}), 0, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.track.Problem(), "");
    // Must come before Sample, which gets a bare pointer: the buffer is sized from the expected
    // values, so a wider track would write past its end.
    ASSERT_EQ(c.track.width(), static_cast<int>(c.expected.size()));
    std::vector<float> got(c.expected.size());
    c.track.Sample(c.t, got.data());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-5) << i;
  }
}

// The count wanted is keys times width, times three for cubic: one cubic position key needs 1 * 3
// * 3 = 9. Weights have no fixed width, so only divisibility by the key count can be checked, and
// an empty list is refused as well.
TEST(TrackSampling, NewShapesAreCheckedWithWhatIsWrong) {
  struct Case {
    AnimationTrack track;
    const char* problem;
  } cases[] = {
      {Track("quaternion", {0, 1}, {0, 0, 0, 1}), "expected 8 values for 2 keys of 'quaternion', got 4"},
      {Track("position", {0}, {0, 0, 0}, "cubic"), "expected 9 values for 1 keys of 'position' (in-tangent"},
      {Track("weights", {0, 1}, {1, 2, 3}), "expected a multiple of 2 values for 2 keys of 'weights'"},
      {Track("weights", {0}, {}), "expected a multiple of 1 values"},
      {Track("scale", {0}, {1, 1, 1}, "smooth"), "unknown interpolation 'smooth'"},
  };
  for (const Case& c : cases) EXPECT_NE(c.track.Problem().find(c.problem), std::string::npos) << c.track.Problem();
}

struct AnimatorFlow : ::testing::Test {
  // Members are built in this order, and each one uses the one before it.
  Engine e;
  SceneObject* root = e.CreateObject("Root");
  Animator* anim = root->AddComponent<Animator>();
  // The length is given, not taken from the keys, so a state without tracks still has a duration
  // for exit times to work with.
  static AnimatorState State(std::string name, std::vector<AnimationTrack> tracks, float length = 1, bool loop = true) {
    AnimatorState s;
    s.name = std::move(name);
    s.motion.length = length;
    s.motion.loop = loop;
    s.motion.tracks = std::move(tracks);
    return s;
  }
  // At the default step 50 frames make one second.
  void Run(int frames, float dt = 0.02f) {
    for (int i = 0; i < frames; ++i) e.Tick(dt);
  }
};

TEST_F(AnimatorFlow, FloatAndTriggerConditionsAndTheTriggerIsSpent) {
  anim->parameters = {AnimatorParameter{"speed", false, AnimatorParameterType::Float, 0.5f},
                      AnimatorParameter{"jump", false, AnimatorParameterType::Trigger}};
  anim->states = {State("Idle", {}), State("Run", {}), State("Jump", {})};
  // Both directions compare with 1: the starting 0.5 keeps Idle, 2 goes to Run.
  AnimatorTransition run = Go("Idle", "Run");
  run.conditions = {AnimatorCondition{"speed", AnimatorConditionMode::Greater, true, 1}};
  AnimatorTransition stop = Go("Run", "Idle");
  stop.conditions = {AnimatorCondition{"speed", AnimatorConditionMode::Less, true, 1}};
  AnimatorTransition jump = Go("", "Jump", "jump");
  // No parameter or condition, so the exit time alone lets it go. The clip is 1 s long: 20 frames
  // reach 0.4 s and stay, 26 reach 0.52 s and leave.
  AnimatorTransition land = Go("Jump", "Idle");
  land.hasExitTime = true;
  land.exitTime = 0.5f;
  anim->transitions = {run, stop, jump, land};

  EXPECT_FLOAT_EQ(anim->GetFloat("speed"), 0.5f);
  Run(2);
  EXPECT_EQ(anim->currentState(), "Idle");
  anim->SetFloat("speed", 2);
  Run(1);
  EXPECT_EQ(anim->currentState(), "Run");
  anim->SetTrigger("jump");
  Run(1);
  EXPECT_EQ(anim->currentState(), "Jump");
  EXPECT_FALSE(anim->GetBool("jump")) << "spent by the transition it fired";
  // Lowered before landing, or Idle would go straight on to Run and the last check would fail.
  anim->SetFloat("speed", 0.5f);
  Run(20);  // 0.4 s of a 1 s clip: short of the exit time
  EXPECT_EQ(anim->currentState(), "Jump");
  Run(6);
  EXPECT_EQ(anim->currentState(), "Idle");
  Run(5);
  EXPECT_EQ(anim->currentState(), "Idle");

  LogCapture log;
  anim->SetFloat("jump", 1);
  EXPECT_EQ(log.count(LogLevel::Warning, "parameter 'jump' is not a float"), 1);
}

TEST_F(AnimatorFlow, AStateClampsALoopingClipWhenItSaysSo) {
  AnimatorState s = State("Once", {Track("position", {0, 1}, {0, 0, 0, 4, 0, 0})});
  s.wrapMode = WrapMode::Clamp;
  anim->states = {s};
  Run(75);  // 1.5 s
  EXPECT_FLOAT_EQ(root->transform().localPosition().x, 4);
  // Changed in the list, since the Animator holds its own copy of `s`. Play starts the state over:
  // 1.5 s folds back to 0.5 s, where x is 2. Without the restart the clock would reach 3 s, the
  // far end at x = 4.
  anim->states[0].wrapMode = WrapMode::PingPong;
  anim->Play("Once");
  Run(75);
  EXPECT_NEAR(root->transform().localPosition().x, 2, 1e-3) << "on its way back";
}

TEST_F(AnimatorFlow, TheMidpointOfACrossfadeIsTheEvenBlendOfBothClips) {
  // Position, quaternion and weights held still in each clip, so the blend
  // is all that moves them.
  anim->parameters = {AnimatorParameter{"go", false, AnimatorParameterType::Trigger}};
  anim->states = {State("A", {Track("position", {0}, {0, 0, 0}), Track("quaternion", {0}, {0, 0, 0, 1})}),
                  State("B", {Track("position", {0}, {4, 2, 0}), Track("quaternion", {0}, {0, 0, kHalf, kHalf})})};
  AnimatorTransition go = Go("A", "B", "go");
  go.duration = 0.4f;
  anim->transitions = {go};
  Run(3);
  anim->SetTrigger("go");
  Run(10);  // the fade starts on the first of these frames: 0.2 s of 0.4 s
  EXPECT_TRUE(anim->inTransition());
  EXPECT_NEAR(root->transform().localPosition().x, 2, 1e-4);
  EXPECT_NEAR(root->transform().localPosition().y, 1, 1e-4);
  Quaternion q = root->transform().localRotation();  // half of 90 degrees about z
  EXPECT_NEAR(q.z, kS, 1e-4);
  EXPECT_NEAR(q.w, kC, 1e-4);
  // 21 frames of fade in all, 0.42 s, one past the 0.4 s needed, so rounding in the summed steps
  // can't leave it unfinished.
  Run(11);
  EXPECT_FALSE(anim->inTransition());
  EXPECT_FLOAT_EQ(root->transform().localPosition().x, 4);
}

}  // namespace
