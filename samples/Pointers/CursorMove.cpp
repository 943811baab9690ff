/*
 * Each frame places and tilts the cursor first and colours it last, so an empty colour list or a
 * missing Image leaves the movement working.
 */
#include "samples/Pointers/CursorMove.hpp"

#include <string>

#include "engine/input/Input.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Image.hpp"

CG_DEFINE_TYPE(CursorMove, eng::Behaviour, "CursorMove") {
  b.field("x", &CursorMove::x);
  b.field("y", &CursorMove::y);
  b.field("c", &CursorMove::c);
}

void CursorMove::OnFrame() {
  const eng::Vector3 pointer = eng::Input::mousePosition();
  // A positive y shifts down: a pointer at (100, 200) with x 10 and y 20 puts the image at (110,
  // 180).
  transform().setPosition({pointer.x + x, pointer.y - y, 0});
  transform().setEulerAngles({0, 0, eng::Input::GetMouseButton(0) ? kHeldTilt : 0.0f});

  if (c.empty()) {
    // Without this flag the error would be logged every frame.
    if (!m_bColorsErrorLogged)
      eng::Log::Error("CursorMove on '" + gameObject().name() + "' has no colours in c (normal, space held): the cursor keeps its colour");
    m_bColorsErrorLogged = true;
    return;
  }
  m_bColorsErrorLogged = false;
  auto* image = gameObject().GetComponent<eng::Image>();
  if (!image) return;
  // One colour is the normal one: only the space-held change is lost.
  image->color = eng::Input::GetKey("space") && c.size() > 1 ? c[1] : c[0];
}
