#pragma once
// Progress displays on designer-built UI: a bar on a slider, a circle on a
// filled image, and a row of dots. The bar and the circle find their image
// ("FillBackground") and number text ("Units") breadth-first below themselves.
//
//   bar->setFillValue(bar->fillValue() + 0.1f);   // clamped to [0, 1], redrawn
//   bar->OnComplete.Add(&Level::Won);              // once, at the end
//
// The colour fields default to white here, where an unset colour would be
// transparent black: scenes that never set them draw their parts in white
// (the goldens rely on it), so a template must set each colour it means.
#include <vector>

#include "engine/math/Color.hpp"
#include "engine/runtime/Event.hpp"
#include "engine/scene/Behaviour.hpp"

namespace eng {
class Image;
class Slider;
class Text;
class SceneObject;
}  // namespace eng

// A slider whose value follows the fill fraction; with isReverse it counts
// down from 1 and completes at 0. At its end it writes neither the slider nor
// the text, so they keep the last value shown before it.
class ProgressBar : public eng::Behaviour {
  CG_OBJECT(ProgressBar)
 public:
  eng::Event<> OnUpdate;    // after each shown change
  eng::Event<> OnComplete;  // once, when the bar reaches its end
  bool isReverse = false;
  eng::Color mainColor = eng::Color::white();
  bool displayUnits = false;
  bool percentMode = false;
  eng::Color unitsColor = eng::Color::white();

  float fillValue() const { return m_fFillValue; }
  void setFillValue(float value);

  void OnCreate() override;

 private:
  void InitProgressBar();
  void UpdateProgressBar();

  eng::Ref<eng::Slider> m_slider;
  eng::Ref<eng::Image> m_iFillImage;
  eng::Ref<eng::Text> m_txtUnits;
  bool m_bIsCompleted = false;
  float m_fFillValue = 0;
};

// A filled image whose fill amount follows the fraction. It tests the fill the
// image shows, not the new value: the write that fills it raises OnUpdate, the
// next write (any value) completes it, and later writes change nothing.
class ProgressCircle : public eng::Behaviour {
  CG_OBJECT(ProgressCircle)
 public:
  eng::Event<> OnUpdate;
  eng::Event<> OnComplete;
  eng::Color mainColor = eng::Color::white();
  bool displayUnits = false;
  bool percentMode = false;
  eng::Color unitsColor = eng::Color::white();

  float fillValue() const { return m_fFillValue; }
  void setFillValue(float value);

  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  void InitProgressBar();
  void UpdateProgressBar();

  eng::Ref<eng::Image> m_iFillImage;
  eng::Ref<eng::Text> m_txtUnits;
  bool m_bIsCompleted = false;
  float m_fFillValue = 0;
};

// A row of numberDot dots cloned at the first frame from the direct child
// "DotInstanciate" (named dot_0, dot_1, ...); the first m_iCurrentDot are lit.
class ProgressDots : public eng::Behaviour {
  CG_OBJECT(ProgressDots)
 public:
  // One dot: its first child's image is the fill, shown when lit.
  class Dot : public eng::Behaviour {
    CG_OBJECT(Dot)
   public:
    bool isEnable = false;
    void Init();
    void SetColor(eng::Color _color);
    void EnableFillDot();
    void DisableFillDot();

   private:
    eng::Ref<eng::Image> m_fillImage;
  };

  eng::Event<> OnUpdate;    // after every redraw
  eng::Event<> OnComplete;  // once when the last dot lights (again only after Reset)
  int numberDot = 0;
  eng::Color dotColor = eng::Color::white();

  void Reset();
  void NextStep();
  void PreviousStep();

  void OnFirstFrame() override;

  // Read access for tools and tests.
  const std::vector<eng::Ref<Dot>>& dots() const { return m_listDots; }
  int currentDot() const { return m_iCurrentDot; }

 private:
  void InitDots();
  void UpdateDots();

  eng::Ref<eng::SceneObject> m_goDotInstanciate;
  std::vector<eng::Ref<Dot>> m_listDots;
  int m_iCurrentDot = 0;
  bool m_bIsCompleted = false;
};
