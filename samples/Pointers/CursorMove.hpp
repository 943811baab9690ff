#pragma once
// A UI cursor image that sits at the pointer (shifted by x, -y), tilts 40
// degrees while the primary button is held and takes colour c[1] while space
// is held (c[0] otherwise).
//
// With one colour the cursor always shows it; with none the image keeps
// whatever colour it has and one error says so (logged again only after c was
// fixed and emptied again).
#include <vector>

#include "engine/math/Color.hpp"
#include "engine/scene/Behaviour.hpp"

class CursorMove : public eng::Behaviour {
  CG_OBJECT(CursorMove)
 public:
  float x = 0;
  float y = 0;
  std::vector<eng::Color> c;

  void OnFrame() override;

  static constexpr float kHeldTilt = 40;

 private:
  bool m_bColorsErrorLogged = false;
};
