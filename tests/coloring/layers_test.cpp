/*
 * Checks how a grey root becomes two stacked layers: on the first frame it clones itself into a
 * "Color" root, and each root then gives its sprites a material, sorting layer and mask rule.
 * Tests tick once for the grey root and again for the clone, because the clone is set up on its
 * own first frame. Other cases add clones made at load time, the delayed switching off of
 * animators, the "Color2" outline and ColorChanger. Clones repeat the child names of their source,
 * so lookups start from a given root.
 */
#include "ColoringFixture.hpp"

using namespace coloring_test;
using eng::SpriteMaskInteraction;
using eng::SpriteRenderer;

namespace {
// Searches direct children only and returns the first match, inactive ones included. It returns
// null if there is none, and most callers dereference the result at once, so a renamed child in
// the fixture crashes the test rather than failing it.
eng::SceneObject* ChildNamed(eng::SceneObject* root, const std::string& n) {
  for (eng::Transform* c : root->transform().children())
    if (c->gameObject().name() == n) return &c->gameObject();
  return nullptr;
}
}  // namespace

TEST_F(ColoringFixture, TheGreyRootYieldsOneColourCloneSetUpForMasks) {
  Load();
  e.Tick(kDt);  // first frame: the grey root clones and sets itself up
  e.Tick(kDt);  // the clone's first frame
  auto colour = Roots("Color");
  // Stops the test here if the count is wrong, since front() on an empty list is undefined.
  ASSERT_EQ(colour.size(), 1u);
  eng::SceneObject* grey = Obj("Drawing");
  eng::SceneObject* clone = colour.front();
  EXPECT_EQ(clone->name(), "Drawing(Clone)");

  auto* greyA = ChildNamed(grey, "A")->GetComponent<SpriteRenderer>();
  auto* colourA = ChildNamed(clone, "A")->GetComponent<SpriteRenderer>();
  EXPECT_EQ(greyA->sharedMaterial()->shaderName(), "Coloring/GreyFade");
  EXPECT_EQ(greyA->sortingLayerName, "6");
  EXPECT_EQ(greyA->sortingOrder, 0);
  EXPECT_EQ(greyA->maskInteraction, SpriteMaskInteraction::None);
  EXPECT_TRUE(greyA->GetComponent<ObjectScript>());
  EXPECT_EQ(colourA->sharedMaterial()->shaderName(), "Coloring/Color");
  EXPECT_EQ(colourA->sortingLayerName, "5");
  EXPECT_EQ(colourA->sortingOrder, 1);
  EXPECT_EQ(colourA->maskInteraction, SpriteMaskInteraction::VisibleInsideMask);
  EXPECT_EQ(colourA->GetComponents<ObjectScript>().size(), 1u);  // the clone got none from the grey set-up

  // An inactive descendant is left as the designer made it.
  for (eng::SceneObject* root : {grey, clone}) {
    // A null material and no ObjectScript together show that neither root's set-up reached this
    // object.
    auto* hidden = ChildNamed(root, "Hidden");
    EXPECT_EQ(hidden->GetComponent<SpriteRenderer>()->sharedMaterial(), nullptr);
    EXPECT_EQ(hidden->GetComponent<ObjectScript>(), nullptr);
  }
  // The AnimatorFinder leaves effect objects alone.
  EXPECT_TRUE(ChildNamed(clone, "Sparkle")->activeSelf());

  // The designer's circle collider is the trigger; the added one stays plain.
  e.Tick(kDt);
  // Components come back in the order they were added, so index 0 is the designer's collider and
  // index 1 the one from set-up.
  auto circles = ChildNamed(grey, "Round")->GetComponents<eng::CircleCollider2D>();
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_TRUE(circles[0]->isTrigger);
  EXPECT_FLOAT_EQ(circles[0]->radius(), 0.3f);
  EXPECT_FALSE(circles[1]->isTrigger);
  EXPECT_FLOAT_EQ(circles[1]->radius(), 0.25f);  // fitted to the 0.5-unit sprite
}

// Either places a clone at creation, before the first-frame clone; only the
// Creator switches the effects in its clone off.
TEST_F(ColoringFixture, ACreatorOrSecondLayerSetterAddsACloneAtCreation) {
  struct Case {
    const char* who;
    SceneOptions options;
    bool effectOnInItsClone;
  };
  const Case cases[] = {
      {"Creator", {.withCreator = true}, false},
      {"SecondLayerSetter", {.withSecondLayerSetter = true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    Load(c.options);
    // Taken before any tick, so whatever is found was made during loading and not by the grey
    // root's first frame.
    auto atCreation = Roots("Color");
    ASSERT_EQ(atCreation.size(), 1u);
    eng::Ref<eng::SceneObject> early = atCreation.front();
    EXPECT_EQ(early->name(), "Drawing(Clone)");
    // Null in the Creator case, which skips the check there.
    if (auto* setter = e.FindObjectOfType<SecondLayerSetter>()) {
      EXPECT_EQ(setter->secondLayerObjParent.get(), early.get()) << "it keeps its clone";
    }
    e.Tick(kDt);
    e.Tick(kDt);
    auto colour = Roots("Color");
    // Two means one early clone plus one from the grey root's first frame; a clone that cloned
    // itself again would raise the count.
    ASSERT_EQ(colour.size(), 2u) << "the early clone's own AnimatorFinder does not clone again";
    EXPECT_EQ(ChildNamed(early.get(), "Sparkle")->activeSelf(), c.effectOnInItsClone);
    // Index 1 relies on the early clone being listed first.
    EXPECT_TRUE(ChildNamed(colour[1], "Sparkle")->activeSelf());  // the first-frame clone
    EXPECT_TRUE(ChildNamed(Obj("Drawing"), "Sparkle")->activeSelf());
    EXPECT_EQ(ChildNamed(early.get(), "A")->GetComponent<SpriteRenderer>()->sortingLayerName, "5")
        << "set up as a colour layer on its first frame";
  }
}

TEST_F(ColoringFixture, AnimatorsGoOffATenthOfASecondAfterTheFirstFrame) {
  Load();
  auto* anim = ChildNamed(Obj("Drawing"), "Mover")->GetComponent<eng::Animator>();
  e.Tick(kDt);  // first frame at t = 0.02
  // Four more frames reach t = 0.10, just 0.08 s after the first frame, so the animator is still
  // on. The next frame makes it 0.1 s.
  for (int i = 0; i < 4; ++i) e.Tick(kDt);
  EXPECT_TRUE(anim->enabled());
  e.Tick(kDt);  // t = 0.12
  EXPECT_FALSE(anim->enabled());
  // Two more seconds show that nothing switches the animator back on by itself; the explicit
  // AnimateAll call does.
  Run(2);
  EXPECT_FALSE(anim->enabled());
  Obj("Drawing")->GetComponent<AnimatorFinder>()->AnimateAll();
  EXPECT_TRUE(anim->enabled());
}

TEST_F(ColoringFixture, Color2SpritesDrawOutsideMasksAndNeverFade) {
  Load({.withColor2 = true});
  Run(0.1f);
  auto* line = Obj("Line")->GetComponent<SpriteRenderer>();
  EXPECT_EQ(line->maskInteraction, SpriteMaskInteraction::VisibleOutsideMask);
  EXPECT_EQ(line->sortingLayerName, "5");
  // Below the colour clone's order of 1 on the same layer, so the outline sorts beneath the colour
  // sprites.
  EXPECT_EQ(line->sortingOrder, -1);
  EXPECT_EQ(line->GetComponent<ObjectScript>(), nullptr);
  TapObject("Trigger0");  // its mask grows over the line
  Run(3);
  // The line sits at trigger 0's own position, so it would have faded by now if it took part in
  // fading.
  EXPECT_EQ(line->sharedMaterial()->GetFloat("_FadeAmount"), 0);
  EXPECT_EQ(Roots("Color").size(), 1u);  // only the grey root clones
}

TEST_F(ColoringFixture, ColorChangerGivesMaterialsAndHidesStrayParticles) {
  Load();
  auto* grey = e.FindObjectOfType<AnimatorFinder>();
  // Added before the first tick, as are the particle systems below, so they are in place when the
  // first frame's set-up runs.
  auto* changer = grey->gameObject().AddComponent<ColorChanger>();
  auto* greyMat = e.assets().Load<eng::Material>("materials/grey.mat.json");
  auto* colorMat = e.assets().Load<eng::Material>("materials/color.mat.json");
  changer->matGrey = greyMat;
  changer->matColor = colorMat;
  auto* ps = ChildNamed(&grey->gameObject(), "Mover")->AddComponent<eng::ParticleSystem>();
  auto* fx = ChildNamed(&grey->gameObject(), "Sparkle")->AddComponent<eng::ParticleSystem>();
  e.Tick(kDt);
  auto* a = ChildNamed(&grey->gameObject(), "A")->GetComponent<SpriteRenderer>();
  // Set-up without a ColorChanger leaves this sprite at None, so the value shows that the changer
  // acted.
  EXPECT_EQ(a->maskInteraction, SpriteMaskInteraction::VisibleOutsideMask);
  EXPECT_FALSE(ps->gameObject().activeSelf());
  // The stray system is moved far off as well as switched off, while the one on the
  // "Effect"-tagged object stays active.
  EXPECT_EQ(ps->transform().position(), (eng::Vector3{100000, 0, 0}));
  EXPECT_TRUE(fx->gameObject().activeSelf());
}
