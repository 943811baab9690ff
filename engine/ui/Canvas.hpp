#pragma once
// The root of a UI tree. Screen-space canvases are drawn over the world after
// every camera, in sortingOrder (lower first); their rectangle is the screen.
#include "engine/reflect/EnumNames.hpp"
#include "engine/math/Bounds.hpp"
#include <vector>

#include "engine/scene/Behaviour.hpp"

namespace eng {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Behaviour {
  CG_OBJECT(Canvas)
 public:
  // Camera and world-space canvases are drawn as overlays too.
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;

  // Pixels per canvas unit (from a CanvasScaler on the object, else 1).
  float scaleFactor() const;
  // The screen in pixels.
  Rect pixelRect() const;
  bool isRootCanvas() const;

  // Fits the root rectangle to the screen and lays out the tree (parents first).
  void Layout();

  void OnEnabled() override;
  void OnDisabled() override;
};

// Chooses a canvas's scale factor; put it on the canvas object.
class CanvasScaler : public Behaviour {
  CG_OBJECT(CanvasScaler)
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;  // ConstantPixelSize
  Vector2 referenceResolution{800, 600};
  // 0 matches the width, 1 the height, between: a logarithmic blend.
  float matchWidthOrHeight = 0;

  float ComputeScaleFactor(float screenWidth, float screenHeight) const;
};

class Graphic;
class Transform;
// Active, enabled graphics of a canvas tree in drawing order (later ones on top).
void CollectGraphics(Transform& root, std::vector<Graphic*>& out);

}  // namespace eng

// Scene files may name the values.
CG_ENUM_NAMES(eng::RenderMode, {"ScreenSpaceOverlay", eng::RenderMode::ScreenSpaceOverlay}, {"ScreenSpaceCamera", eng::RenderMode::ScreenSpaceCamera}, {"WorldSpace", eng::RenderMode::WorldSpace});
CG_ENUM_NAMES(eng::CanvasScaler::ScaleMode, {"ConstantPixelSize", eng::CanvasScaler::ScaleMode::ConstantPixelSize}, {"ScaleWithScreenSize", eng::CanvasScaler::ScaleMode::ScaleWithScreenSize});
