/*
 * Runs Magnet and GravityModifier inside a ticking engine with a fixed 0.02 s frame, so each
 * expected position can be computed. The magnet collects its candidates by layer on its first
 * frame, then moves those within its radius a growing share of the way each frame and destroys
 * them on arrival. The gravity modifier writes an upward force into the ConstantForce beside it,
 * and the physics step turns that into motion. Objects therefore have to be complete before the
 * first tick.
 */
#include <gtest/gtest.h>

#include "engine/physics3d/ConstantForce.hpp"
#include "engine/physics3d/PhysicsWorld.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "helpers/Tools/Physics/GravityModifier.hpp"
#include "helpers/Tools/Physics/Magnet.hpp"

using namespace eng;
using SorvelLibrary::Tools::Physics::GravityModifier;
using SorvelLibrary::Tools::Physics::Magnet;

namespace {
constexpr float kFrame = 0.02f;

struct MagnetTest : ::testing::Test {
  Engine e;
  LogCapture log;
  Magnet* magnet = nullptr;
  void SetUp() override {
    SceneObject* m = e.CreateObject("magnet");
    // Layer 3 is outside the mask set below, whose only bit is layer 8, so the magnet does not
    // become its own candidate.
    m->setLayer(3);
    magnet = m->AddComponent<Magnet>();
    magnet->setLayerMask(1 << 8);
    magnet->setEnableMagnet(true);
  }
  SceneObject* Coin(Vector3 at, int layer = 8) {
    SceneObject* c = e.CreateObject("coin");
    c->setLayer(layer);
    c->transform().setPosition(at);
    return c;
  }
};

// The share moved per frame is frame time times speed. At the starting speed 3 that is 0.02 * 3 =
// 0.06, so 4.99 shrinks to about 4.69. Speed then grows by 0.1, which makes the next share 0.062.
// An item that is not pulled keeps speed 3.
TEST_F(MagnetTest, PullsInsideTheRadiusOnlySixPercentFirstThenFaster) {
  // Ref turns false once its object is destroyed, which is how arrivals are detected further down.
  Ref<SceneObject> edge(Coin({5, 0, 0}));       // exactly the radius: left alone
  Ref<SceneObject> inside(Coin({0, 4.99f, 0}));  // just inside: pulled
  Ref<SceneObject> atDestroy(Coin({0, 0, 0.1f}));  // exactly the arrival radius: pulled, not destroyed
  Ref<SceneObject> otherLayer(Coin({1, 0, 0}, 9));
  e.Tick(kFrame);  // first frame: the list is built, and the first pull runs
  ASSERT_EQ(magnet->items().size(), 3u);
  EXPECT_EQ(edge->transform().position(), (Vector3{5, 0, 0}));
  EXPECT_FLOAT_EQ(magnet->items()[0].speed, 3);
  EXPECT_NEAR(inside->transform().position().y, 4.99f * (1 - 0.06f), 1e-5f);
  EXPECT_FLOAT_EQ(magnet->items()[1].speed, 3.1f);
  ASSERT_TRUE(atDestroy);
  // The coin is now at 0.094, under the arrival radius of 0.1, so a later frame can collect it.
  EXPECT_NEAR(atDestroy->transform().position().z, 0.1f * 0.94f, 1e-6f);
  EXPECT_EQ(otherLayer->transform().position(), (Vector3{1, 0, 0}));
  float y1 = inside->transform().position().y;
  e.Tick(kFrame);
  EXPECT_NEAR(inside->transform().position().y, y1 * (1 - kFrame * 3.1f), 1e-5f);
  // Closer than the arrival radius: removed and destroyed at the frame's end.
  e.Tick(kFrame);
  EXPECT_FALSE(atDestroy);
  EXPECT_EQ(magnet->items().size(), 2u);
  // The pull lands exactly on the magnet once frame time x speed reaches 1.
  for (int i = 0; i < 400 && inside; ++i) e.Tick(kFrame);
  EXPECT_FALSE(inside);
  EXPECT_TRUE(edge);
}

TEST_F(MagnetTest, SwitchedOffNothingMovesAndTheOwnLayerMakesTheMagnetACandidate) {
  Ref<SceneObject> coin(Coin({1, 0, 0}));
  // The candidate list is still built on the first frame while the magnet is off. That is why the
  // coin moves once it is switched on, and the later coin does not.
  magnet->setEnableMagnet(false);
  for (int i = 0; i < 10; ++i) e.Tick(kFrame);
  EXPECT_EQ(coin->transform().position(), (Vector3{1, 0, 0}));
  // Objects made later are never candidates.
  Ref<SceneObject> late(Coin({2, 0, 0}));
  magnet->setEnableMagnet(true);
  e.Tick(kFrame);
  EXPECT_EQ(late->transform().position(), (Vector3{2, 0, 0}));
  EXPECT_NE(coin->transform().position(), (Vector3{1, 0, 0}));
  // A magnet whose mask has its own layer is its own candidate at distance 0.
  SceneObject* m2 = e.CreateObject("magnet2");
  // The default mask covers the coins' layer too, but at 50 units away they are far outside the
  // radius of 5, so only the magnet itself is in reach.
  m2->transform().setPosition({50, 0, 0});
  auto* mg = m2->AddComponent<Magnet>();
  mg->setEnableMagnet(true);  // default mask: every layer
  Ref<SceneObject> self(m2);
  e.Tick(kFrame);
  EXPECT_FALSE(self);
}

TEST_F(MagnetTest, ACandidateDestroyedElsewhereIsSkippedAndDropped) {
  Ref<SceneObject> a(Coin({1, 0, 0}));
  Ref<SceneObject> b(Coin({0, 2, 0}));
  e.Tick(kFrame);
  ASSERT_EQ(magnet->items().size(), 2u);
  // Destroys the coin that comes first in the list, so the next pass meets the dead entry before
  // the live one and has to carry on to reach it.
  e.DestroyImmediate(a.get());
  float y = b->transform().position().y;
  e.Tick(kFrame);
  EXPECT_EQ(magnet->items().size(), 1u);
  EXPECT_LT(b->transform().position().y, y);  // the pass went on past it
  EXPECT_EQ(log.count(LogLevel::Error, ""), 0);
}

struct GravityTest : ::testing::Test {
  Engine e;
  LogCapture log;
  // The two settings are written after AddComponent and before any tick, in time for the
  // modifier's first frame. Without withForce the modifier has no ConstantForce to write to.
  SceneObject* Crate(bool floating, float factor, bool withForce = true) {
    SceneObject* c = e.CreateObject("crate");
    c->transform().setPosition({0, 10, 0});
    c->AddComponent<BoxCollider>();
    c->AddComponent<Rigidbody>();
    if (withForce) c->AddComponent<ConstantForce>();
    auto* g = c->AddComponent<GravityModifier>();
    g->isFloating = floating;
    g->gravityFactor = factor;
    return c;
  }
};

// A floating body has its factor of 2 overwritten with 9.81, while the other keeps its own 4 as
// the upward force.
TEST_F(GravityTest, FloatingCancelsGravityOtherwiseTheFactorIsUsed) {
  SceneObject* floater = Crate(true, 2);
  SceneObject* lifted = Crate(false, 4);
  // A quarter turn about z carries the body's local up, (0, 1, 0), to (-1, 0, 0) in the world.
  floater->transform().setRotation(Quaternion::Euler(0, 0, 90));
  e.Tick(kFrame);
  EXPECT_FLOAT_EQ(floater->GetComponent<GravityModifier>()->gravityFactor, 9.81f);
  EXPECT_EQ(floater->GetComponent<ConstantForce>()->relativeForce, (Vector3{0, 9.81f, 0}));
  EXPECT_EQ(lifted->GetComponent<ConstantForce>()->relativeForce, (Vector3{0, 4, 0}));
  // Relative: the force turns with the body (on its side, it pushes along -x).
  auto* rb = floater->GetComponent<Rigidbody>();
  // Clears the motion of the first frame, so the 50 frames below measure one second from rest.
  // Gravity alone would give about -9.8 on y, and the limit of -5 leaves a wide margin.
  rb->setVelocity({});
  rb->setAngularVelocity({});
  for (int i = 0; i < 50; ++i) e.Tick(kFrame);
  EXPECT_LT(rb->velocity().x, -5);
  EXPECT_LT(rb->velocity().y, -5);
}

TEST_F(GravityTest, AnUprightFloatingBodyHoversAndAMissingConstantForceIsLogged) {
  SceneObject* crate = Crate(true, 0);
  SceneObject* bare = Crate(true, 0, false);
  bare->transform().setPosition({5, 10, 0});
  e.Tick(kFrame);
  auto* rb = crate->GetComponent<Rigidbody>();
  // Taken after the first frame as the reference, so any speed gained before the force took hold
  // does not matter; hovering means no further change.
  float vy = rb->velocity().y;
  for (int i = 0; i < 50; ++i) e.Tick(kFrame);
  EXPECT_NEAR(rb->velocity().y, vy, 1e-3f);
  // Both objects are named 'crate', so the count of one shows that only the body without a
  // ConstantForce logs.
  EXPECT_EQ(log.count(LogLevel::Error, "There is no 'ConstantForce' attached to the 'crate' object"), 1);
  EXPECT_LT(bare->GetComponent<Rigidbody>()->velocity().y, -5);
}

}  // namespace
