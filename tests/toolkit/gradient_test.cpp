// Colour gradients and the gradient materials built from them.
#include <nlohmann/json.hpp>

#include <vector>

#include "ToolkitFixture.hpp"
#include "engine/math/Gradient.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Image.hpp"
#include "toolkit/Actions/GradientOperations.hpp"
#include "toolkit/Core/SorvelTools.hpp"

namespace {

using namespace toolkit_test;
using SorvelLibrary::Core::SorvelTools;
using eng::Color;
using eng::Gradient;
namespace Actions = SorvelLibrary::Core::Actions;

TEST(Gradient, EvaluatesBlendedOrFixedBetweenKeys) {
  // The colour keys are deliberately out of order, and the alpha keys have times of their own.
  Gradient g({{Color(1, 0, 0), 0.5f}, {Color(0, 0, 1), 1}, {Color(0, 1, 0), 0}}, {{0, 0}, {1, 1}});
  ASSERT_EQ(g.colorKeys().front().time, 0) << "keys are kept in time order";
  // Time 0.25 is halfway between green at 0 and red at 0.5, while alpha runs from 0 to 1 over the
  // whole range and gives 0.25.
  EXPECT_EQ(g.Evaluate(0.25f), Color(0.5f, 0.5f, 0, 0.25f));
  // Times outside 0 to 1 take the nearest end key, for colour and alpha alike.
  EXPECT_EQ(g.Evaluate(-3), Color(0, 1, 0, 0));
  EXPECT_EQ(g.Evaluate(7), Color(0, 0, 1, 1));
  g.mode = eng::GradientMode::Fixed;
  // Fixed mode takes the next key instead of blending: at 0.25 that is the red key at 0.5 and the
  // alpha key at 1.
  EXPECT_EQ(g.Evaluate(0.25f), Color(1, 0, 0, 1));
  EXPECT_EQ(Gradient().Evaluate(0.3f), Color::white());
}

TEST(Gradient, StoredFormRoundTripsAndBadValuesChangeNothing) {
  // The Fixed mode and the single alpha key away from 0 make a lost mode or key visible in the
  // comparison.
  Gradient g({{Color(1, 0, 0), 0}, {Color(0, 0, 1), 1}}, {{0.5f, 0.25f}}, eng::GradientMode::Fixed);
  eng::Json j;
  eng::WriteContext wc;
  eng::Codec<Gradient>::write(g, j, wc);
  Gradient back;
  eng::ReadContext rc;
  eng::Codec<Gradient>::read(back, j, rc);
  EXPECT_EQ(back, g);

  // The cases are a key without a time, a time above 1, an alpha that is not a number, an unknown
  // mode and a document that is not an object.
  for (const char* bad : {R"({"colorKeys": [{"color": [1, 0, 0, 1]}]})",
                          R"({"colorKeys": [{"color": [1, 0, 0, 1], "time": 2}]})",
                          R"({"alphaKeys": [{"alpha": "x", "time": 0}]})", R"({"mode": 5})", R"([1, 2])"}) {
    // Reading into a filled gradient shows that a failed read leaves no partial change behind.
    Gradient kept = g;
    eng::ReadContext ctx;
    EXPECT_THROW(eng::Codec<Gradient>::read(kept, eng::Json::parse(bad), ctx), eng::LoadError) << bad;
    EXPECT_EQ(kept, g) << bad;
  }
}

// The middle key at 0.1 and the alpha of 0.2 differ from what the creator writes, so the tests can
// see that it uses neither.
Gradient ThreeKeys() { return Gradient({{Color::red(), 0}, {Color::green(), 0.1f}, {Color::blue(), 1}}, {{0.2f, 0}}); }

TEST(GradientCreator, FillsEvenAnchorsAndTheFixedAlphaTables) {
  eng::Engine engine;
  eng::Material* m = Actions::GradientCreator(ThreeKeys(), Actions::GradientCreator::GradientType::Linear).ExecuteReturn();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->shaderName(), "Lumra/Sprites/LinearGradient");
  EXPECT_EQ(m->GetColorArray("_Colors"), (std::vector<Color>{Color::red(), Color::green(), Color::blue()}));
  // Anchors are index / (count - 1), so the second of three keys lands on 0.5 and not on its own
  // time of 0.1.
  EXPECT_EQ(m->GetFloatArray("_ColorAnchors"), (std::vector<float>{0, 0.5f, 1}));
  // The alpha table is fixed: the gradient's own alpha of 0.2 does not reach the material.
  EXPECT_EQ(m->GetFloatArray("_Alphas"), (std::vector<float>{1, 1, 1, 1, 1}));
  EXPECT_EQ(m->GetFloatArray("_AlphaAnchors"), (std::vector<float>{0, 0.3f, 0.5f, 0.7f, 1}));
  EXPECT_EQ(m->GetInt("_ColorCount"), 3);
  EXPECT_EQ(m->GetInt("_AlphaCount"), 5);

  // Without a type argument the facade picks the linear shader with alpha.
  EXPECT_EQ(SorvelTools::GradientMaterialCreator(ThreeKeys())->shaderName(), "Lumra/Sprites/LinearAlphaGradient");
  EXPECT_EQ(SorvelTools::GradientMaterialCreator(ThreeKeys(), Actions::GradientCreator::GradientType::RadialAlpha)
                ->shaderName(),
            "Lumra/Sprites/RadialAlphaGradient");
  EXPECT_EQ(Actions::GradientCreator(ThreeKeys(), static_cast<Actions::GradientCreator::GradientType>(7)).shaderName(),
            "");

  Gradient lone({{Color::red(), 0.4f}}, {});
  EXPECT_EQ(SorvelTools::GradientMaterialCreator(lone)->GetFloatArray("_ColorAnchors"), std::vector<float>{0})
      << "a single key gets anchor 0, not 0 / 0";
}

class GradientUI : public ToolkitTest {};

TEST_F(GradientUI, AddsOneKeyPerFrameThenPutsTheMaterialOnItsTarget) {
  eng::SceneObject& o = Make();
  auto* image = o.AddComponent<eng::Image>();
  // The object carries both components, and the material is expected on the Image.
  o.AddComponent<eng::SpriteRenderer>();
  // Four keys make the even anchors 1/3 and 2/3, distinct from the given times 0.3 and 0.6.
  Gradient four({{Color::red(), 0}, {Color::green(), 0.3f}, {Color::blue(), 0.6f}, {Color::black(), 1}}, {});
  int done = 0;
  SorvelTools::GradientImageUI(o.transform(), four, 0, [&] { ++done; });
  // The material must not appear on its target while keys are still being added.
  for (int frame = 1; frame <= 3; ++frame) {
    Frames(1);
    EXPECT_FALSE(image->material) << frame;
  }
  Frames(1);
  EXPECT_EQ(done, 1);
  ASSERT_TRUE(image->material);
  EXPECT_EQ(image->material->GetInt("_ColorCount"), 4);
  EXPECT_EQ(image->material->GetFloatArray("_ColorAnchors"), (std::vector<float>{0, 1.0f / 3, 2.0f / 3, 1}));
}

TEST_F(GradientUI, SpriteRendererFormPutsItsMaterialOnTheRenderer) {
  eng::SceneObject& o = Make();
  auto* sprite = o.AddComponent<eng::SpriteRenderer>();
  // A null callback is accepted here. The delay takes two frames and the three keys one each, so
  // six frames leave one to spare.
  SorvelTools::GradientImageUI(o.transform(), ThreeKeys(), 0.5f, nullptr,
                               Actions::GradientUI::GradientType::RadialAlpha);
  Frames(6);
  ASSERT_NE(sprite->sharedMaterial(), nullptr);
  EXPECT_EQ(sprite->sharedMaterial()->shaderName(), "Lumra/Sprites/RadialAlphaGradient");
}

}  // namespace
