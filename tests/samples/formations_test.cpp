// Formations: the box and radial layouts (counts, places, noise), the army
// that keeps one unit per point, and the guide boxes drawn only in preview.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/math/Perlin.hpp"
#include "engine/math/Quaternion.hpp"
#include "engine/render/DebugDraw.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "samples/Formations/ExampleArmy.hpp"
#include "samples/Formations/FormationBase.hpp"
#include "samples/Formations/FormationRenderer.hpp"

namespace {

using eng::Vector3;

// Each call runs a complete walk of the lazy sequence and so reads the formation's fields as they
// are at that moment. Tests change a field and simply call this again.
std::vector<Vector3> Points(FormationBase& f) {
  std::vector<Vector3> v;
  for (const Vector3& p : f.EvaluatePoints()) v.push_back(p);
  return v;
}

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct Formations : ::testing::Test {
  // Declared before the engine, so it is built first and destroyed last, and is there for the
  // engine's whole life.
  eng::LogCapture log;
  eng::Engine e;
  template <class T>
  T* Make() {
    return e.CreateObject("Formation")->AddComponent<T>();
  }
};

TEST_F(Formations, BoxCountsHollowAndEmpty) {
  struct Case {
    int w, d;
    bool hollow;
    // A hollow box drops its inner cells only: 5x5 loses the inner 3x3 and keeps 25 - 9 = 16, 3x3
    // loses one cell, and 2x5 has no inside, so all 10 stay. A zero or negative side yields
    // nothing.
    size_t n;
  } cases[] = {{5, 5, false, 25}, {5, 5, true, 16}, {2, 5, true, 10}, {5, 2, true, 10},
               {1, 1, true, 1},    {3, 3, true, 8},  {0, 5, false, 0}, {-2, 4, false, 0}};
  auto* box = Make<BoxFormation>();
  for (const Case& c : cases) {
    box->_unitWidth = c.w, box->_unitDepth = c.d, box->_hollow = c.hollow;
    EXPECT_EQ(Points(*box).size(), c.n) << c.w << "x" << c.d << (c.hollow ? " hollow" : "");
  }
}

// Sizes no army can hold end each walk at the cap (one error per formation);
// the quotient INT_MIN / -1 is no formation at all.
TEST_F(Formations, HostileSizesStopAtThePointCapWithOneError) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below can't capture. They reach the fixture through
    // the parameter, and kMax and kMin because those are compile-time constants.
    FormationBase* (*make)(Formations&);
    size_t points;
  };
  const size_t cap = static_cast<size_t>(FormationBase::kMaxPoints);
  const Case cases[] = {
      {"box 100000 x 100000", [](Formations& t) -> FormationBase* {
         auto* b = t.Make<BoxFormation>(); b->_unitWidth = 100000, b->_unitDepth = 100000; return b; }, cap},
      {"hollow box INT_MAX x INT_MAX", [](Formations& t) -> FormationBase* {
         auto* b = t.Make<BoxFormation>(); b->_unitWidth = kMax, b->_unitDepth = kMax, b->_hollow = true; return b; }, cap},
      {"radial INT_MAX points in one ring", [](Formations& t) -> FormationBase* {
         auto* r = t.Make<RadialFormation>(); r->_amount = kMax, r->_rings = 1; return r; }, cap},
      {"radial INT_MIN / -1", [](Formations& t) -> FormationBase* {
         // The per-ring count is amount / rings, and here the true quotient, 2^31, doesn't fit in
         // an int. The division mustn't be carried out; the walk has to come back empty.
         auto* r = t.Make<RadialFormation>(); r->_amount = kMin, r->_rings = -1; return r; }, 0},
      {"radial INT_MAX empty rings", [](Formations& t) -> FormationBase* {
         // 1 / INT_MAX is 0 points in each ring, so the result is empty and must not count as
         // reaching the cap.
         auto* r = t.Make<RadialFormation>(); r->_amount = 1, r->_rings = kMax; return r; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    FormationBase* f = c.make(*this);
    EXPECT_EQ(Points(*f).size(), c.points);
    // The second walk hits the cap as well. With the log cleared per case, a count of 1 below
    // shows that the error is raised once per formation, not once per walk.
    EXPECT_EQ(Points(*f).size(), c.points);
    EXPECT_EQ(log.count(eng::LogLevel::Error, "points: only the first"), c.points == cap ? 1 : 0);
  }
}

TEST_F(Formations, BoxPlacesCellsAroundTheMiddleWithOddRowShiftNoiseAndSpread) {
  auto* box = Make<BoxFormation>();
  box->_unitWidth = 2, box->_unitDepth = 3, box->_nthOffset = 0.25f, box->Spread = 2;
  const float n0 = eng::math::PerlinNoise(0, 0);  // _noise 0: every point samples (0, 0)
  std::vector<Vector3> want;
  // Points are compared by index, so these loops must keep the formation's order, x outside and z
  // inside. For x 1, z 1: (1.25, 0, 1) less the middle (1, 0, 1.5) is (0.25, 0, -0.5). The noise
  // is added next, and the spread of 2 then scales both.
  for (int x = 0; x < 2; ++x)
    for (int z = 0; z < 3; ++z)
      want.push_back((Vector3{x + (z % 2 ? 0.25f : 0.0f), 0, float(z)} - Vector3{1, 0, 1.5f} + Vector3{n0, 0, n0}) * 2);
  auto got = Points(*box);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) ExpectNear(got[i], want[i]);
}

TEST_F(Formations, RadialRingsSplitTheAmountAndZeroRingsYieldNothing) {
  auto* r = Make<RadialFormation>();
  EXPECT_EQ(r->Spread, 1);
  r->_amount = 10, r->_rings = 3;
  // Integer division gives 10 / 3 = 3 points per ring, so three rings hold 9 and the remainder is
  // dropped.
  EXPECT_EQ(Points(*r).size(), 9u);
  // Zero rings would be a division by zero if the count were split before this case is caught.
  r->_rings = 0;
  EXPECT_EQ(Points(*r).size(), 0u);
  r->_rings = 1, r->_amount = 0;
  EXPECT_EQ(Points(*r).size(), 0u);
}

TEST_F(Formations, RadialPlacesRingsWithOffsetsGrowthAndOddRingTurn) {
  auto* r = Make<RadialFormation>();
  r->_amount = 8, r->_rings = 2, r->_radius = 2, r->_ringOffset = 3, r->_radiusGrowthMultiplier = 0.5f,
  r->_nthOffset = 0.1f, r->_rotations = 1, r->Spread = 1.5f;
  const float n0 = eng::math::PerlinNoise(0, 0);
  auto got = Points(*r);
  ASSERT_EQ(got.size(), 8u);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 4; ++j) {
      // 8 points over 2 rings are 4 per ring, a quarter turn apart. Ring 1, point 2 lies at angle
      // pi + 0.1 with radius 2 + 3 + 2 * 0.5 = 6, so the growth runs along the ring and not only
      // from ring to ring.
      float a = j * 2 * eng::math::PI / 4 + (i % 2 ? 0.1f : 0.0f);
      float radius = 2 + i * 3 + j * 0.5f;
      ExpectNear(got[i * 4 + j], (Vector3{std::cos(a) * radius, 0, std::sin(a) * radius} + Vector3{n0, 0, n0}) * 1.5f);
    }
}

TEST_F(Formations, NoiseIsAConstantShiftAtZeroAndVariesInAboutZeroToOne) {
  auto* box = Make<BoxFormation>();
  box->_noise = 0;
  const float n0 = eng::math::PerlinNoise(0, 0);
  for (Vector3 p : {Vector3{0, 0, 0}, Vector3{3.7f, 0, -2.2f}, Vector3{-10, 0, 10}}) ExpectNear(box->GetNoise(p), {n0, 0, n0});
  box->_noise = 0.37f;
  // Each bound starts at the opposite end of the range, so the samples have to pull them apart.
  float lo = 1, hi = 0;
  for (int x = -20; x <= 20; ++x)
    for (int z = -20; z <= 20; ++z) {
      Vector3 n = box->GetNoise({x * 0.9f, 0, z * 1.3f});
      EXPECT_EQ(n.x, n.z);
      EXPECT_EQ(n.y, 0);
      lo = std::min(lo, n.x), hi = std::max(hi, n.x);
    }
  // The small margin allows for Perlin noise straying slightly outside 0 to 1.
  EXPECT_GE(lo, -0.05f);
  EXPECT_LE(hi, 1.05f);
  EXPECT_GT(hi - lo, 0.3f);  // it does jitter
}

TEST_F(Formations, SequencesAreLazyAndReadTheFieldsAtEachWalk) {
  auto* box = Make<BoxFormation>();
  box->_unitWidth = 100000, box->_unitDepth = 100000;  // 10^10 cells: only a lazy walk ends
  int n = 0;
  for (const Vector3& p : box->EvaluatePoints()) {
    (void)p;
    if (++n == 3) break;
  }
  EXPECT_EQ(n, 3);
  // The walk above was abandoned after three points. A new one must start over with the new size,
  // 2 x 2.
  box->_unitWidth = 2, box->_unitDepth = 2;
  EXPECT_EQ(Points(*box).size(), 4u);
}

struct Army : Formations {
  eng::SceneObject* soldier = nullptr;
  BoxFormation* box = nullptr;
  ExampleArmy* army = nullptr;
  void SetUp() override {
    soldier = e.CreateObject("Soldier");
    // The template stands far off and turned, so a unit that kept the template's pose would fail
    // the position and rotation checks.
    soldier->transform().setPosition({100, 0, 100});
    soldier->transform().setRotation(eng::Quaternion::Euler(0, 90, 0));
    auto* o = e.CreateObject("Army");
    o->transform().setPosition({10, 0, 5});
    // The army's own turn is there to show that it is ignored: neither the points nor the units
    // may pick up these 45 degrees.
    o->transform().setRotation(eng::Quaternion::Euler(0, 45, 0));
    // The army isn't handed its formation through a field; the two share one object.
    box = o->AddComponent<BoxFormation>();
    box->_unitWidth = 3, box->_unitDepth = 2;
    army = o->AddComponent<ExampleArmy>();
    army->_unitTemplate = soldier;
  }
  // World places for the box's current size: the army's position plus each point, with its
  // rotation left out. Call it again after resizing the box.
  std::vector<Vector3> Targets() {
    std::vector<Vector3> v;
    for (Vector3 p : Points(*box)) v.push_back(Vector3{10, 0, 5} + p);
    return v;
  }
};

TEST_F(Army, SpawnsUnrotatedUnitsUnderUnitParentAtTheirPoints) {
  eng::SceneObject* parent = e.Find("Unit Parent");
  ASSERT_TRUE(parent);  // made on creation, before any frame
  EXPECT_EQ(army->_parent.get(), &parent->transform());
  EXPECT_EQ(parent->transform().parent(), nullptr);
  e.Tick(0.1f);
  auto targets = Targets();
  ASSERT_EQ(army->_spawnedUnits.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    eng::SceneObject* u = army->_spawnedUnits[i].get();
    ASSERT_TRUE(u);
    EXPECT_EQ(u->transform().parent(), &parent->transform());
    // New units stand on their points in the frame that spawns them; they don't walk there from
    // the parent or the template.
    ExpectNear(u->transform().position(), targets[i]);
    EXPECT_NEAR(eng::Quaternion::Angle(u->transform().rotation(), eng::Quaternion::identity()), 0, 1e-3f);
  }
  EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);
}

TEST_F(Army, ResizingDestroysNewestFirstAndAppendsNewUnitsForTheLastPoints) {
  e.Tick(0.1f);
  // These references read as null once their object is destroyed, which lets the test follow units
  // after the army has dropped them.
  std::vector<eng::Ref<eng::SceneObject>> first = army->_spawnedUnits;
  // 2 x 2 leaves 4 points for 6 units, so the two newest, at indices 4 and 5, go and the first
  // four must stay the same objects.
  box->_unitWidth = 2;  // 4 points
  e.Tick(0.1f);
  ASSERT_EQ(army->_spawnedUnits.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(army->_spawnedUnits[i].get(), first[i].get());
  EXPECT_FALSE(first[4]);  // destroyed at the end of that frame
  EXPECT_FALSE(first[5]);
  box->_unitWidth = 3, box->_unitDepth = 3;  // 9 points, the first four now elsewhere
  e.Tick(0.1f);
  ASSERT_EQ(army->_spawnedUnits.size(), 9u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(army->_spawnedUnits[i].get(), first[i].get());
  auto targets = Targets();
  // Only the five new units are sure to be on their points. The four older ones have to walk to
  // theirs at the army's speed.
  for (size_t i = 4; i < 9; ++i) ExpectNear(army->_spawnedUnits[i]->transform().position(), targets[i]);
}

TEST_F(Army, UnitsWalkTowardTheirPointsAtUnitSpeedAndStopThere) {
  e.Tick(0.1f);
  eng::SceneObject* u = army->_spawnedUnits[0].get();
  u->transform().setPosition(Targets()[0] + Vector3{5, 0, 0});
  army->_unitSpeed = 2;
  // Speed 2 for 0.5 seconds covers 1 unit, so the gap of 5 shrinks to 4.
  e.Tick(0.5f);  // at most 1 unit of travel
  ExpectNear(u->transform().position(), Targets()[0] + Vector3{4, 0, 0});
  // Ten more frames allow 10 units of travel for the remaining 4, so a unit that overshot its
  // point would show here.
  for (int i = 0; i < 10; ++i) e.Tick(0.5f);
  ExpectNear(u->transform().position(), Targets()[0]);
}

TEST_F(Army, AMissingFormationOrTemplateIsLoggedAndAUnitDestroyedElsewhereIsSkipped) {
  e.Tick(0.1f);
  // The destroyed unit keeps its slot: the size stays 6, nothing is respawned, and the army must
  // step over the empty reference without an error.
  e.DestroyImmediate(army->_spawnedUnits[2].get());
  e.Tick(0.1f);
  EXPECT_EQ(army->_spawnedUnits.size(), 6u);
  EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);

  e.CreateObject("Bare")->AddComponent<ExampleArmy>();
  e.Tick(0.1f);
  // A lower bound, because the army may report the missing formation again in later frames.
  EXPECT_GE(log.count(eng::LogLevel::Error, "FormationBase"), 1);

  auto* o = e.CreateObject("No Template");
  o->AddComponent<BoxFormation>();
  auto* lost = o->AddComponent<ExampleArmy>();
  e.Tick(0.1f);
  EXPECT_GE(log.count(eng::LogLevel::Error, "SceneObject"), 1);
  EXPECT_TRUE(lost->_spawnedUnits.empty());
}

struct Guides : Formations {};

TEST_F(Guides, BoxesStandOnThePlaneInPreviewAndNeverDuringPlay) {
  auto* o = e.CreateObject("Army");
  o->transform().setPosition({1, 2, 3});
  auto* r = o->AddComponent<RadialFormation>();
  r->_amount = 6;
  auto* g = o->AddComponent<FormationRenderer>();
  g->_unitGizmoSize = {0.5f, 2, 0.5f};
  g->_gizmoColor = {1, 0, 0, 1};
  for (int i = 0; i < 3; ++i) e.Tick(0.016f);
  EXPECT_TRUE(eng::DebugDraw::Shapes().empty());
  e.PreviewFrame();
  std::vector<Vector3> pts = Points(*r);
  const auto& shapes = eng::DebugDraw::Shapes();
  ASSERT_EQ(shapes.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(shapes[i].kind, eng::DebugShape::Kind::Box);
    // The box is centred half its height, 2 / 2 = 1, above the point, so that its base rests on
    // the formation's plane.
    ExpectNear(shapes[i].a, Vector3{1, 2, 3} + pts[i] + Vector3{0, 1, 0});
    ExpectNear(shapes[i].b, {0.5f, 2, 0.5f});
    EXPECT_EQ(shapes[i].color, (eng::Color{1, 0, 0, 1}));
  }
  e.PreviewFrame();  // cleared per preview frame, not piled up
  EXPECT_EQ(eng::DebugDraw::Shapes().size(), 6u);
  // A renderer without a formation draws nothing.
  e.CreateObject("Lone")->AddComponent<FormationRenderer>();
  e.PreviewFrame();
  EXPECT_EQ(eng::DebugDraw::Shapes().size(), 6u);
  EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);
}

}  // namespace
