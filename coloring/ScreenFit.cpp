/*
 * Recomputes the curtain's scale every frame from the parent's camera, or the main camera when the
 * parent has none, and sets the HUD's scaler from the screen's current width and height, so a
 * rotation or resize shows up on the next frame.
 */
#include "coloring/ScreenFit.hpp"

#include <algorithm>

#include "engine/reflect/Reflect.hpp"
#include "engine/render/Camera.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"

CG_DEFINE_TYPE(CurtainFit, eng::Behaviour, "CurtainFit") {
  b.field("coverHalfWidth", &CurtainFit::coverHalfWidth);
  b.field("coverHalfHeight", &CurtainFit::coverHalfHeight);
}

CG_DEFINE_TYPE(HudFit, eng::Behaviour, "HudFit") {
  b.field("portraitMatch", &HudFit::portraitMatch);
  b.field("landscapeMatch", &HudFit::landscapeMatch);
}

void CurtainFit::OnFrame() {
  eng::Camera* cam = nullptr;
  if (eng::Transform* p = transform().parent()) cam = p->gameObject().GetComponent<eng::Camera>();
  if (!cam) cam = eng::Camera::main();
  if (!cam || !(coverHalfWidth > 0 && coverHalfHeight > 0)) return;
  const float o = cam->orthographicSize;
  // The larger ratio wins so that both axes are covered: at size 27 and 16:9 the half width is 48,
  // giving 48 / 15.1875, about 3.16, against 27 / 27 = 1.
  const float k = std::max({1.0f, o * cam->aspect() / coverHalfWidth, o / coverHalfHeight});
  if (transform().localScale().x != k) transform().setLocalScale({k, k, 1});
}

void HudFit::Fit() {
  eng::CanvasScaler* scaler = GetComponent<eng::CanvasScaler>();
  if (!scaler) return;
  scaler->matchWidthOrHeight = eng::Screen::width() > eng::Screen::height() ? landscapeMatch : portraitMatch;
}
