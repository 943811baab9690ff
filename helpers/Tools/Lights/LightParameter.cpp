/*
 * Cycles a light's colour, intensity and range through lists of values, blending from one entry to
 * the next. The first frame checks each enabled list, switches off a property that has too few
 * values and loads the first pair of entries. Every later step writes the blend of the current
 * pair to the light, then runs a countdown; when that is used up, the pair moves one entry on and
 * the countdown restarts. The three properties share the light and the selectedIsFirst setting but
 * keep separate lists, periods and positions, so they can run out of step.
 */
#include "helpers/Tools/Lights/LightParameter.hpp"

#include <algorithm>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Time.hpp"
#include "engine/scene/SceneObject.hpp"

namespace SorvelLibrary::Tools::Lights {

// Registers the designer's settings; the countdowns, indices and current pairs are working state
// and stay out.
CG_DEFINE_TYPE(LightParameter, eng::Behaviour, "LightParameter") {
  b.field("selectedIsFirst", &LightParameter::selectedIsFirst, eng::kSerializeField);
  b.field("modifyColor", &LightParameter::modifyColor, eng::kSerializeField);
  b.field("colors", &LightParameter::colors, eng::kSerializeField);
  b.field("timeColor", &LightParameter::timeColor, eng::kSerializeField);
  b.field("modifyIntensity", &LightParameter::modifyIntensity, eng::kSerializeField);
  b.field("intensities", &LightParameter::intensities, eng::kSerializeField);
  b.field("timeIntensity", &LightParameter::timeIntensity, eng::kSerializeField);
  b.field("modifyRange", &LightParameter::modifyRange, eng::kSerializeField);
  b.field("ranges", &LightParameter::ranges, eng::kSerializeField);
  b.field("timeRange", &LightParameter::timeRange, eng::kSerializeField);
}

namespace {
// A = L[i]; B = the next entry (wrapping), and i moves to it.
template <class T>
void Advance(const std::vector<T>& list, int& i, T& a, T& b) {
  // With three entries and i = 0, successive calls give the pairs (0, 1), (1, 2), (2, 0), then (0,
  // 1) again. Each pair starts where the last one ended, so the light does not jump.
  if (list.empty()) return;
  if (i < 0 || i >= static_cast<int>(list.size())) i = 0;  // a designer shortened the list
  a = list[static_cast<size_t>(i)];
  if (i + 1 == static_cast<int>(list.size())) {
    b = list[0];
    i = 0;
  } else {
    b = list[static_cast<size_t>(i + 1)];
    i = i + 1;
  }
}

// Blend factor: what is left of the period. Without a positive period there
// is no blend: the target shows.
float Factor(float count, float period) {
  // The count falls from the period to 0, so 1 shows A and 0 shows B. A period of 2 with 0.5 left
  // gives 0.25, three quarters of the way to B. The negated test also catches a period that is not
  // a number.
  if (!(period > 0)) return 0;
  return std::clamp(count / period, 0.0f, 1.0f);
}

// The name follows an open bracket, so `ending` has to begin with the closing one.
void Report(const std::string& name, const char* ending) { eng::Log::Error("Lampe (" + name + ending); }

// First-frame check of one property; false switches it off.
template <class T>
bool Prepare(std::vector<T>& list, bool selectedIsFirst, const T& current, const std::string& name,
             const char* noValue, const char* oneValue) {
  const size_t n = list.size();
  if (selectedIsFirst) {
    // The light's own value counts as one entry, so a single listed value is enough for a pair. It
    // is inserted into the member list itself, which grows by one.
    if (n >= 1) {
      list.insert(list.begin(), current);
      return true;
    }
    Report(name, oneValue);
    return false;
  }
  if (n >= 2) return true;
  Report(name, n == 1 ? oneValue : noValue);
  return false;
}
}  // namespace

void LightParameter::SetColor() { Advance(colors, colorIndex, colorA, colorB); }
void LightParameter::SetIntensity() { Advance(intensities, intensityIndex, intensityA, intensityB); }
void LightParameter::SetRange() { Advance(ranges, rangeIndex, rangeA, rangeB); }

void LightParameter::OnFirstFrame() {
  lightComponent = GetComponent<eng::Light>();
  const std::string& name = gameObject().name();
  if (modifyColor) {
    countTimeColor = timeColor;
    colorIndex = 0;
    // Taken before Prepare, which may lengthen the list. With selectedIsFirst the light already
    // shows the first entry and needs no write.
    const bool hadList = colors.size() >= 2 && !selectedIsFirst;
    modifyColor = Prepare(colors, selectedIsFirst, lightComponent->color, name, ") : Aucune couleur sélectionnée",
                          ") : Une seule couleur est sélectionnée");
    if (modifyColor) {
      if (hadList) lightComponent->color = colors[0];
      SetColor();
    }
  }
  if (modifyIntensity) {
    countTimeIntensity = timeIntensity;
    const bool hadList = intensities.size() >= 2 && !selectedIsFirst;
    modifyIntensity = Prepare(intensities, selectedIsFirst, lightComponent->intensity, name,
                              ") : Aucune intensité sélectionnée", ") : Une seule intensité est sélectionnée");
    if (modifyIntensity) {
      if (hadList) lightComponent->intensity = intensities[0];
      SetIntensity();
    }
  }
  if (modifyRange) {
    countTimeRange = timeRange;
    const bool hadList = ranges.size() >= 2 && !selectedIsFirst;
    modifyRange = Prepare(ranges, selectedIsFirst, lightComponent->range, name, ") : Aucune range sélectionnée",
                          ") : Une seule range est sélectionnée");
    if (modifyRange) {
      if (hadList) lightComponent->range = ranges[0];
      SetRange();
    }
  }
}

void LightParameter::OnFrame() {
  const float dt = eng::Time::deltaTime();
  if (modifyColor) {
    float t = Factor(countTimeColor, timeColor);
    eng::Light& l = *lightComponent;
    l.color = eng::Color{colorB.r + (colorA.r - colorB.r) * t, colorB.g + (colorA.g - colorB.g) * t,
                         colorB.b + (colorA.b - colorB.b) * t, colorB.a + (colorA.a - colorB.a) * t};
    // The light is written before the countdown moves. With a period of 1 and frames of 0.4 the
    // factors are 1, 0.6, 0.2 and 0, so the target is shown exactly before the pair advances. Time
    // past the end of the period is dropped, not carried into the next blend.
    if (countTimeColor > 0) {
      countTimeColor -= dt;
    } else {
      SetColor();
      countTimeColor = timeColor;
    }
  }
  if (modifyIntensity) {
    float t = Factor(countTimeIntensity, timeIntensity);
    lightComponent->intensity = intensityB + (intensityA - intensityB) * t;
    if (countTimeIntensity > 0) {
      countTimeIntensity -= dt;
    } else {
      SetIntensity();
      countTimeIntensity = timeIntensity;
    }
  }
  if (modifyRange) {
    float t = Factor(countTimeRange, timeRange);
    lightComponent->range = rangeB + (rangeA - rangeB) * t;
    if (countTimeRange > 0) {
      countTimeRange -= dt;
    } else {
      SetRange();
      countTimeRange = timeRange;
    }
  }
}

}  // namespace SorvelLibrary::Tools::Lights
