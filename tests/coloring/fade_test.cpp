#include "ColoringFixture.hpp"

using namespace coloring_test;
using eng::SpriteRenderer;

namespace {
float Fade(SpriteRenderer* sr) { return sr->sharedMaterial() ? sr->sharedMaterial()->GetFloat("_FadeAmount") : -1; }
SpriteRenderer* In(eng::SceneObject* root, const char* name) {
  return root->transform().Find(name)->gameObject().GetComponent<SpriteRenderer>();
}
}  // namespace

TEST_F(ColoringFixture, GreySpritesFadeUnderTheGrowingMaskAndColourSpritesNever) {
  Load();
  Run(0.1f);
  eng::SceneObject* grey = Obj("Drawing");
  eng::SceneObject* colour = Roots("Color").front();
  SpriteRenderer* greyA = In(grey, "A");
  SpriteRenderer* colourA = In(colour, "A");
  SpriteRenderer* greyB = In(grey, "B");
  eng::Material* sharedGrey = greyA->sharedMaterial();
  eng::Material* sharedColour = colourA->sharedMaterial();

  TapObject("Trigger0");  // the mask grows over A (same place); B is 4 units away
  Run(1);
  float mid = Fade(greyA);
  EXPECT_GT(mid, 0.1f);
  EXPECT_LT(mid, 0.9f);
  EXPECT_NE(greyA->sharedMaterial(), sharedGrey);  // its own instance
  Run(1.2f);
  EXPECT_EQ(Fade(greyA), 1);
  EXPECT_EQ(sharedGrey->GetFloat("_FadeAmount"), 0);
  EXPECT_EQ(greyB->sharedMaterial(), sharedGrey);  // untouched
  EXPECT_EQ(colourA->sharedMaterial(), sharedColour);
  EXPECT_EQ(Fade(colourA), 0);

  // The circle effect faded in with the mask.
  SpriteRenderer* circle = Trigger(0)->transform().GetChild(1)->gameObject().GetComponent<SpriteRenderer>();
  EXPECT_TRUE(circle->gameObject().activeSelf());
  EXPECT_EQ(Fade(circle), 1);
  EXPECT_EQ(MaskOf(0).transform().localScale(), (eng::Vector3{3, 3, 3}));

  // The mask leaves A: fade out over one second.
  greyA->transform().setPosition({1, 8, 0});
  Run(0.1f);
  EXPECT_GT(Fade(greyA), 0.9f);
  Run(1);
  EXPECT_EQ(Fade(greyA), 0);
}

TEST_F(ColoringFixture, AShortOverlapEndsFadedInBecauseTheFadeInEndsLast) {
  Load();
  Run(0.1f);
  TapObject("Trigger2");  // a tap collider that is off: nothing happens
  Run(1.2f);
  EXPECT_FALSE(MaskOf(2).activeSelf());
  SpriteRenderer* greyB = In(Obj("Drawing"), "B");  // under trigger 2
  Trigger(2)->DoTheColoring();
  Run(0.4f);
  EXPECT_GT(Fade(greyB), 0);
  greyB->transform().setPosition({1, -8, 0});  // leaves half a second after the mask reached it
  Run(1.1f);
  EXPECT_LT(Fade(greyB), 1);
  Run(1);
  EXPECT_EQ(Fade(greyB), 1);
  // A second reveal over an already faded sprite starts it again from 0.
  greyB->transform().setPosition({1, -2, 0});
  Trigger(2)->DoTheColoring();
  Run(0.1f);
  EXPECT_LT(Fade(greyB), 0.2f);
}

TEST_F(ColoringFixture, ARevealWithZeroDurationIsCompleteAtTheNextTweenUpdate) {
  Load();
  Run(0.1f);
  Trigger(1)->duration = 0;
  Trigger(1)->DoTheColoring();
  EXPECT_EQ(MaskOf(1).transform().localScale(), (eng::Vector3{0, 0, 0}));
  e.Tick(kDt);
  EXPECT_EQ(MaskOf(1).transform().localScale(), (eng::Vector3{3, 3, 3}));
  EXPECT_EQ(Fade(Trigger(1)->transform().GetChild(1)->gameObject().GetComponent<SpriteRenderer>()), 1);
}
