#pragma once
// Base of the drawable UI elements (images, texts): colour, material, hit testing.
#include "engine/math/Color.hpp"
#include "engine/scene/Behaviour.hpp"

namespace eng {

class Material;
class RectTransform;
class Canvas;

class Graphic : public Behaviour {
  CG_OBJECT(Graphic)
 public:
  Color color = Color::white();
  // Null draws with the UI default material.
  Ref<Material> material;
  // Counts for pointer hit tests.
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  Canvas* canvas() const;  // nearest canvas above (or on) this object
};

}  // namespace eng
