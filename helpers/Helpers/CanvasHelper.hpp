#pragma once
// Fits a canvas's "SafeArea" child to the device's safe area and watches the
// screen: orientation and safe-area size on mobile platforms, resolution
// elsewhere. All instances share one static state; only the first registered
// one watches. Place it on the root object of a canvas (it adds the canvas
// when the object has none).
//
//   CanvasHelper::onOrientationChange.Add(&MyHud::Relayout);
//   if (CanvasHelper::isLandscape()) ...
#include <vector>

#include "engine/math/Vector.hpp"
#include "engine/runtime/Event.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/Behaviour.hpp"

namespace eng {
class Canvas;
class RectTransform;
}  // namespace eng

namespace SorvelLibrary::Helpers {

class CanvasHelper : public eng::Behaviour {
  CG_OBJECT(CanvasHelper)
 public:
  static eng::Event<> onOrientationChange;
  static eng::Event<> onResolutionChange;
  static bool isLandscape() { return isLandscape_; }

  // Size delta of the first registered instance's rectangle; std::out_of_range with none.
  static eng::Vector2 GetCanvasSize();
  // Size delta of the first registered "SafeArea" panel, else GetCanvasSize().
  static eng::Vector2 GetSafeAreaSize();

  // Back to the state at program start (tests and tools only; the game never resets it).
  static void ResetStaticState();
  static std::size_t registeredCount() { return helpers.size(); }

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void ApplySafeArea();
  static void OrientationChanged();
  static void ResolutionChanged();
  static void SafeAreaChanged();
  static bool SameSize(eng::Vector2 a, eng::Vector2 b);

  static bool isLandscape_;
  static std::vector<CanvasHelper*> helpers;
  static bool screenChangeVarsInitialized;
  static eng::ScreenOrientation lastOrientation;
  static eng::Vector2 lastResolution;
  static eng::Vector2 lastSafeArea;

  eng::Canvas* canvas = nullptr;
  eng::RectTransform* rectTransform = nullptr;
  eng::RectTransform* safeAreaTransform = nullptr;
};

}  // namespace SorvelLibrary::Helpers
