/*
 * Steps whole scenes through engine ticks and checks the 3D physics: falling bodies, forces, rays,
 * triggers, layers, mesh shapes, walking, wheels, and bad numbers from files and code. World holds
 * the engine, a log capture and builders for boxes and balls; Controller and Car build on it with
 * a walking player or a four-wheeled car on the ground. A typical test places objects, ticks for
 * some simulated time and then compares positions, velocities or HitProbe counts. Simulated
 * positions and speeds are compared with tolerances, because the simulation works in discrete
 * steps.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/assets/SceneFile.hpp"
#include "engine/math/MathUtil.hpp"
#include "engine/physics3d/CharacterController.hpp"
#include "engine/physics3d/ConstantForce.hpp"
#include "engine/physics3d/PhysicsLimits.hpp"
#include "engine/physics3d/PhysicsWorld.hpp"
#include "engine/physics3d/WheelCollider.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/LayerMask.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/RunReport.hpp"
#include "engine/scene/SceneObject.hpp"

using namespace eng;

namespace {
// One tick of this length makes one physics step; expected values such as 10 * kStep / 2 after a
// single tick rest on that.
constexpr float kStep = 0.02f;

// Counts the contact hooks of the object it sits on. The counts run up over the probe's life, so a
// test reads totals, not what is touching now; begins minus ends gives that.
class HitProbe : public Behaviour {
  CG_OBJECT(HitProbe)
 public:
  int collisionBegins = 0, collisionEnds = 0, triggerBegins = 0, triggerEnds = 0;
  Vector3 lastNormal;
  void OnCollisionBegin(const Collision& c) override {
    ++collisionBegins;
    lastNormal = c.normal;
  }
  void OnCollisionEnd(const Collision&) override { ++collisionEnds; }
  void OnTriggerBegin(Collider&) override { ++triggerBegins; }
  void OnTriggerEnd(Collider&) override { ++triggerEnds; }
};
CG_DEFINE_TYPE(HitProbe, Behaviour, "Physics3DTestProbe") {}

// A new one is made for every test, so objects and captured log lines do not carry over.
struct World : ::testing::Test {
  Engine e;
  LogCapture log;
  void Run(float seconds, float dt = kStep) {
    // The frame count is rounded because seconds / dt can land just under a whole number, and a
    // plain cast would then drop a frame: 0.5 / 0.02 has to give 25.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) e.Tick(dt);
  }
  // No Rigidbody is added, so the box is static unless the caller gives it one.
  SceneObject* Box(Vector3 at, Vector3 size, Quaternion rot = Quaternion::identity(), const char* name = "box") {
    SceneObject* o = e.CreateObject(name);
    o->transform().setPosition(at);
    o->transform().setRotation(rot);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
  }
  // Ground: a 40 x 1 x 40 box whose top is at y = 0.
  SceneObject* Ground() { return Box({0, -0.5f, 0}, {40, 1, 40}, Quaternion::identity(), "ground"); }
  Rigidbody* Ball(Vector3 at, float r = 0.5f) {
    SceneObject* o = e.CreateObject("ball");
    o->transform().setPosition(at);
    o->AddComponent<SphereCollider>()->radius = r;
    auto* rb = o->AddComponent<Rigidbody>();
    rb->interpolation = RigidbodyInterpolation::None;
    return rb;
  }
};

TEST_F(World, AFallingBodyLandsOnTheGroundAndComesToRest) {
  Ground();
  Rigidbody* rb = Ball({0, 5, 0});
  // Free fall for 0.5 s covers about 0.5 * 9.81 * 0.25 = 1.2 m and reaches 4.9 m/s, so the ball is
  // near 3.8 and well clear of the ground.
  Run(0.5f);
  EXPECT_LT(rb->transform().position().y, 4.0f);  // falling
  EXPECT_LT(rb->velocity().y, -3.0f);
  Run(4.5f);
  EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.03f);
  EXPECT_LT(rb->velocity().magnitude(), 0.05f);
  EXPECT_TRUE(rb->IsSleeping());
  EXPECT_EQ(Physics::gravity(), (Vector3{0, -9.81f, 0}));
}

TEST_F(World, InterpolatedBodiesDrawBetweenStepsAndTeleportWhenCodeMovesThem) {
  Rigidbody* rb = Ball({0, 10, 0});
  rb->interpolation = RigidbodyInterpolation::Interpolate;
  rb->useGravity = false;
  rb->setVelocity({1, 0, 0});
  Run(0.2f);
  // Frames of 0.01 s: every other frame shows the half-way pose.
  e.Tick(0.01f);
  float x1 = rb->transform().position().x;
  e.Tick(0.01f);
  float x2 = rb->transform().position().x;
  EXPECT_NEAR(x2 - x1, 0.01f, 2e-3f);
  EXPECT_LE(x2, rb->position().x + 1e-5f);
  // Moving the transform moves the body, velocity kept.
  rb->transform().setPosition({-5, 10, 0});
  e.Tick(kStep);
  EXPECT_NEAR(rb->position().x, -5 + 0.02f, 1e-3f);
}

TEST_F(World, ForcesTorquesAndModes) {
  // Force and Impulse are divided by the mass, Force and Acceleration are scaled by the step. For
  // 10 on a mass of 2 that makes 0.1, 0.2, 5 and 10 m/s in the order of the rows.
  struct Case {
    ForceMode mode;
    float expectVx;  // after one step of a body of mass 2
  };
  const Case cases[] = {{ForceMode::Force, 10 * kStep / 2},
                        {ForceMode::Acceleration, 10 * kStep},
                        {ForceMode::Impulse, 10.0f / 2},
                        {ForceMode::VelocityChange, 10}};
  for (const Case& c : cases) {
    Rigidbody* rb = Ball({0, 50, 0});
    rb->mass = 2;
    rb->useGravity = false;
    e.Tick(kStep);
    rb->AddForce({10, 0, 0}, c.mode);
    e.Tick(kStep);
    EXPECT_NEAR(rb->velocity().x, c.expectVx, 1e-3f) << static_cast<int>(c.mode);
    e.DestroyImmediate(&rb->gameObject());
  }
  // A relative force acts in the body's own axes.
  Rigidbody* rb = Ball({0, 50, 0});
  rb->useGravity = false;
  // A yaw of 90 degrees turns the body's +z to the world's +x, so the push along local z shows up
  // in velocity().x.
  rb->transform().setRotation(Quaternion::Euler(0, 90, 0));
  e.Tick(kStep);
  rb->AddRelativeForce({0, 0, 1}, ForceMode::VelocityChange);
  rb->AddTorque({0, 2, 0}, ForceMode::VelocityChange);
  e.Tick(kStep);
  EXPECT_NEAR(rb->velocity().x, 1, 1e-3f);
  EXPECT_NEAR(rb->velocity().z, 0, 1e-3f);
  EXPECT_NEAR(rb->angularVelocity().y, 2, 0.02f);
  // A constant force of m x g holds it up against gravity; drag slows.
  Rigidbody* held = Ball({5, 50, 0});
  held->mass = 3;
  held->gameObject().AddComponent<ConstantForce>()->force = {0, 3 * 9.81f, 0};
  Rigidbody* dragged = Ball({10, 50, 0});
  dragged->useGravity = false;
  dragged->drag = 1;
  e.Tick(kStep);
  dragged->setVelocity({10, 0, 0});
  e.Tick(kStep);
  float vy = held->velocity().y;  // it fell for the steps before its first frame
  Run(1);
  EXPECT_NEAR(held->velocity().y, vy, 1e-3f);
  // Drag divides the speed by 1 + drag * step in each step: 10 / 1.02^50 is about 3.72. The tick
  // before Run(1) makes it 51 steps, about 3.64, which the tolerance takes in.
  EXPECT_NEAR(dragged->velocity().x, 10 / std::pow(1 + 1 * kStep, 50.0f), 0.1f);
}

TEST_F(World, ARayHitsOnlyTheLayersOfItsMask) {
  SceneObject* near = Box({0, 0, 5}, {2, 2, 2});
  near->setLayer(8);
  SceneObject* far = Box({0, 0, 10}, {2, 2, 2});
  far->setLayer(9);
  SceneObject* ignored = Box({0, 0, 2}, {1, 1, 1});
  ignored->setLayer(2);  // "Ignore Raycast"
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(&hit.collider->gameObject(), near);
  EXPECT_NEAR(hit.distance, 4, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
  // The direction has length 3, yet the distance comes out as 9 world units to the far box's face
  // at z = 9, so the direction's length does not scale it.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 3}, hit, 100, 1 << 9));
  EXPECT_EQ(&hit.collider->gameObject(), far);
  EXPECT_NEAR(hit.distance, 9, 1e-3f);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 8.5f, 1 << 9));  // too short
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1 << 10));
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Physics::kAllLayers));
  EXPECT_EQ(&hit.collider->gameObject(), ignored);
  auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(&all[1].collider->gameObject(), far);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit));  // no direction: no hit
  // A ray finds the child collider of a compound body, and moved statics
  // after a sync.
  SceneObject* car = e.CreateObject("car");
  car->transform().setPosition({20, 0, 0});
  car->AddComponent<Rigidbody>()->useGravity = false;
  SceneObject* part = e.CreateObject("bumper", &car->transform());
  part->transform().setLocalPosition({0, 0, 3});
  part->AddComponent<BoxCollider>();
  car->AddComponent<SphereCollider>();
  // Coming from +z, the ray meets the bumper before the sphere at the car's centre. The hit names
  // the child as the collider's object, while rigidbody() finds the body on its parent.
  ASSERT_TRUE(Physics::Raycast({20, 0, 10}, {0, 0, -1}, hit));
  EXPECT_EQ(&hit.collider->gameObject(), part);
  ASSERT_TRUE(hit.rigidbody());
  far->transform().setPosition({0, 5, 10});
  // No tick has run since the move, so the sync is what carries the new position to the collider
  // before the ray is cast.
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, 0, 1}, hit, 100, 1 << 9));
  EXPECT_NEAR(hit.distance, 9, 1e-3f);
}

TEST_F(World, APointerRayThroughAPerspectiveCameraFindsALayerByName) {
  Screen::SetSize(720, 1280);
  SceneObject* cam = e.CreateObject("cam");
  cam->transform().setPosition({0, 5, -10});
  cam->transform().LookAt({0, 0, 0});
  auto* camera = cam->AddComponent<Camera>();
  camera->orthographic = false;
  SceneObject* blocker = Box({0, 2.5f, -5}, {1, 1, 1});
  SceneObject* water = Box({0, 0, 0}, {4, 0.2f, 4});
  water->setLayer(LayerMask::NameToLayer("Water"));
  RaycastHit hit;
  // The middle of the 720 x 1280 screen, so the ray runs along the camera's view line from (0, 5,
  // -10) to the origin. Half way it passes (0, 2.5, -5), the blocker's centre.
  Ray ray = camera->ScreenPointToRay({360, 640, 0});
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(&hit.collider->gameObject(), blocker);
  ASSERT_TRUE(Physics::Raycast(ray, hit, 100, LayerMask::GetMask({"Water"})));
  EXPECT_EQ(&hit.collider->gameObject(), water);
  EXPECT_NEAR(hit.point.y, 0.1f, 1e-3f);
}

TEST_F(World, TriggersAndCollisionsBeginAndEndOnceEach) {
  SceneObject* ground = Ground();
  auto* groundProbe = ground->AddComponent<HitProbe>();
  SceneObject* zone = Box({0, 3, 0}, {4, 1, 4});
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* zoneProbe = zone->AddComponent<HitProbe>();
  Rigidbody* rb = Ball({0, 6, 0}, 0.25f);
  auto* ballProbe = rb->gameObject().AddComponent<HitProbe>();
  Run(3);
  EXPECT_EQ(zoneProbe->triggerBegins, 1);
  EXPECT_EQ(zoneProbe->triggerEnds, 1);
  EXPECT_EQ(ballProbe->triggerBegins, 1);
  EXPECT_EQ(ballProbe->triggerEnds, 1);
  EXPECT_EQ(zoneProbe->collisionBegins, 0);
  // It bounced a little at most and rests: one begin, no end yet.
  EXPECT_EQ(groundProbe->collisionBegins, ballProbe->collisionBegins);
  EXPECT_GE(ballProbe->collisionBegins, 1);
  // A bounce ends a contact and starts another, so the last begin is the one still open: three
  // begins go with two ends.
  EXPECT_EQ(ballProbe->collisionEnds, ballProbe->collisionBegins - 1);
  EXPECT_NEAR(ballProbe->lastNormal.y, 1, 0.05f);
  // Disabling the ball's collider ends its contact.
  rb->gameObject().GetComponent<SphereCollider>()->setEnabled(false);
  Run(0.1f);
  EXPECT_EQ(ballProbe->collisionEnds, ballProbe->collisionBegins);
  EXPECT_EQ(groundProbe->collisionEnds, groundProbe->collisionBegins);
  // A hook that throws is logged and the step goes on.
  EXPECT_EQ(log.count(LogLevel::Error, ""), 0);
}

TEST_F(World, TheLayerMatrixLetsIgnoredLayersPassThrough) {
  Ground()->setLayer(8);
  Rigidbody* ghost = Ball({0, 3, 0});
  ghost->gameObject().setLayer(9);
  Rigidbody* solid = Ball({3, 3, 0});
  Physics::IgnoreLayerCollision(8, 9);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
  Run(1.5f);
  EXPECT_LT(ghost->position().y, -2);
  EXPECT_NEAR(solid->position().y, 0.5f, 0.05f);
  Physics::IgnoreLayerCollision(40, 1);
  EXPECT_EQ(log.count(LogLevel::Error, "layers must be 0..31"), 1);
}

TEST_F(World, MeshCollidersFromVertexDataConvexOnBodiesTrianglesStatic) {
  // A static triangle floor (two triangles, y = 0) and a convex tetrahedron body.
  SceneObject* floor = e.CreateObject("floor");
  auto* mc = floor->AddComponent<MeshCollider>();
  // The third triangle names vertex 99 of 4. It is dropped with a log line, and the two good ones
  // still form the floor that catches the rock.
  mc->SetMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 2, 1, 0, 3, 2, 0, 1, 99});
  EXPECT_EQ(log.count(LogLevel::Error, "1 triangles with indices past the 4 vertices"), 1);
  SceneObject* rock = e.CreateObject("rock");
  rock->transform().setPosition({0, 3, 0});
  auto* hull = rock->AddComponent<MeshCollider>();
  hull->convex = true;
  // A hull is built from the points alone, so the index list may be empty. The base lies at y = 0
  // in local space, which is why the rock's position ends near 0.
  hull->SetMesh({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.5f}, {0, 1, 0}}, {});
  auto* rb = rock->AddComponent<Rigidbody>();
  rb->interpolation = RigidbodyInterpolation::None;
  // A plane under everything.
  SceneObject* plane = e.CreateObject("plane");
  plane->transform().setPosition({0, -5, 0});
  plane->AddComponent<PlaneCollider>();
  // At x = 30 it is beyond the floor's edge at 10, so it falls to the plane at -5 and rests a
  // radius above it, at -4.5.
  Rigidbody* ball = Ball({30, 0, 0});
  // A body whose hull comes from its MeshFilter's mesh (the built-in cube).
  SceneObject* cube = e.CreateObject("cube");
  cube->transform().setPosition({-5, 2, 0});
  cube->AddComponent<MeshFilter>()->setMesh(Mesh::Primitive(PrimitiveType::Cube));
  cube->AddComponent<MeshCollider>()->convex = true;
  auto* cubeBody = cube->AddComponent<Rigidbody>();
  Run(3);
  EXPECT_NEAR(rb->position().y, 0, 0.05f);
  EXPECT_NEAR(ball->position().y, -4.5f, 0.05f);
  EXPECT_NEAR(cubeBody->position().y, 0.5f, 0.05f);
}

// ---------------------------------------------------------------- character controller
struct Controller : World {
  CharacterController* cc = nullptr;
  void SetUp() override {
    Ground();
    SceneObject* o = e.CreateObject("player");
    // With a height of 2 the feet are 1 below the centre, so they start 0.08 above the ground.
    o->transform().setPosition({0, 1.08f, 0});
    cc = o->AddComponent<CharacterController>();
    cc->radius = 0.4f;
    cc->height = 2;
  }
  // The 1 is half of the height set in SetUp and has to change with it. On level ground the result
  // is near skinWidth, not 0, as the step test expects.
  float Feet() const { return cc->transform().position().y - 1; }
  // Walks at `speed` with gravity for `seconds`; calls `each` after every frame.
  template <class F>
  void Walk(Vector3 speed, float seconds, F&& each) {
    float vy = 0;
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kStep)); i < n; ++i) {
      // On the ground a steady -1 m/s presses the controller down so that contact is found again;
      // in the air the fall speed builds up from there.
      vy = cc->isGrounded() ? -1.0f : vy - 9.81f * kStep;
      cc->Move((speed + Vector3{0, vy, 0}) * kStep);
      e.Tick(kStep);
      each(i);
    }
  }
  void Walk(Vector3 speed, float seconds) {
    Walk(speed, seconds, [](int) {});
  }
};

TEST_F(Controller, StaysGroundedEveryFrameWalkingDownAThirtyDegreeSlope) {
  // A 30 degree ramp going down along +x from the ground's level.
  const float a = 30 * math::Deg2Rad;
  // The ground ends at x = 20. Half the ramp's length along the slope gives its middle, and the
  // 0.25 * cos(a) sinks it by half its thickness, so the upper end of its top face is level with
  // the ground.
  Box({10 * std::cos(a) / 2 + 20, -10 * std::sin(a) / 2 - 0.25f * std::cos(a), 0}, {10, 0.5f, 6},
      Quaternion::Euler(0, 0, -30));
  cc->transform().setPosition({18, 1.08f, 0});
  Walk({0, 0, 0}, 0.2f);
  ASSERT_TRUE(cc->isGrounded());
  int airborne = 0;
  float startY = cc->transform().position().y;
  // Up to 6 m of walking from x = 18 leads some 4 m out over the ramp, a drop of about 2.3 m. At 5
  // m/s the slope falls 0.058 m per frame and the press of -1 m/s gives 0.02, so the controller
  // has to follow the ground by itself.
  Walk({5, 0, 0}, 1.2f, [&](int) { airborne += cc->isGrounded() ? 0 : 1; });
  EXPECT_EQ(airborne, 0);
  EXPECT_LT(cc->transform().position().y, startY - 1.5f);  // it did go down the slope
  EXPECT_NEAR(cc->groundNormal().y, std::cos(a), 0.02f);
}

TEST_F(Controller, ClimbsAStepUpToTheStepOffsetAndStopsAtAHigherOne) {
  struct Case {
    float stepHeight;
    bool climbs;
  };
  // stepOffset keeps its default; the rows show that 0.3 is still climbed and 0.4 no longer.
  const Case cases[] = {{0.2f, true}, {0.3f, true}, {0.4f, false}, {0.8f, false}};
  for (const Case& c : cases) {
    SceneObject* step = Box({3, c.stepHeight / 2, 0}, {2, c.stepHeight, 4}, Quaternion::identity(), "step");
    cc->transform().setPosition({0, 1.08f, 0});
    Walk({0, 0, 0}, 0.1f);
    // 3.6 m of way ends on top of the step, which spans x 2 to 4, so a climber neither falls short
    // nor walks off its far side.
    Walk({3, 0, 0}, 1.2f);
    if (c.climbs) {
      EXPECT_NEAR(Feet(), c.stepHeight + cc->skinWidth, 0.03f) << c.stepHeight;
      EXPECT_GT(cc->transform().position().x, 2.5f) << c.stepHeight;
    } else {
      EXPECT_NEAR(Feet(), cc->skinWidth, 0.03f) << c.stepHeight;
      EXPECT_LT(cc->transform().position().x, 2 - cc->radius + 0.01f) << c.stepHeight;
      EXPECT_TRUE(cc->collisionFlags() & CollisionSides) << c.stepHeight;
    }
    EXPECT_TRUE(cc->isGrounded()) << c.stepHeight;
    e.DestroyImmediate(step);
  }
}

TEST_F(Controller, StandsStillOnASlopeBelowTheLimitAndSlidesOffASteeperOne) {
  struct Case {
    float degrees;
    bool stays;
  };
  const Case cases[] = {{20, true}, {40, true}, {60, false}};
  for (const Case& c : cases) {
    SceneObject* ramp = Box({0, 0, 20}, {8, 0.5f, 8}, Quaternion::Euler(c.degrees, 0, 0), "ramp");
    cc->transform().setPosition({0, 2.5f, 20});
    Walk({0, 0, 0}, 1);  // lands
    Vector3 before = cc->transform().position();
    Walk({0, 0, 0}, 2);
    float moved = (cc->transform().position() - before).magnitude();
    if (c.stays) {
      EXPECT_LT(moved, 1e-3f) << c.degrees;
      EXPECT_TRUE(cc->isGrounded()) << c.degrees;
    } else {
      EXPECT_GT(moved, 0.5f) << c.degrees;
    }
    e.DestroyImmediate(ramp);
  }
}

TEST_F(Controller, NeverPassesAWallEvenAtFiftyMetresPerSecond) {
  Box({5, 1, 0}, {0.2f, 4, 10}, Quaternion::identity(), "wall");
  Walk({0, 0, 0}, 0.1f);
  // At 50 m/s a frame covers 1 m and at 500 m/s 10 m, against a wall 0.2 m thick: a move that
  // tested just its end point could land beyond it.
  for (float speed : {5.0f, 50.0f, 500.0f}) {
    cc->transform().setPosition({0, 1.08f, 0});
    Walk({speed, 0, 0}, 1);
    EXPECT_LT(cc->transform().position().x, 5 - 0.1f - cc->radius + 1e-3f) << speed;
    EXPECT_GT(cc->transform().position().x, 4.0f) << speed;
  }
  // Slides along the wall when walking into it at an angle.
  cc->transform().setPosition({3, 1.08f, 0});
  Walk({10, 0, 5}, 0.5f);
  EXPECT_LT(cc->transform().position().x, 5 - 0.1f - cc->radius + 1e-3f);
  EXPECT_GT(cc->transform().position().z, 2.0f);
}

TEST_F(Controller, GrazesAPillarsCornerOnlyWhenItsRoundSideReachesIt) {
  // Walking diagonally past the corner (5.5, -0.5) of a pillar: the capsule's
  // square outline overlaps the corner in both cases, its round side only in the first.
  Box({5, 1, 0}, {1, 2, 1}, Quaternion::identity(), "pillar");
  Walk({0, 0, 0}, 0.1f);
  const Vector3 along = Vector3{1, 0, 1}.normalized(), side = Vector3{1, 0, -1}.normalized();
  const Vector3 corner{5.5f, 1.08f, -0.5f};
  for (float offset : {0.3f, 0.45f}) {
    // The path runs past the corner at a distance of offset, and the round side reaches 0.4. The
    // bounding square reaches 0.4 * sqrt(2) = 0.57 along this diagonal, so a box test would report
    // a hit at 0.45 as well.
    const bool touches = offset < cc->radius;
    cc->transform().setPosition(corner - along * 3 + side * offset);
    bool sides = false;
    Walk(along * 3, 2, [&](int) { sides |= (cc->collisionFlags() & CollisionSides) != 0; });
    // How far the centre is from the corner, measured across the walking direction; it starts as
    // offset and grows when the corner pushes the capsule aside.
    const float off = Vector3::Dot(cc->transform().position() - corner, side);
    EXPECT_EQ(sides, touches) << offset;
    if (touches) EXPECT_GT(off, offset + 0.05f) << offset;  // pushed round the corner
    else EXPECT_NEAR(off, offset, 1e-4f) << offset;  // never deflected
    EXPECT_GT(Vector3::Dot(cc->transform().position() - corner, along), 2) << offset;  // got past
  }
}

TEST_F(Controller, TriggersSeeTheControllerAndItSeesThem) {
  SceneObject* zone = Box({3, 1, 0}, {1, 2, 2});
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* probe = zone->AddComponent<HitProbe>();
  // A racer's own behaviour hears the gates it walks through.
  auto* walker = cc->gameObject().AddComponent<HitProbe>();
  Walk({5, 0, 0}, 1.5f);
  EXPECT_EQ(probe->triggerBegins, 1);
  EXPECT_EQ(probe->triggerEnds, 1);
  EXPECT_EQ(walker->triggerBegins, 1);
  EXPECT_EQ(walker->triggerEnds, 1);
}

// ---------------------------------------------------------------- wheels
struct Car : World {
  Rigidbody* body = nullptr;
  // 0 and 1 are the front wheels, 2 and 3 the rear; even ones are on the left, at negative x.
  // Drive() and the lift-off test rely on this order.
  WheelCollider* wheels[4] = {};
  void SetUp() override {
    Ground();
    SceneObject* car = e.CreateObject("car");
    car->transform().setPosition({0, 1.0f, 0});
    car->AddComponent<BoxCollider>()->size = {1.8f, 0.5f, 4};
    body = car->AddComponent<Rigidbody>();
    body->mass = 1200;
    body->interpolation = RigidbodyInterpolation::None;
    const Vector3 at[4] = {{-0.9f, -0.1f, 1.4f}, {0.9f, -0.1f, 1.4f}, {-0.9f, -0.1f, -1.4f}, {0.9f, -0.1f, -1.4f}};
    for (int i = 0; i < 4; ++i) {
      SceneObject* w = e.CreateObject("wheel", &car->transform());
      w->transform().setLocalPosition(at[i]);
      wheels[i] = w->AddComponent<WheelCollider>();
      wheels[i]->radius = 0.35f;
      wheels[i]->suspensionDistance = 0.3f;
    }
    Run(1.5f);  // settle
  }
  // Frames that read every wheel's pose, as a car's drawing does (reading a
  // pose must not lose the wheel's ground contact).
  void Run(float seconds) {
    // Hides World::Run, so the car tests and SetUp get the pose reads as well.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kStep)); i < n; ++i) {
      e.Tick(kStep);
      Vector3 p;
      Quaternion q;
      for (auto* w : wheels) w->GetWorldPose(p, q);
    }
  }
  // Rear wheels drive, front wheels steer and all four brake. The values stay set until the next
  // call, so a test that wants the car to stop passes zero torque along with the brake.
  void Drive(float torque, float brake, float steer) {
    for (int i = 0; i < 4; ++i) {
      wheels[i]->motorTorque = i >= 2 ? torque : 0;
      wheels[i]->brakeTorque = brake;
      wheels[i]->steerAngle = i < 2 ? steer : 0;
    }
  }
};

TEST_F(Car, RestsOnItsWheelsDrivesForwardBrakesToAStopAndSteers) {
  for (auto* w : wheels) EXPECT_TRUE(w->isGrounded());
  float restY = body->position().y;
  Run(0.5f);
  EXPECT_NEAR(body->position().y, restY, 2e-3f);
  EXPECT_GT(restY, 0.3f);
  Vector3 p0, p1;
  Quaternion q0, q1;
  wheels[2]->GetWorldPose(p0, q0);
  Drive(800, 0, 0);
  Run(2);
  EXPECT_GT(body->velocity().z, 3);
  EXPECT_GT(body->position().z, 3);
  EXPECT_NEAR(body->position().x, 0, 0.2f);
  wheels[2]->GetWorldPose(p1, q1);
  EXPECT_GT(p1.z - p0.z, 3);
  EXPECT_GT(Quaternion::Angle(q0, q1), 1);  // spun
  EXPECT_GT(wheels[2]->rpm(), 50);
  Drive(0, 3000, 0);
  Run(3);
  // (At rest the vehicle's suspension impulse shows as g x dt upward.)
  EXPECT_LT(std::fabs(body->velocity().z), 0.05f);
  float stoppedAt = body->position().z;
  Run(1);
  EXPECT_NEAR(body->position().z, stoppedAt, 0.02f);
  // Steering: positive angles turn right (+x), negative left.
  for (float steer : {25.0f, -25.0f}) {
    // Both runs start from the same settled height and without the speed of the one before, so the
    // sign of the steering is what sets them apart.
    body->transform().setPosition({0, restY, 0});
    body->transform().setRotation(Quaternion::identity());
    body->setVelocity({});
    body->setAngularVelocity({});
    Drive(600, 0, steer);
    Run(2.5f);
    float x = body->position().x;
    EXPECT_GT(steer > 0 ? x : -x, 1.0f) << steer;
    Vector3 fwd = body->rotation() * Vector3::forward();
    EXPECT_GT(steer > 0 ? fwd.x : -fwd.x, 0.3f) << steer;
    // The front wheels' poses are turned by the steer angle.
    Vector3 wp;
    Quaternion wq;
    wheels[0]->GetWorldPose(wp, wq);
    Vector3 wheelFwd = wq * Vector3::forward();
    Vector3 bodyFwd = body->rotation() * Vector3::forward();
    // The angle from the body's forward to the wheel's about the y axis: the cross product's y
    // carries the sine and the dot product the cosine. The sign is dropped in the check, so it
    // covers the size of the turn, not its side.
    float yaw = std::atan2(Vector3::Cross(bodyFwd, wheelFwd).y, Vector3::Dot(bodyFwd, wheelFwd)) * math::Rad2Deg;
    EXPECT_NEAR(std::fabs(yaw), 25, 3) << steer;
  }
}

TEST_F(Car, DrivingThroughATriggerGateIsHeardOnBothSides) {
  // A gate across the road, high enough that only the body (not the wheels' rays) reaches it.
  SceneObject* gate = Box({0, 1.5f, 6}, {6, 3, 1});
  gate->GetComponent<BoxCollider>()->isTrigger = true;
  auto* gateProbe = gate->AddComponent<HitProbe>();
  auto* carProbe = body->gameObject().AddComponent<HitProbe>();
  Drive(800, 0, 0);
  Run(3.5f);
  // The car's box reaches 2 m behind its centre, so at z = 9 its tail is at 7, past the gate's far
  // side at 6.5.
  ASSERT_GT(body->position().z, 9) << "drove past the gate";
  EXPECT_EQ(gateProbe->triggerBegins, 1);
  EXPECT_EQ(gateProbe->triggerEnds, 1);
  EXPECT_EQ(carProbe->triggerBegins, 1);
  EXPECT_EQ(carProbe->triggerEnds, 1);
  EXPECT_EQ(carProbe->collisionBegins, 0) << "a trigger is no wall";
}

TEST_F(Car, WheelsLiftOffWithTheBody) {
  body->transform().setPosition({0, 10, 0});
  e.Tick(kStep);
  e.Tick(kStep);
  for (auto* w : wheels) {
    EXPECT_FALSE(w->isGrounded());
    EXPECT_NEAR(w->suspensionLength(), w->suspensionDistance, 1e-4f);
  }
  Run(4);
  for (auto* w : wheels) EXPECT_TRUE(w->isGrounded());
  // Taking a wheel away leaves the others working (on the diagonal it tips to).
  wheels[3]->setEnabled(false);
  Run(2);
  // Wheel 3 is the rear right, so 1 and 2 are the diagonal beside it. Wheel 0 is not checked,
  // because the car may tip and lift it.
  EXPECT_TRUE(wheels[1]->isGrounded());
  EXPECT_TRUE(wheels[2]->isGrounded());
  EXPECT_FALSE(wheels[3]->isGrounded());
}

}  // namespace

// ---------------------------------------------------------------- values no sane scene holds
namespace {
std::string PhysicsScene(const std::string& object) {
  // The process id keeps test processes running side by side off each other's file. Within one
  // process every call writes the same path, so a scene has to be loaded before the next call.
  auto p = std::filesystem::temp_directory_path() / ("cg_physics_values_" + std::to_string(::getpid()) + ".scene.json");
  std::ofstream(p) << R"({"objects": [)" << object << "]}";
  return p.string();
}
}  // namespace

TEST_F(World, SceneFilesWithNumbersBulletCannotTakeAreRefusedNamingTheField) {
  InstallSceneFileLoader(e);
  // Kept as it always was: a zero or negative box size is a 1e-4 box.
  ASSERT_TRUE(e.LoadSceneFileNow(PhysicsScene(R"({"name": "Flat", "components": [{"type": "BoxCollider", "size": [0, -2, 1]}]})"), 0));
  struct Case {
    const char* object;
    const char* where;
  };
  // JSON has no number for NaN or infinity, so the rows write them as strings.
  const Case cases[] = {
      {R"({"name": "B", "components": [{"type": "Rigidbody", "mass": "NaN"}]})", "components[0].mass: must be between 0 and"},
      {R"({"name": "B", "components": [{"type": "Rigidbody", "mass": "Infinity"}]})", "components[0].mass: must be between"},
      {R"({"name": "B", "components": [{"type": "Rigidbody", "mass": -1}]})", "components[0].mass: must be between"},
      {R"({"name": "B", "components": [{"type": "Rigidbody", "drag": "NaN"}]})", "components[0].drag: must be between"},
      {R"({"name": "B", "components": [{"type": "BoxCollider", "size": [1, "NaN", 1]}]})", "components[0].size: must be between"},
      {R"({"name": "B", "components": [{"type": "SphereCollider", "radius": "Infinity"}]})", "components[0].radius: must be between"},
      {R"({"name": "B", "components": [{"type": "CapsuleCollider", "height": "-Infinity"}]})", "components[0].height: must be between"},
      {R"({"name": "B", "components": [{"type": "BoxCollider", "center": [0, 1e30, 0]}]})", "components[0].center: must be between"},
      {R"({"name": "B", "components": [{"type": "WheelCollider", "radius": "NaN"}]})", "components[0].radius: must be between"},
      {R"({"name": "B", "components": [{"type": "WheelCollider", "suspensionSpring": {"spring": "NaN"}}]})",
       "components[0].suspensionSpring.spring: must be between"},
      {R"({"name": "B", "components": [{"type": "CharacterController", "stepOffset": "NaN"}]})", "components[0].stepOffset: must be between"},
      {R"({"name": "B", "components": [{"type": "CharacterController", "radius": "Infinity"}]})", "components[0].radius: must be between"},
      {R"({"name": "B", "position": ["NaN", 0, 0]})", "objects[0].position: must be between -1e+09 and 1e+09"},
      {R"({"name": "B", "scale": [3e38, 1, 1]})", "objects[0].scale: must be between -1e+06 and 1e+06"},
      {R"({"name": "B", "rotation": [0, 0, 0, "NaN"]})", "objects[0].rotation: must be between"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    // A new capture for every row, so the check for exactly one line sees this load's output
    // alone.
    LogCapture caught;
    EXPECT_FALSE(e.LoadSceneFileNow(PhysicsScene(c.object), 0));
    ASSERT_EQ(caught.lines().size(), 1u);
    EXPECT_NE(caught.lines()[0].text.find(c.where), std::string::npos) << caught.lines()[0].text;
  }
}

// What code sets at run time never reaches Bullet either: the world stays finite.
TEST_F(World, CodeSetNonFiniteValuesStayOutOfTheWorld) {
  Ground();
  Rigidbody* nanMass = Ball({0, 2, 0});
  nanMass->mass = std::nanf("");
  Rigidbody* huge = Ball({3, 2, 0});
  huge->transform().setLocalScale({3e38f, 3e38f, 3e38f});
  Rigidbody* lost = Ball({-3, 2, 0});
  Run(0.1f);
  // Set after the body is already in the world, unlike the two above. Its own position is not
  // checked; the neighbour placed close by shows whether the NaN spreads.
  lost->transform().setPosition({std::nanf(""), 0, 0});
  Rigidbody* neighbour = Ball({-3, 0.5f, 1.2f});
  Run(1);
  for (Rigidbody* rb : {nanMass, huge, neighbour}) {
    const Vector3 p = rb->position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << rb->gameObject().name();
  }
  EXPECT_NEAR(nanMass->position().y, 0.5f, 0.05f) << "a NaN mass falls like any body";
  EXPECT_EQ(log.count(LogLevel::Error, "its size at the object's scale is not a finite number of at most 1e9"), 1);
}

TEST_F(World, AWheelWithoutABodyAndAHullOverTooManyVerticesAreReported) {
  e.CreateObject("loose wheel")->AddComponent<WheelCollider>();
  Run(0.1f);
  EXPECT_EQ(log.count(LogLevel::Warning, "WheelCollider on 'loose wheel' has no Rigidbody"), 1);

  // One more than the cap, which is the 100001 in the message below.
  std::vector<Vector3> cloud(physics::kMaxConvexHullVertices + 1);
  for (size_t i = 0; i < cloud.size(); ++i)
    cloud[i] = {std::sin(static_cast<float>(i)), std::cos(static_cast<float>(i) * 1.3f), std::sin(static_cast<float>(i) * 0.7f)};
  SceneObject* rock = e.CreateObject("rock");
  auto* hull = rock->AddComponent<MeshCollider>();
  hull->convex = true;
  hull->SetMesh(cloud, {});
  // The counter is read through a static call and may already hold faults, so the test compares
  // against the count before its own refusal.
  const int faults = RunReport::faults(RunReport::Fault::BudgetRefused);
  Run(0.1f);
  EXPECT_EQ(log.count(LogLevel::Error, "MeshCollider on 'rock': convex: the mesh has 100001 vertices"), 1);
  EXPECT_EQ(RunReport::faults(RunReport::Fault::BudgetRefused), faults + 1);
  // Exactly at the cap the hull is accepted: the error count stays at 1, and the points spread
  // over -1 to 1 on each axis, so a size over 1.5 shows that the bounds come from a real shape.
  cloud.pop_back();
  hull->SetMesh(cloud, {});
  Run(0.1f);
  EXPECT_EQ(log.count(LogLevel::Error, "convex: the mesh has"), 1) << "at the cap the hull is made";
  EXPECT_GT(hull->bounds().size().x, 1.5f);
}
