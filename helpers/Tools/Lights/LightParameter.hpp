#pragma once
// Animates a light's colour, intensity and range, each cycling through its
// own list of values with a linear blend of a fixed period from one to the
// next. With selectedIsFirst each animated property starts from the light's
// own value. A list too short to blend is reported once (in French, the
// studio library's language) and that property is left alone.
//
// A period of 0 or less (or not a number) has no blend: the property steps to
// its next value every frame.
#include <string>
#include <vector>

#include "engine/math/Color.hpp"
#include "engine/render/Light.hpp"
#include "engine/scene/Behaviour.hpp"

namespace SorvelLibrary::Tools::Lights {

class LightParameter : public eng::Behaviour {
  CG_OBJECT(LightParameter)
 public:
  void OnFirstFrame() override;
  void OnFrame() override;

  // Designer-set values, for code that builds a lamp.
  void SetColors(std::vector<eng::Color> list, float period, bool on = true) {
    colors = std::move(list), timeColor = period, modifyColor = on;
  }
  void SetIntensities(std::vector<float> list, float period, bool on = true) {
    intensities = std::move(list), timeIntensity = period, modifyIntensity = on;
  }
  void SetRanges(std::vector<float> list, float period, bool on = true) {
    ranges = std::move(list), timeRange = period, modifyRange = on;
  }
  void setSelectedIsFirst(bool on) { selectedIsFirst = on; }
  bool colorAnimated() const { return modifyColor; }
  bool intensityAnimated() const { return modifyIntensity; }
  bool rangeAnimated() const { return modifyRange; }
  const std::vector<eng::Color>& colorList() const { return colors; }

 private:
  void SetColor();
  void SetIntensity();
  void SetRange();

  bool selectedIsFirst = false;
  bool modifyColor = false;
  std::vector<eng::Color> colors;
  float timeColor = 0;
  bool modifyIntensity = false;
  std::vector<float> intensities;
  float timeIntensity = 0;
  bool modifyRange = false;
  std::vector<float> ranges;
  float timeRange = 0;

  float countTimeColor = 0, countTimeIntensity = 0, countTimeRange = 0;
  eng::Color colorA, colorB;
  float intensityA = 0, intensityB = 0;
  float rangeA = 0, rangeB = 0;
  int colorIndex = 0, intensityIndex = 0, rangeIndex = 0;
  eng::Ref<eng::Light> lightComponent;
};

}  // namespace SorvelLibrary::Tools::Lights
