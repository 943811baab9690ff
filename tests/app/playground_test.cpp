// The 3D playground scene, played in-process without drawing: its physics
// props, magnet, lamp, walker and car do what the scene promises.
#include <gtest/gtest.h>

#include "samples/Playground/PlaygroundDemo.hpp"
#include "engine/assets/Project.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics3d/PhysicsWorld.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"

using namespace eng;

namespace {

// The log capture is a member, so it exists before SetUp runs and the error counts in the tests
// also cover loading the scene.
struct Playground : ::testing::Test {
  Engine e;
  LogCapture log;
  void SetUp() override {
    ASSERT_TRUE(Project::Current().Load(std::string(CG_SOURCE_DIR) + "/assets/project.json"));
    Project::Current().Apply(e);
    InstallSceneFileLoader(e);
    ASSERT_TRUE(e.LoadSceneFileNow("scenes/playground.scene.json", 3));
  }
  // Plays whole ticks of 1/60 s and drops any remainder, so 0.5 gives 30 ticks and 2.5 gives 150,
  // however fast the machine is.
  void Run(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) e.Tick(1.0f / 60);
  }
  int Coins() const {
    int n = 0;
    e.visitObjects(false, [&](SceneObject& o) {
      n += o.layer() == 10 ? 1 : 0;
      return true;
    });
    return n;
  }
};

TEST_F(Playground, PropsFloatCoinsArriveTheLampCyclesAndTheWalkerClimbs) {
  EXPECT_EQ(e.buildList().at(3), "scenes/playground.scene.json");
  SceneObject* crate = e.Find("Floating Crate 0");
  SceneObject* walker = e.Find("Walker");
  Light* lamp = e.Find("Lamp")->GetComponent<Light>();
  ASSERT_TRUE(crate && walker && lamp);
  // Counted before the first tick, so coins that arrive during the first half second also make the
  // later count smaller.
  const int coins = Coins();
  EXPECT_EQ(coins, 10);
  Run(0.5f);
  float crateY = crate->transform().position().y;
  Color c0 = lamp->color;
  Run(2);
  EXPECT_NEAR(crate->transform().position().y, crateY, 0.1f);  // floats
  EXPECT_NE(lamp->color, c0);
  EXPECT_LT(Coins(), coins);  // the near ones arrived
  EXPECT_GT(Coins(), 0);      // the far ones are out of reach
  // The walker went up the steps onto the platform (0.75 high) at some point.
  float highest = 0;
  // The peak is kept over 480 ticks because the walker may have come down again by the last one.
  for (int i = 0; i < 8 * 60; ++i) {
    e.Tick(1.0f / 60);
    highest = std::max(highest, walker->transform().position().y);
  }
  EXPECT_GT(highest, 1.0f + 0.7f);
  EXPECT_EQ(log.count(LogLevel::Error, ""), 0);
}

TEST_F(Playground, TheCarDrivesOnHeldKeysTurnsAndBrakes) {
  SceneObject* car = e.Find("Car");
  ASSERT_TRUE(car);
  auto* rb = car->GetComponent<Rigidbody>();
  auto& in = e.System<InputSystem>();
  Run(1);
  Vector3 start = rb->position();
  // Up stays held through the right turn, so the car steers under power until the key is released
  // before braking.
  in.QueueKeyDown("up");
  Run(2);
  EXPECT_GT(rb->position().z, start.z + 3);
  in.QueueKeyDown("right");
  Run(1.2f);
  in.QueueKeyUp("right");
  EXPECT_GT(rb->position().x, start.x + 0.5f);
  in.QueueKeyUp("up");
  in.QueueKeyDown("space");
  Run(2.5f);
  // The turn has changed the heading, so speed is measured along the car's own forward axis
  // instead of world z. The absolute value also catches rolling backwards.
  EXPECT_LT(std::fabs(Vector3::Dot(rb->velocity(), rb->rotation() * Vector3::forward())), 0.1f);
  // The wheel visuals follow the wheel colliders.
  SceneObject* visual = e.Find("Wheel Visual FL");
  auto* wheel = e.Find("Wheel FL")->GetComponent<WheelCollider>();
  Vector3 p;
  Quaternion q;
  wheel->GetWorldPose(p, q);
  // Only the position is compared; the rotation in q is not checked.
  EXPECT_LT((visual->transform().position() - p).magnitude(), 0.05f);
}

}  // namespace

// The scene places the engine's cart model and a signpost template with
// overrides, out of the golden frames' sight; the model is generated.
TEST_F(Playground, PlacedModelAndTemplateCarryTheirOverrides) {
  SceneObject* cart = e.Find("Parked Cart");
  SceneObject* sign = e.Find("Cart Sign");
  ASSERT_TRUE(cart && sign);
  SceneObject* body = &cart->transform().Find("Body")->gameObject();
  EXPECT_EQ(body->GetComponent<MeshRenderer>()->sharedMaterials()[0]->assetPath(), "materials/playground/car.mat.json");
  EXPECT_EQ(body->GetComponent<MeshRenderer>()->sharedMaterials()[1]->name(), "Glass");
  EXPECT_EQ(sign->transform().Find("Sign")->gameObject().GetComponent<MeshRenderer>()->sharedMaterial()->assetPath(),
            "materials/playground/coin.mat.json");
  EXPECT_NE(sign->transform().Find("Plate"), nullptr);
  EXPECT_NE(e.Find("Wheel FL")->GetComponent<WheelCollider>(), nullptr) << "the car's wheel is found first";
  std::string cmd = std::string("python3 ") + CG_SOURCE_DIR + "/scripts/gen-models.py --check > /dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "run scripts/gen-models.py";
}
