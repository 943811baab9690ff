#pragma once
// Base of the drawable UI elements (images, texts): colour, material, hit testing.
// Each kind says what it draws by AppendDrawItems (see CanvasBatch.hpp).
#include "engine/math/Color.hpp"
#include "engine/scene/Behaviour.hpp"

namespace eng {

class Material;
class RectTransform;
class Canvas;
class CanvasBatchBuilder;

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
  // Hands this graphic's quads to the canvas batch being built (calls back
  // the builder's Collect for its kind); the base draws nothing.
  virtual void AppendDrawItems(CanvasBatchBuilder&) const {}
};

}  // namespace eng
