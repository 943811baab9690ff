#include "ColoringFixture.hpp"
#include "engine/runtime/Log.hpp"

using namespace coloring_test;

namespace {
bool Active(eng::SceneObject* o) { return o && o->activeSelf(); }
}  // namespace

// A tap on an EffectScript switches its child 0 off and its child 1 on,
// whatever they were, and touches no other child.
TEST_F(ColoringFixture, EffectScriptTapSwapsItsFirstTwoChildren) {
  struct Case {
    bool child0, child1;
  };
  for (Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::to_string(c.child0) + std::to_string(c.child1));
    Load({.withEffectScript = true, .effectChild0 = c.child0, .effectChild1 = c.child1});
    Run(0.1f);
    for (int tap = 0; tap < 2; ++tap) {
      TapObject("Effect");
      EXPECT_FALSE(Active(&Child("Effect", 0)));
      EXPECT_TRUE(Active(&Child("Effect", 1)));
      EXPECT_TRUE(Active(&Child("Effect", 2)));
    }
  }
}

TEST_F(ColoringFixture, ThreeTapsInPlayOrderRunTheHintsTheEndingAndTheReload) {
  eng::LogCapture log;
  Load();
  Run(0.5f);
  eng::Ref<CameraScript> cam = Cam();
  eng::SceneObject* hint1 = Obj("Hint1");
  eng::SceneObject* hint2 = Obj("Hint2");

  TapObject("Trigger0");
  EXPECT_TRUE(Active(&hint1->transform().GetChild(9)->gameObject()));
  EXPECT_FALSE(Trigger(0)->GetComponent<eng::CircleCollider2D>()->enabled());
  EXPECT_TRUE(Trigger(1)->GetComponent<eng::CircleCollider2D>()->enabled());
  EXPECT_TRUE(MaskOf(0).activeSelf());
  Run(2.9f);
  EXPECT_FLOAT_EQ(hint1->transform().position().y, 800);  // the slide waits 3 s
  Run(1);                                                 // 3.9 s after the tap
  EXPECT_FALSE(Active(hint2));
  EXPECT_FALSE(Active(Obj("Objective2")));
  Run(0.2f);
  EXPECT_TRUE(Active(hint2));
  EXPECT_TRUE(Active(Obj("Objective2")));
  EXPECT_FLOAT_EQ(hint1->transform().position().y, 100);
  EXPECT_EQ(cam->currentUIIndex(), 1);

  Run(1);
  TapObject("Trigger1");
  EXPECT_TRUE(Active(&hint2->transform().GetChild(10)->gameObject()));
  EXPECT_TRUE(Trigger(2)->GetComponent<eng::CircleCollider2D>()->enabled());
  Run(3.9f);
  EXPECT_FALSE(Active(Obj("Hint3")));
  Run(0.2f);
  EXPECT_TRUE(Active(Obj("Hint3")));
  EXPECT_TRUE(Active(Obj("Objective3")));

  // Pan away, so that the win move has somewhere to go.
  input().QueuePointerDown(360, 640);
  e.Tick(kDt);
  input().QueuePointerMove(232, 640);
  e.Tick(kDt);
  input().QueuePointerUp(232, 640);
  e.Tick(kDt);
  EXPECT_NEAR(cam->transform().position().x, 1, 1e-4);

  TapObject("Trigger2");  // the ending starts
  EXPECT_FALSE(Trigger(2)->enabled());
  EXPECT_TRUE(Trigger(2)->GetComponent<eng::CircleCollider2D>()->enabled());
  Run(0.5f);
  TapObject("Trigger2");  // its behaviour is off: the tap reaches nobody
  Run(3.3f);              // 3.9 s after the third tap
  EXPECT_NEAR(cam->transform().position().x, 1, 1e-4);
  Run(0.2f);
  EXPECT_LT(cam->transform().position().x, 1);  // the win move is under way
  EXPECT_FALSE(MaskOf(3).activeSelf());
  Run(1);                               // 5.1 s
  EXPECT_TRUE(MaskOf(3).activeSelf());  // the final reveal
  EXPECT_TRUE(Trigger(3)->GetComponent<eng::CircleCollider2D>()->enabled());
  Run(1);
  EXPECT_EQ(cam->transform().position(), (eng::Vector3{0, 0, -10}));
  EXPECT_EQ(eng::Camera::main()->orthographicSize, 27);
  auto* clouds = Obj("Clouds")->GetComponent<eng::Animator>();
  Run(6.8f);  // 12.9 s
  EXPECT_FALSE(clouds->GetBool("CanClose"));
  Run(0.2f);
  EXPECT_TRUE(clouds->GetBool("CanClose"));
  Run(1.8f);  // 14.9 s
  EXPECT_TRUE(cam);
  EXPECT_EQ(log.count(eng::LogLevel::Info, "Scene loaded"), 1);
  Run(0.2f);
  EXPECT_FALSE(cam);  // the scene was reloaded
  EXPECT_EQ(log.count(eng::LogLevel::Info, "Scene loaded: Coloring (build index 0)"), 2);
  ASSERT_TRUE(Cam());
  EXPECT_EQ(Cam()->currentUIIndex(), 0);
  EXPECT_EQ(Cam()->currentTriggerIndex(), 0);
  EXPECT_EQ(eng::Camera::main()->orthographicSize, 5);
  EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);
}

TEST_F(ColoringFixture, AFourthTapDuringTheEndingStartsASecondEnding) {
  Load();
  Run(0.5f);
  TapObject("Trigger0");
  Run(4.5f);
  TapObject("Trigger1");
  Run(4.5f);
  TapObject("Trigger2");
  Run(6);                 // trigger 3's tap collider came on at 5 s
  TapObject("Trigger3");  // finds the progression still at the ending
  eng::Transform& mask3 = MaskOf(3).transform();
  EXPECT_EQ(mask3.localScale(), (eng::Vector3{0, 0, 0}));
  Run(4.9f);  // the second ending's final reveal comes 5 s after this tap
  EXPECT_EQ(mask3.localScale(), (eng::Vector3{3, 3, 3}));
  Run(0.2f);
  EXPECT_LT(mask3.localScale().x, 1);
  EXPECT_EQ(Cam()->currentUIIndex(), 2);
  Run(4);  // the first ending reloads 15 s after the third tap, ending the second with its scene
  EXPECT_EQ(Cam()->currentUIIndex(), 0);
  EXPECT_FALSE(MaskOf(3).activeSelf());
}
