/*
 * Registers the inspectable fields of Graphic, Image and Text and holds their small method bodies.
 * For drawing, a batch builder is passed to AppendDrawItems, and the element hands itself back to
 * that builder's Collect.
 */
#include "engine/ui/Graphic.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasBatch.hpp"
#include "engine/ui/Font.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

namespace eng {

CG_DEFINE_TYPE(Graphic, Behaviour, "Graphic") {
  b.designerTime();  // drawn in a designer-time load
  b.field("color", &Graphic::color);
  b.field("material", &Graphic::material);
  b.field("raycastTarget", &Graphic::raycastTarget);
}

CG_DEFINE_TYPE(Image, Graphic, "Image") {
  b.field("sprite", &Image::sprite);
  b.field("imageType", &Image::imageType);
  b.field("fillMethod", &Image::fillMethod);
  b.field("fillOrigin", &Image::fillOrigin);
  b.field("fillClockwise", &Image::fillClockwise);
  b.field("preserveAspect", &Image::preserveAspect);
  // Goes through the setter rather than the private field, so an amount read from a scene is
  // limited to [0, 1] too.
  b.property<float>(
      "fillAmount", [](const Image& i) { return i.fillAmount(); },
      [](Image& i, const float& v) { i.setFillAmount(v); });
}

CG_DEFINE_TYPE(Text, Graphic, "Text") {
  b.field("text", &Text::text);
  b.field("font", &Text::font);
  b.field("fontSize", &Text::fontSize);
  b.field("alignment", &Text::alignment);
  b.field("lineSpacing", &Text::lineSpacing);
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(); }

// Here *this is known to be an Image, so the call picks Collect by kind without a cast.
void Image::AppendDrawItems(CanvasBatchBuilder& b) const { b.Collect(*this); }

void Text::AppendDrawItems(CanvasBatchBuilder& b) const { b.Collect(*this); }

void Image::setFillAmount(float v) {
  // The negated test is needed because comparisons with NaN are false, so v < 0 would let it
  // through.
  if (!(v >= 0)) v = 0;  // NaN too
  fillAmount_ = v > 1 ? 1 : v;
}

}  // namespace eng
