/*
 * Ticks an engine with a LightParameter beside a Light and compares colour, intensity and range
 * with values worked out by hand. Each property has its own list, period and counter. The share of
 * the period still left is the weight of the current entry in the blend with the next; when the
 * counter runs out the next entry shows and the pair moves on, wrapping at the end of the list.
 * The first tick also checks the lists and may put the light's own value in front, so the initial
 * lists are set before it.
 */
#include <gtest/gtest.h>

#include "engine/render/Light.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "helpers/Tools/Lights/LightParameter.hpp"

using namespace eng;
using SorvelLibrary::Tools::Lights::LightParameter;

namespace {
const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1};

struct Lamp : ::testing::Test {
  Engine e;
  LogCapture log;
  Light* light = nullptr;
  LightParameter* lp = nullptr;
  void SetUp() override {
    SceneObject* o = e.CreateObject("Lamp1");
    light = o->AddComponent<Light>();
    lp = o->AddComponent<LightParameter>();
  }
  // Alpha is not compared, so the expected colours may leave it out.
  void ExpectColor(Color c, float tol = 1e-4f) {
    EXPECT_NEAR(light->color.r, c.r, tol);
    EXPECT_NEAR(light->color.g, c.g, tol);
    EXPECT_NEAR(light->color.b, c.b, tol);
  }
};

TEST_F(Lamp, ColoursCycleRedToBlueAndBackOverTheirPeriod) {
  lp->SetColors({kRed, kBlue}, 2);
  e.Tick(0.5f);  // first frame: red, then the first blend step at t = 1 (still red)
  ExpectColor(kRed);
  e.Tick(0.5f);
  // The first frame left 1.5 of the 2 seconds, so red weighs 1.5 / 2 = 0.75 and blue the rest.
  ExpectColor({0.75f, 0, 0.25f});
  e.Tick(0.5f);
  e.Tick(0.5f);
  ExpectColor({0.25f, 0, 0.75f});
  e.Tick(0.5f);  // counter ran out: blue shows, the next pair is (blue, red)
  ExpectColor(kBlue);
  e.Tick(0.5f);
  ExpectColor(kBlue);
  e.Tick(0.5f);
  ExpectColor({0.25f, 0, 0.75f});
}

// The light's own green goes in front of the two given colours, so the cycle has three entries and
// the last one, blue, blends back to green.
TEST_F(Lamp, SelectedIsFirstStartsFromTheLightsOwnColour) {
  light->color = kGreen;
  lp->setSelectedIsFirst(true);
  lp->SetColors({kRed, kBlue}, 1);
  e.Tick(0.5f);
  ASSERT_EQ(lp->colorList().size(), 3u);
  EXPECT_EQ(lp->colorList()[0], kGreen);
  ExpectColor(kGreen);
  e.Tick(0.5f);
  ExpectColor({0.5f, 0.5f, 0});
  e.Tick(0.5f);
  ExpectColor(kRed);  // green -> red done
  e.Tick(0.5f);
  e.Tick(0.5f);
  e.Tick(0.5f);
  ExpectColor(kBlue);  // red -> blue done
  e.Tick(0.5f);
  e.Tick(0.5f);
  ExpectColor({0, 0.5f, 0.5f});  // blue -> green
}

// With selectedIsFirst the light's own value counts as one entry. An empty list then gives the
// "only one" message, and a list of one is enough to animate.
TEST_F(Lamp, EachBadListLogsItsLineAndOnlyThatPropertyStops) {
  struct Case {
    bool selectedIsFirst;
    int colours, intensities, ranges;
    const char* line;
  };
  const Case cases[] = {
      {false, 0, 2, 2, "Lampe (Lamp1) : Aucune couleur sélectionnée"},
      {false, 1, 2, 2, "Lampe (Lamp1) : Une seule couleur est sélectionnée"},
      {true, 0, 1, 1, "Lampe (Lamp1) : Une seule couleur est sélectionnée"},
      {false, 2, 0, 2, "Lampe (Lamp1) : Aucune intensité sélectionnée"},
      {false, 2, 1, 2, "Lampe (Lamp1) : Une seule intensité est sélectionnée"},
      {true, 1, 0, 1, "Lampe (Lamp1) : Une seule intensité est sélectionnée"},
      {false, 2, 2, 0, "Lampe (Lamp1) : Aucune range sélectionnée"},
      {false, 2, 2, 1, "Lampe (Lamp1) : Une seule range est sélectionnée"},
      {true, 1, 1, 0, "Lampe (Lamp1) : Une seule range est sélectionnée"},
  };
  for (const Case& c : cases) {
    SceneObject* o = e.CreateObject("Lamp1");
    auto* l = o->AddComponent<Light>();
    l->intensity = 7;
    l->range = 3;
    auto* p = o->AddComponent<LightParameter>();
    p->setSelectedIsFirst(c.selectedIsFirst);
    p->SetColors(std::vector<Color>(static_cast<size_t>(c.colours), kRed), 1);
    p->SetIntensities(std::vector<float>(static_cast<size_t>(c.intensities), 2.0f), 1);
    p->SetRanges(std::vector<float>(static_cast<size_t>(c.ranges), 5.0f), 1);
    // Clears earlier lines so that the single line expected below belongs to this case's first
    // frame.
    log.clear();
    e.Tick(0.1f);
    ASSERT_EQ(log.lines().size(), 1u) << c.line;
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text, c.line);
    // A working list shows its first entry on the first frame: the given 2, or the light's own 7
    // when that was put in front.
    bool intensityBad = c.selectedIsFirst ? c.intensities == 0 : c.intensities < 2;
    EXPECT_EQ(p->intensityAnimated(), !intensityBad) << c.line;
    if (intensityBad) EXPECT_EQ(l->intensity, 7) << c.line;  // never touched
    else EXPECT_EQ(l->intensity, c.selectedIsFirst ? 7 : 2) << c.line;
    e.DestroyImmediate(o);
  }
}

// The long frame still blends with the 0.9 left before it, 0.9 * 1 + 0.1 * 2 = 1.1, and only the
// next frame moves on, by one entry. With period 0 the range takes the next entry each frame: 20,
// 30, then round to 10.
TEST_F(Lamp, ALongFrameShowsTheTargetAndAdvancesOnceAndZeroPeriodsStepEveryFrame) {
  lp->SetIntensities({1, 2, 3}, 1);
  lp->SetRanges({10, 20, 30}, 0);
  e.Tick(0.1f);
  EXPECT_FLOAT_EQ(light->intensity, 1);
  EXPECT_FLOAT_EQ(light->range, 20);  // no blend: the target shows
  e.Tick(5);                          // much longer than the period
  EXPECT_NEAR(light->intensity, 1.1f, 1e-5f);  // blended from the counter before the frame
  EXPECT_FLOAT_EQ(light->range, 30);
  e.Tick(0.1f);
  EXPECT_FLOAT_EQ(light->intensity, 2);  // the counter ran out: B, and one advance
  EXPECT_FLOAT_EQ(light->range, 10);
  e.Tick(0.5f);
  EXPECT_FLOAT_EQ(light->intensity, 2);  // from 2 toward 3, nothing skipped
  e.Tick(0.5f);
  EXPECT_NEAR(light->intensity, 2.5f, 1e-5f);
  lp->SetRanges({10, 20}, -1);  // negative periods behave like zero
  e.Tick(0.1f);
  EXPECT_TRUE(std::isfinite(light->range));
}

}  // namespace
