/*
 * Builds curves from key lists and checks the values they give between, on and outside the keys,
 * then sends curves through JSON. A key reads time, value, incoming tangent, outgoing tangent, and
 * a curve keeps its keys sorted by time. The codec tests write a curve and read it back, read keys
 * with missing fields, and feed malformed JSON that must throw LoadError and leave the target as
 * it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/runtime/AnimationCurve.hpp"
#include "engine/runtime/AnimationCurveCodec.hpp"

using namespace eng;

TEST(AnimationCurve, EvaluatesHermiteBetweenKeysAndClampsOutside) {
  AnimationCurve linear = AnimationCurve::Linear(0, 0, 2, 4);
  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  // Keys out of order are sorted; slopes 1 and -1 make a symmetric hump.
  AnimationCurve hump({{2, 0, -1, 0}, {0, 0, 0, 1}, {1, 1, 0, 0}});
  struct Case {
    const AnimationCurve* curve;
    float t, want;
  };
  // At t = 0.25 the ease gives 3t^2 - 2t^3 = 0.1875 - 0.03125 = 0.15625. At t = 0.5 the hump gets
  // 0.5 from the end value 1 and 0.125 from the start slope 1, so 0.625.
  const Case cases[] = {
      {&linear, -1, 0},   {&linear, 0.5f, 1},  {&linear, 1, 2},     {&linear, 2, 4},     {&linear, 9, 4},
      {&ease, 0.5f, 0.5f}, {&ease, 0.25f, 0.15625f}, {&ease, 1.5f, 1},
      {&hump, 0, 0},      {&hump, 1, 1},       {&hump, 0.5f, 0.625f}, {&hump, 1.5f, 0.625f}, {&hump, 3, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.want, 1e-5f) << "t = " << c.t;
  EXPECT_EQ(hump.keys().front().time, 0);
}

TEST(AnimationCurve, EdgeShapes) {
  EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0) << "no keys";
  AnimationCurve one({{1, 7, 0, 0}});
  EXPECT_EQ(one.Evaluate(-5), 7);
  EXPECT_EQ(one.Evaluate(5), 7);
  const float inf = std::numeric_limits<float>::infinity();
  AnimationCurve step({{0, 1, 0, inf}, {1, 3, 0, 0}});
  EXPECT_EQ(step.Evaluate(0.99f), 1) << "an infinite tangent holds the value";
  EXPECT_EQ(step.Evaluate(1), 3);
  AnimationCurve jump({{0, 0, 0, 0}, {1, 1, 0, 0}, {1, 5, 0, 0}, {2, 5, 0, 0}});
  EXPECT_EQ(jump.Evaluate(1), 5) << "at a doubled time the later key wins";
  EXPECT_EQ(jump.Evaluate(std::nanf("")), 0);
  AnimationCurve added;
  added.AddKey(1, 1);
  // The second call adds the earlier key, which sorts to the front, so the result is 0.
  EXPECT_EQ(added.AddKey(0, 0), 0);
  EXPECT_NEAR(added.Evaluate(0.5f), 0.5f, 1e-6f);
}

TEST(AnimationCurveCodec, RoundTripsAndRejectsBadKeysWithoutTouchingTheCurve) {
  const float inf = std::numeric_limits<float>::infinity();
  AnimationCurve c({{0, 0, 0, inf}, {1, 2, 0.5f, 0}});
  WriteContext w;
  Json j;
  Codec<AnimationCurve>::write(c, j, w);
  AnimationCurve back;
  ReadContext r;
  Codec<AnimationCurve>::read(back, j, r);
  EXPECT_EQ(back, c);

  AnimationCurve partial;
  // The keys come out of order and without tangents: reading sorts them and leaves the tangents at
  // 0.
  Codec<AnimationCurve>::read(partial, Json::parse(R"({"keys": [{"time": 1, "value": 3}, {"time": 0, "value": 1}]})"),
                              r);
  ASSERT_EQ(partial.length(), 2);
  EXPECT_EQ(partial.keys()[0], (Keyframe{0, 1, 0, 0}));

  struct Bad {
    const char* json;
    const char* where;
  };
  const Bad bad[] = {
      {R"([1, 2])", "$"},
      {R"({"keys": 3})", "$"},
      {R"({"keys": [{"time": 0, "value": 0}, {"value": 1}]})", "keys[1]"},
      {R"({"keys": [{"time": 0, "value": "x"}]})", "keys[0].value"},
      {R"({"keys": [{"time": "Infinity", "value": 0}]})", "keys[0]"},
  };
  for (const Bad& b : bad) {
    // A fresh copy for each case, so that a change made before the throw shows up in the
    // comparison below.
    AnimationCurve kept = c;
    ReadContext rc;
    try {
      Codec<AnimationCurve>::read(kept, Json::parse(b.json), rc);
      ADD_FAILURE() << "accepted " << b.json;
    } catch (const LoadError& e) {
      EXPECT_EQ(e.path, b.where) << b.json;
    }
    EXPECT_EQ(kept, c) << "a rejected curve leaves the old one whole";
  }
}
